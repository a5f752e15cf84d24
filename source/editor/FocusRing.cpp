#include "editor/FocusRing.h"

#include "style/Palette.h"

FocusRing::FocusRing()
{
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
    setWantsKeyboardFocus (false);
}

void FocusRing::surround (juce::Component* control)
{
    surrounded = control;
    follow();
}

void FocusRing::follow()
{
    if (auto* control = surrounded.getComponent(); control != nullptr && control->isVisible())
    {
        setBounds (control->getBounds().expanded (thickness + gap));
        setVisible (true);
        toFront (false);
        repaint();
        return;
    }

    setVisible (false);
}

void FocusRing::paint (juce::Graphics& g)
{
    // Square and on whole pixels, so that it covers its 2-pixel band and nothing inside it.
    g.setColour (Palette::accent);
    g.drawRect (getLocalBounds(), thickness);
}
