#pragma once

// The IDs of the ten host-visible parameters, shared by the processor and the editor.
namespace ParameterIds
{
inline constexpr const char* amount = "amount";
inline constexpr const char* scGain = "scGain";
inline constexpr const char* attack = "attack";
inline constexpr const char* release = "release";
inline constexpr const char* lowFreq = "lowFreq";
inline constexpr const char* highFreq = "highFreq";
inline constexpr const char* smooth = "smooth";
inline constexpr const char* mix = "mix";
inline constexpr const char* outputTrim = "outputTrim";
inline constexpr const char* bypass = "bypass";

/** Version hint of every parameter's juce::ParameterID. */
inline constexpr int versionHint = 1;
} // namespace ParameterIds
