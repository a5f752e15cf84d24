#include "NumberText.h"

namespace gouge::render
{
juce::String formatNumber (double value, int maxDecimals)
{
    // juce::String (x, 0) would print every digit, so at least one decimal is asked for.
    auto text = juce::String (value, juce::jmax (maxDecimals, 1));
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

    return text == "-0" ? juce::String ("0") : text;
}
} // namespace gouge::render
