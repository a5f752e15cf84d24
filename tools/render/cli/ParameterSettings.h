#pragma once

#include "base/NumberText.h"
#include "cli/RenderOptions.h"

class VornikGougeProcessor;

namespace gouge::render
{
/** Sets the processor's parameters from the command line; a value outside a parameter's
    range is refused (never clamped) and the returned one-line error names the allowed range. */
juce::String applyParameterSettings (VornikGougeProcessor& processor, const RenderOptions& options);

/** One sentence when the low/high frequency range holds no band's centre, so that nothing will be
    cut (the plug-in's own behaviour, easy to miss on a command line); empty otherwise. */
juce::String describeEmptyCutRange (const VornikGougeProcessor& processor);

/** The processor's settings as the options that give them, every parameter in the table's order
    ("--amount 75 --sc-gain 0 ... --output 0", then "--bypass" when it is on). */
juce::String settingsAsOptions (const VornikGougeProcessor& processor);
} // namespace gouge::render
