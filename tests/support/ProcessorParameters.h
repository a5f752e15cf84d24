#pragma once

#include "engine/VornikGougeProcessor.h"

namespace gouge::test
{
/** Sets a parameter the way a host does: through its normalised value. */
inline void setParameter (VornikGougeProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** A parameter's current value in its own units, as the audio thread reads it. */
inline float parameterValue (VornikGougeProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}
} // namespace gouge::test
