#pragma once

#include "engine/ParameterIds.h"
#include "engine/dsp/EngineSettings.h"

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

// One parameter a block, every field named (clang-format 14 takes no reason after "off").
// clang-format off
/** The parameters in creation order, which is also the order hosts list them in. */
inline constexpr std::array<ParameterDescription, 10> parameterTable { {
    { .id = ParameterIds::amount, .name = "Amount", .unit = "%",
      .start = 0.0f, .end = 100.0f, .interval = 0.1f, .skew = 1.0f, .defaultValue = 60.0f,
      .isSwitch = false, .engineField = &EngineSettings::amount, .engineScale = 0.01f,
      .caption = "AMOUNT",
      .tip = { .english = "Amount, 0 to 100 %: the maximum cut (100 % is about 24 dB in very loaded bands).",
               .spanish = "Amount, 0 a 100 %: cuánto recorta como máximo (100 % son unos 24 dB en bandas muy cargadas)." },
      .renderOption = "--amount", .renderArgument = "PERCENT",
      .renderMeaning = "largest cut as a share of 24 dB" },
    { .id = ParameterIds::scGain, .name = "Sidechain Gain", .unit = "dB",
      .start = -24.0f, .end = 24.0f, .interval = 0.1f, .skew = 1.0f, .defaultValue = 0.0f,
      .isSwitch = false, .engineField = &EngineSettings::scGainDb, .engineScale = 1.0f,
      .caption = "SC GAIN",
      .tip = { .english = "Sidechain gain, +/-24 dB: gain applied to the sidechain before measuring it. Louder = it cuts more.",
               .spanish = "Ganancia del sidechain, +/-24 dB: ganancia antes de medirlo. Más fuerte = recorta más." },
      .renderOption = "--sc-gain", .renderArgument = "DB",
      .renderMeaning = "sidechain gain before analysis" },
    { .id = ParameterIds::attack, .name = "Attack", .unit = "ms",
      .start = 0.1f, .end = 100.0f, .interval = 0.1f, .skew = 0.4f, .defaultValue = 8.0f,
      .isSwitch = false, .engineField = &EngineSettings::attackMs, .engineScale = 1.0f,
      .caption = "ATTACK",
      .tip = { .english = "Attack: how fast the cut closes in when the sidechain gets louder in a band.",
               .spanish = "Attack: qué tan rápido entra el recorte cuando el sidechain sube en una banda." },
      .renderOption = "--attack", .renderArgument = "MS",
      .renderMeaning = "band attack time" },
    { .id = ParameterIds::release, .name = "Release", .unit = "ms",
      .start = 5.0f, .end = 1000.0f, .interval = 1.0f, .skew = 0.4f, .defaultValue = 150.0f,
      .isSwitch = false, .engineField = &EngineSettings::releaseMs, .engineScale = 1.0f,
      .caption = "RELEASE",
      .tip = { .english = "Release: how fast the cut lets go when the sidechain gets quieter.",
               .spanish = "Release: qué tan rápido suelta el recorte cuando el sidechain baja." },
      .renderOption = "--release", .renderArgument = "MS",
      .renderMeaning = "band release time" },
    { .id = ParameterIds::lowFreq, .name = "Low Freq", .unit = "Hz",
      .start = 20.0f, .end = 5000.0f, .interval = 1.0f, .skew = 0.3f, .defaultValue = 20.0f,
      .isSwitch = false, .engineField = &EngineSettings::lowFreqHz, .engineScale = 1.0f,
      .caption = "RECORTA DESDE",
      .tip = { .english = "Cuts from this frequency up. Protects what is below it (for example the punch of the bass).",
               .spanish = "Recorta desde esta frecuencia hacia arriba. Protege lo que está por debajo (por ejemplo la pegada del bajo)." },
      .renderOption = "--low-freq", .renderArgument = "HZ",
      .renderMeaning = "lowest band centre that may be cut" },
    { .id = ParameterIds::highFreq, .name = "High Freq", .unit = "Hz",
      .start = 500.0f, .end = 20000.0f, .interval = 1.0f, .skew = 0.3f, .defaultValue = 20000.0f,
      .isSwitch = false, .engineField = &EngineSettings::highFreqHz, .engineScale = 1.0f,
      .caption = "RECORTA HASTA",
      .tip = { .english = "Cuts up to this frequency. Protects what is above it.",
               .spanish = "Recorta hasta esta frecuencia. Protege lo que está por encima." },
      .renderOption = "--high-freq", .renderArgument = "HZ",
      .renderMeaning = "highest band centre that may be cut" },
    { .id = ParameterIds::smooth, .name = "Smooth", .unit = "%",
      .start = 0.0f, .end = 100.0f, .interval = 0.1f, .skew = 1.0f, .defaultValue = 25.0f,
      .isSwitch = false, .engineField = &EngineSettings::smooth, .engineScale = 0.01f,
      .caption = "SMOOTH",
      .tip = { .english = "Smooth: spreads the cut to neighbouring bands for a more natural, less holey result.",
               .spanish = "Smooth: reparte el recorte entre bandas vecinas para un resultado más natural y menos \"agujereado\"." },
      .renderOption = "--smooth", .renderArgument = "PERCENT",
      .renderMeaning = "share of each cut spread to the neighbours" },
    { .id = ParameterIds::mix, .name = "Mix", .unit = "%",
      .start = 0.0f, .end = 100.0f, .interval = 0.1f, .skew = 1.0f, .defaultValue = 100.0f,
      .isSwitch = false, .engineField = &EngineSettings::mix, .engineScale = 0.01f,
      .caption = "MIX",
      .tip = { .english = "Mix, 0 to 100 %: dry / wet.",
               .spanish = "Mix, 0 a 100 %: dry / wet." },
      .renderOption = "--mix", .renderArgument = "PERCENT",
      .renderMeaning = "wet share of the output" },
    { .id = ParameterIds::outputTrim, .name = "Output", .unit = "dB",
      .start = -24.0f, .end = 12.0f, .interval = 0.1f, .skew = 1.0f, .defaultValue = 0.0f,
      .isSwitch = false, .engineField = nullptr, .engineScale = 1.0f,
      .caption = nullptr,
      .tip = { .english = "Output trim.",
               .spanish = "Ganancia de salida." },
      .renderOption = "--output", .renderArgument = "DB",
      .renderMeaning = "output trim" },
    { .id = ParameterIds::bypass, .name = "Bypass", .unit = "",
      .start = 0.0f, .end = 1.0f, .interval = 1.0f, .skew = 1.0f, .defaultValue = 0.0f,
      .isSwitch = true, .engineField = nullptr, .engineScale = 1.0f,
      .caption = nullptr,
      .tip = { .english = "Bypass: the audio passes through untouched (the dot goes grey).",
               .spanish = "Bypass: el audio pasa sin tocarse (el punto se pone gris)." },
      .renderOption = "--bypass", .renderArgument = "",
      .renderMeaning = "pass the main file through unchanged" },
} };
// clang-format on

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
