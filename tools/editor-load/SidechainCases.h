#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <string_view>
#include <vector>

namespace gouge::editorload
{
/** What the speed program feeds the plug-in: a loop of main input and sidechain. */
struct SidechainCase
{
    const char* name;              // as given on the command line
    const char* description;       // one line for the report
    juce::AudioBuffer<float> loop; // channels 0-1 main input, 2-3 sidechain; played round and round
};

/** The demo's kick pattern with noise under it on the sidechain, the demo's bass on the main input:
    what users feed the plug-in, so the display changes at every refresh. */
SidechainCase movingSidechain();

/** A steady 120 Hz sidechain tone over quiet main noise: once the envelopes settle, the display
    has almost nothing to repaint. */
SidechainCase steadyTone();

/** The cases named on the command line ("kick", "tone", or "both" for the two in that order). */
std::optional<std::vector<SidechainCase>> sidechainCasesNamed (std::string_view name);
} // namespace gouge::editorload
