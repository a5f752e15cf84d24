#include "editor/VornikLangSwitch.h"

#include "style/Palette.h"
#include "style/VornikLookAndFeel.h"

#include <algorithm>

namespace
{
juce::String titleFor (int language) { return language == 1 ? "Tip language: Spanish" : "Tip language: English"; }
} // namespace

VornikLangSwitch::VornikLangSwitch()
    : juce::Button ("language")
{
    setTitle (titleFor (language));
    // Only the keyboard (Tab) brings focus here: a click leaves the host's keys with the host.
    setMouseClickGrabsKeyboardFocus (false);
}

VornikLangSwitch::~VornikLangSwitch() = default;

void VornikLangSwitch::setLanguage (int newLanguage)
{
    if (newLanguage == language)
        return;

    language = newLanguage;
    // A screen reader hears the new title at once: the framework announces a title change.
    setTitle (titleFor (language));
    repaint();
}

void VornikLangSwitch::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const auto width = (float)getWidth();
    const auto height = (float)getHeight();
    const juce::Rectangle<float> inner{1.0f, 1.0f, std::max (0.0f, width - 2.0f), std::max (0.0f, height - 2.0f)};

    g.setColour (shouldDrawButtonAsHighlighted ? Palette::panel.brighter (0.15f) : Palette::panel);
    g.fillRoundedRectangle (inner, 4.0f);

    if (auto* vornikLookAndFeel = dynamic_cast<VornikLookAndFeel*> (&getLookAndFeel()))
        g.setFont (vornikLookAndFeel->getMonoFont (13.0f));
    else
        g.setFont (juce::Font (juce::FontOptions (12.0f)));

    const auto half = inner.getWidth() * 0.5f;
    const auto pillHeight = std::max (0.0f, inner.getHeight() - 3.0f);

    const auto drawHalf =
        [&] (const juce::String& caption, bool selected, juce::Rectangle<float> box, juce::Rectangle<float> pill)
    {
        if (selected)
        {
            g.setColour (Palette::accent.withAlpha (0.22f));
            g.fillRoundedRectangle (pill, 3.0f);
        }

        g.setColour (selected ? Palette::accent : Palette::textDim);
        g.drawText (caption, box, juce::Justification::centred, true);
    };

    drawHalf ("EN", language == 0, {1.0f, 1.0f, half, inner.getHeight()},
              {2.5f, 2.5f, std::max (0.0f, half - 3.0f), pillHeight});
    drawHalf ("ES", language == 1, {1.0f + half, 1.0f, inner.getWidth() - half, inner.getHeight()},
              {half + 2.5f, 2.5f, std::max (0.0f, inner.getWidth() - half - 3.0f), pillHeight});

    g.setColour (Palette::textDim.withAlpha (0.55f));
    g.drawRoundedRectangle (inner, 4.0f, 1.0f);
}
