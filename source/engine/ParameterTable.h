#pragma once

#include "EngineSettings.h"
#include "ParameterIds.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace gouge
{
/** A hover tip in both languages, UTF-8. */
struct TipText
{
    const char* english;
    const char* spanish;
};

/** One host-visible parameter and everything that follows from it: the parameter layout, the
    processor's per-block reads, the editor's caption and tip, and the renderer's option. */
struct ParameterDescription
{
    const char* id;
    const char* name;
    const char* unit; // the label hosts show next to the value; empty for the on/off switch
    float start, end, interval, skew;
    float defaultValue;
    bool isSwitch; // an on/off parameter (off = 0, on = 1) rather than a range

    float EngineSettings::*engineField; // the engine setting it feeds; nullptr when the processor uses it itself
    float engineScale;                  // value x engineScale is what the engine gets (0.01: percent to fraction)

    const char* caption; // the editor's caption above its knob; nullptr when it has no knob
    TipText tip;

    const char* renderOption;   // gouge-render's option; a switch is a flag without value
    const char* renderArgument; // the value's word in gouge-render's --help
    const char* renderMeaning;  // what the option sets, in gouge-render's --help
};

/** The ten parameters in creation order, which is also the order hosts list them in. */
inline constexpr std::array<ParameterDescription, 10> parameterTable { {
    { ParameterIds::amount, "Amount", "%", 0.0f, 100.0f, 0.1f, 1.0f, 60.0f, false, &EngineSettings::amount, 0.01f,
      "AMOUNT",
      { "Amount, 0 to 100 %: the maximum cut (100 % is about 24 dB in very loaded bands).",
        "Amount, 0 a 100 %: cuánto recorta como máximo (100 % son unos 24 dB en bandas muy cargadas)." },
      "--amount", "PERCENT", "largest cut as a share of 24 dB" },
    { ParameterIds::scGain, "Sidechain Gain", "dB", -24.0f, 24.0f, 0.1f, 1.0f, 0.0f, false, &EngineSettings::scGainDb,
      1.0f, "SC GAIN",
      { "Sidechain gain, +/-24 dB: gain applied to the sidechain before measuring it. Louder = it cuts more.",
        "Ganancia del sidechain, +/-24 dB: ganancia antes de medirlo. Más fuerte = recorta más." },
      "--sc-gain", "DB", "sidechain gain before analysis" },
    { ParameterIds::attack, "Attack", "ms", 0.1f, 100.0f, 0.1f, 0.4f, 8.0f, false, &EngineSettings::attackMs, 1.0f,
      "ATTACK",
      { "Attack: how fast the cut closes in when the sidechain gets louder in a band.",
        "Attack: qué tan rápido entra el recorte cuando el sidechain sube en una banda." },
      "--attack", "MS", "band attack time" },
    { ParameterIds::release, "Release", "ms", 5.0f, 1000.0f, 1.0f, 0.4f, 150.0f, false, &EngineSettings::releaseMs,
      1.0f, "RELEASE",
      { "Release: how fast the cut lets go when the sidechain gets quieter.",
        "Release: qué tan rápido suelta el recorte cuando el sidechain baja." },
      "--release", "MS", "band release time" },
    { ParameterIds::lowFreq, "Low Freq", "Hz", 20.0f, 5000.0f, 1.0f, 0.3f, 20.0f, false, &EngineSettings::lowFreqHz,
      1.0f, "RECORTA DESDE",
      { "Cuts from this frequency up. Protects what is below it (for example the punch of the bass).",
        "Recorta desde esta frecuencia hacia arriba. Protege lo que está por debajo (por ejemplo la pegada del "
        "bajo)." },
      "--low-freq", "HZ", "lowest band centre that may be cut" },
    { ParameterIds::highFreq, "High Freq", "Hz", 500.0f, 20000.0f, 1.0f, 0.3f, 20000.0f, false,
      &EngineSettings::highFreqHz, 1.0f, "RECORTA HASTA",
      { "Cuts up to this frequency. Protects what is above it.",
        "Recorta hasta esta frecuencia. Protege lo que está por encima." },
      "--high-freq", "HZ", "highest band centre that may be cut" },
    { ParameterIds::smooth, "Smooth", "%", 0.0f, 100.0f, 0.1f, 1.0f, 25.0f, false, &EngineSettings::smooth, 0.01f,
      "SMOOTH",
      { "Smooth: spreads the cut to neighbouring bands for a more natural, less holey result.",
        "Smooth: reparte el recorte entre bandas vecinas para un resultado más natural y menos \"agujereado\"." },
      "--smooth", "PERCENT", "share of each cut spread to the neighbours" },
    { ParameterIds::mix, "Mix", "%", 0.0f, 100.0f, 0.1f, 1.0f, 100.0f, false, &EngineSettings::mix, 0.01f, "MIX",
      { "Mix, 0 to 100 %: dry / wet.", "Mix, 0 a 100 %: dry / wet." }, "--mix", "PERCENT",
      "wet share of the output" },
    { ParameterIds::outputTrim, "Output", "dB", -24.0f, 12.0f, 0.1f, 1.0f, 0.0f, false, nullptr, 1.0f, nullptr,
      { "Output trim.", "Ganancia de salida." }, "--output", "DB", "output trim" },
    { ParameterIds::bypass, "Bypass", "", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, true, nullptr, 1.0f, nullptr,
      { "Bypass: the audio passes through untouched (the dot goes grey).",
        "Bypass: el audio pasa sin tocarse (el punto se pone gris)." },
      "--bypass", "", "pass the main file through unchanged" },
} };

/** The position of a parameter in the table; the table's size for an unknown ID. */
constexpr std::size_t parameterIndex (std::string_view id)
{
    for (std::size_t index = 0; index < parameterTable.size(); ++index)
        if (id == parameterTable[index].id)
            return index;

    return parameterTable.size();
}

/** The description of a parameter known at compile time (an unknown ID does not compile). */
constexpr const ParameterDescription& describeParameter (std::string_view id)
{
    return parameterTable.at (parameterIndex (id));
}
} // namespace gouge
