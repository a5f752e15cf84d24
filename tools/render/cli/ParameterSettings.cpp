/*
 * Carries values between the command line and the plug-in's processor: settings are checked and
 * put in, and the processor is then read back to describe them. The texts therefore show what the
 * processor holds, defaults and preset values included, not what was typed.
 */
#include "cli/ParameterSettings.h"

#include "base/NumberText.h"

#include "display/SpectrumDisplayText.h"
#include "engine/ParameterIds.h"
#include "engine/ParameterTable.h"
#include "engine/VornikGougeProcessor.h"
#include "engine/dsp/BandGrid.h"

namespace gouge::render
{
juce::String applyParameterSettings (VornikGougeProcessor& processor, const RenderOptions& options)
{
    // Applied in list order, so a later entry for the same parameter wins. An error returns at
    // once and leaves the earlier entries applied.
    for (const auto& setting : options.parameters)
    {
        auto* parameter = processor.parameters.getParameter (setting.parameterId);
        jassert (parameter != nullptr);
        const auto range = parameter->getNormalisableRange();

        // Both ends of the range are allowed. Preset values pass through here too, and they have
        // not been through the command line's own range check.
        if (setting.value < range.start || setting.value > range.end)
            return setting.optionName + " " + formatNumber (setting.value) + " is outside the allowed range " +
                   formatNumber (range.start) + ".." + formatNumber (range.end) + " " + parameter->getLabel();

        // The parameter takes 0..1, so the value is mapped through its range: in a linear range of
        // 0..100, 75 becomes 0.75.
        parameter->setValueNotifyingHost (range.convertTo0to1 (setting.value));
    }

    if (auto* bypass = processor.parameters.getParameter (ParameterIds::bypass))
        bypass->setValueNotifyingHost (options.bypass ? 1.0f : 0.0f);

    return {};
}

namespace
{
float currentValue (const VornikGougeProcessor& processor, const char* parameterId)
{
    return processor.parameters.getRawParameterValue (parameterId)->load();
}
} // namespace

juce::String describeEmptyCutRange (const VornikGougeProcessor& processor)
{
    const float low = currentValue (processor, ParameterIds::lowFreq);
    const float high = currentValue (processor, ParameterIds::highFreq);

    // This relies on centres rising with the band number: below keeps the last centre under the
    // range, above the first one over it. With centres at 100, 200 and 400 and a range of
    // 210..390, they end at the bands of 200 and 400.
    int below = -1, above = -1; // the bands whose centres lie nearest outside the range
    for (int band = 0; band < gouge::numBands; ++band)
    {
        const float centre = gouge::bandCentreHz (band);
        if (gouge::isInCutRange (centre, low, high))
            return {};
        if (centre < low)
            below = band;
        else if (above < 0)
            above = band;
    }

    const auto lowText = "--low-freq " + formatNumber (low) + " Hz";
    const auto highText = "--high-freq " + formatNumber (high) + " Hz";
    if (low > high || below < 0 || above < 0)
        return lowText + " is above " + highText + ": no band lies in the range, so nothing is cut";

    using SpectrumDisplayText::formatFrequency;
    return "no band's centre lies between " + lowText + " and " + highText + " (the nearest are " +
           formatFrequency (gouge::bandCentreHz (below)) + " and " + formatFrequency (gouge::bandCentreHz (above)) +
           "), so nothing is cut";
}

juce::String settingsAsOptions (const VornikGougeProcessor& processor)
{
    juce::StringArray words;
    for (const auto& description : parameterTable)
    {
        // Numbers are written with at most three decimals. A switch has no value to write: its
        // option appears from 0.5 up and is left out below.
        const float value = currentValue (processor, description.id);
        if (! description.isSwitch)
            words.add (juce::String (description.renderOption) + " " + formatNumber (value));
        else if (value >= 0.5f)
            words.add (description.renderOption);
    }
    return words.joinIntoString (" ");
}
} // namespace gouge::render
