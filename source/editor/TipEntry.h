#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** One registered hover tip: how to set it on its component, and its two texts. */
struct TipEntry
{
    std::function<void (const juce::String&)> apply;
    juce::String english;
    juce::String spanish; // the English text when no Spanish text was given
};
