#include "ParameterSettings.h"

#include "NumberText.h"

#include "engine/ParameterIds.h"
#include "engine/VornikGougeProcessor.h"

namespace gouge::render
{
juce::String applyParameterSettings (VornikGougeProcessor& processor, const RenderOptions& options)
{
    for (const auto& setting : options.parameters)
    {
        auto* parameter = processor.parameters.getParameter (setting.parameterId);
        jassert (parameter != nullptr);
        const auto range = parameter->getNormalisableRange();

        if (setting.value < range.start || setting.value > range.end)
            return setting.optionName + " " + formatNumber (setting.value) + " is outside the allowed range " +
                   formatNumber (range.start) + ".." + formatNumber (range.end) + " " + parameter->getLabel();

        parameter->setValueNotifyingHost (range.convertTo0to1 (setting.value));
    }

    if (auto* bypass = processor.parameters.getParameter (ParameterIds::bypass))
        bypass->setValueNotifyingHost (options.bypass ? 1.0f : 0.0f);

    return {};
}
} // namespace gouge::render
