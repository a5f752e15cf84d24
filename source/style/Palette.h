#pragma once

#include <juce_graphics/juce_graphics.h>

/** The plug-in's named colours: six fixed ones and three process-wide accents,
    written by each VornikLookAndFeel construction and read while painting (message thread). */
namespace Palette
{
inline const juce::Colour background{0xff06070d};
inline const juce::Colour panel{0xff0d0f18};
inline const juce::Colour track{0xff11131a};
inline const juce::Colour textDim{0xff7a87a3};
inline const juce::Colour text{0xffc9d2e0};
inline const juce::Colour alert{0xffff5a36};

inline juce::Colour accent{0xffa6f0ff};
inline juce::Colour accentDeep{0xff3d7bff};
inline juce::Colour accentMid{0xff7fa8ff};
} // namespace Palette

/** The three accents a look and feel writes into the palette when it is constructed. */
struct AccentColours
{
    juce::Colour light; // written to Palette::accent
    juce::Colour deep;  // written to Palette::accentDeep
    juce::Colour mid;   // written to Palette::accentMid
};
