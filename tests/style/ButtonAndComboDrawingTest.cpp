// The bypass toggle (pulsing REC light or dimmed BYPASS), the text-button background and
// the combo box, drawn into images and checked on pixels; hover drawn with the real
// pointer over a real window.
#include "style/StyleTestSupport.h"
#include "style/VornikLookAndFeel.h"

namespace
{
constexpr int toggleWidth = 120;
constexpr int toggleHeight = 30;
constexpr int toggleTextLeft = toggleHeight + 4;

/** Paints a whole component, as the framework would, over an opaque background. */
juce::Image paintOverBackground (juce::Component& component)
{
    auto image = styletest::filledImage (component.getWidth(), component.getHeight(), Palette::background);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

/** The text's pixels in the toggle's text area: how far they reach and whether every one of them
    is the background blended with `ink` (anti-aliased edges) rather than some other colour. */
struct InkSurvey
{
    int left = std::numeric_limits<int>::max(), right = -1, top = std::numeric_limits<int>::max(), bottom = -1;
    int solidPixels = 0;
    int foreignPixels = 0;
};

InkSurvey surveyInk (const juce::Image& image, juce::Colour ink)
{
    InkSurvey survey;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = toggleTextLeft; x < image.getWidth(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);

            if (styletest::channelDistance (pixel, Palette::background) < 24)
                continue;

            survey.left = juce::jmin (survey.left, x);
            survey.right = juce::jmax (survey.right, x);
            survey.top = juce::jmin (survey.top, y);
            survey.bottom = juce::jmax (survey.bottom, y);

            const auto coverage = (float)(pixel.getBlue() - Palette::background.getBlue()) /
                                  (float)(ink.getBlue() - Palette::background.getBlue());
            if (styletest::channelDistance (pixel, Palette::background.interpolatedWith (ink, coverage)) > 6)
                ++survey.foreignPixels;
            else if (coverage > 0.97f)
                ++survey.solidPixels;
        }
    }

    return survey;
}

/** Puts a component in a window of its own at a known place on the screen and moves the real
    pointer over it (or away from it), so that the framework's hover queries answer as for a user. */
class OnScreen
{
public:
    explicit OnScreen (juce::Component& c)
        : component (c)
    {
        component.setTopLeftPosition (200, 150);
        component.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        component.setVisible (true);
    }

    ~OnScreen() { component.removeFromDesktop(); }

    /** Moves the pointer to a point in the component's own coordinates. */
    void movePointerTo (juce::Point<int> local) { movePointerToScreen (component.localPointToGlobal (local)); }

    void movePointerAway() { movePointerToScreen ({20, 20}); }

private:
    void movePointerToScreen (juce::Point<int> target)
    {
        juce::Desktop::setMousePosition (target);

        // Handed to the window's peer as the display would hand it over, without waiting for the event loop.
        if (auto* peer = component.getPeer())
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                    (target - component.getScreenPosition()).toFloat(), {},
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());
    }

    juce::Component& component;
};

class ButtonAndComboDrawing : public ::testing::Test
{
protected:
    /** A toggle of the bypass switch's width painted over the background. */
    juce::Image paintToggle (const juce::String& ownText, bool on, int height)
    {
        juce::ToggleButton toggle (ownText); // its own text is not shown
        toggle.setLookAndFeel (&lookAndFeel);
        toggle.setSize (toggleWidth, height);
        toggle.setToggleState (on, juce::dontSendNotification);

        auto image = paintOverBackground (toggle);
        toggle.setLookAndFeel (nullptr);
        return image;
    }

    /** The look and feel's combo box drawn over black, the way the box itself would ask. */
    juce::Image drawCombo (juce::ComboBox& box, int width, int height)
    {
        auto image = styletest::filledImage (width, height, juce::Colours::black);
        juce::Graphics g (image);
        lookAndFeel.drawComboBox (g, width, height, false, 0, 0, 0, 0, box);
        return image;
    }

    VornikLookAndFeel lookAndFeel{styletest::editorAccents};
};
} // namespace

namespace
{
/** The time the pulse reads while a test paints. */
double drivenClockMs = 0.0;
double drivenClock() { return drivenClockMs; }
} // namespace

TEST_F (ButtonAndComboDrawing, ToggleOffShowsRecInTextBesideAPulsingAlertLight)
{
    // The light's alpha is 0.55 + 0.45 sin (0.003 t) at the paint's time t in ms: full at a quarter
    // of its 2.094 s period, 0.10 at three quarters, 0.55 at the start and the half.
    lookAndFeel.pulseClockMs = &drivenClock;
    const std::pair<double, float> moments[] = {
        {0.0, 0.55f},      {523.599, 1.0f}, {1047.198, 0.55f}, {1570.796, 0.10f}, {2094.395 + 523.599, 1.0f},
        {200.0, 0.80409f},
    };
    juce::Image image;
    for (const auto& [timeMs, expectedAlpha] : moments)
    {
        drivenClockMs = timeMs;
        image = paintToggle ("Bypass", false, toggleHeight);
        const auto light = image.getPixelAt (15, 15);
        EXPECT_TRUE (styletest::coloursMatch (
            light, styletest::over (Palette::background, Palette::alert.withAlpha (expectedAlpha)), 2))
            << "at " << timeMs << " ms: " << light.toDisplayString (true);
    }
    lookAndFeel.pulseClockMs = &juce::Time::getMillisecondCounterHiRes;
    styletest::savePng (image, "toggle-rec");

    // The light: a 20 px circle at (5, 5).
    EXPECT_TRUE (styletest::coloursMatch (image.getPixelAt (3, 15), Palette::background, 0));
    EXPECT_TRUE (styletest::coloursMatch (image.getPixelAt (26, 15), Palette::background, 0));
    EXPECT_TRUE (styletest::coloursMatch (image.getPixelAt (15, 3), Palette::background, 0));

    // "REC" in text, VT323 at 18, left in the area right of the light, centred vertically.
    const auto ink = surveyInk (image, Palette::text);
    const auto wordWidth = juce::GlyphArrangement::getStringWidth (lookAndFeel.getMonoFont (18.0f), "REC");
    EXPECT_EQ (ink.foreignPixels, 0);
    EXPECT_GE (ink.solidPixels, 20);
    EXPECT_GE (ink.left, toggleTextLeft);
    EXPECT_LE (ink.left, toggleTextLeft + 3);
    EXPECT_LE ((float)ink.right, (float)toggleTextLeft + wordWidth + 1.0f);
    EXPECT_GE ((float)ink.right, (float)toggleTextLeft + 0.7f * wordWidth);
    EXPECT_NEAR ((ink.top + ink.bottom) / 2.0, toggleHeight / 2.0, 3.0);
}

TEST_F (ButtonAndComboDrawing, ToggleOnShowsBypassInTextDimBesideAnOpaqueTextDimLight)
{
    const auto image = paintToggle ("Processing", true, toggleHeight);
    styletest::savePng (image, "toggle-bypass");

    for (const auto pixel : {juce::Point<int> (15, 15), juce::Point<int> (8, 15), juce::Point<int> (15, 22)})
        EXPECT_TRUE (styletest::coloursMatch (image.getPixelAt (pixel.x, pixel.y), Palette::textDim, 1))
            << pixel.toString();

    const auto ink = surveyInk (image, Palette::textDim);
    const auto wordWidth = juce::GlyphArrangement::getStringWidth (lookAndFeel.getMonoFont (18.0f), "BYPASS");
    EXPECT_EQ (ink.foreignPixels, 0);
    EXPECT_GE (ink.solidPixels, 30);
    EXPECT_LE (ink.left, toggleTextLeft + 3);
    EXPECT_LE ((float)ink.right, (float)toggleTextLeft + wordWidth + 1.0f);
    EXPECT_GE ((float)ink.right, (float)toggleTextLeft + 0.8f * wordWidth);
}

TEST_F (ButtonAndComboDrawing, ToggleTooLowForItsMarginsHasNoLight)
{
    const auto image = paintToggle ({}, true, 9);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < 9; ++x)
            ASSERT_TRUE (styletest::coloursMatch (image.getPixelAt (x, y), Palette::background, 0)) << x << "," << y;
}

TEST_F (ButtonAndComboDrawing, TextButtonBackgroundIgnoresTheProposedColour)
{
    struct Case
    {
        const char* name;
        bool highlighted, down, toggledOn;
        juce::Colour fill;
    };

    const Case cases[]{
        {"button-normal", false, false, false, Palette::panel},
        {"button-highlighted", true, false, false, Palette::panel.brighter (0.2f)},
        {"button-down", true, true, false, Palette::accentDeep},
        {"button-down-not-highlighted", false, true, false, Palette::accentDeep},
        {"button-toggled-on", false, false, true, Palette::panel},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::TextButton button ("GO");
        button.setSize (80, 24);
        button.setColour (juce::TextButton::buttonColourId, juce::Colours::red);
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::green);
        button.setToggleState (c.toggledOn, juce::dontSendNotification);

        auto image = styletest::filledImage (80, 24, juce::Colours::black);
        juce::Graphics g (image);
        lookAndFeel.drawButtonBackground (
            g, button,
            button.findColour (c.toggledOn ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId),
            c.highlighted, c.down);
        styletest::savePng (image, c.name);

        for (const auto pixel : {juce::Point<int> (40, 12), juce::Point<int> (2, 2), juce::Point<int> (77, 21)})
            EXPECT_TRUE (styletest::coloursMatch (image.getPixelAt (pixel.x, pixel.y), c.fill, 1)) << pixel.toString();

        // A 1 px outline in textDim along all four edges, with square corners.
        for (const auto pixel : {juce::Point<int> (0, 12), juce::Point<int> (79, 12), juce::Point<int> (40, 0),
                                 juce::Point<int> (40, 23), juce::Point<int> (0, 0), juce::Point<int> (79, 23)})
            EXPECT_TRUE (styletest::coloursMatch (image.getPixelAt (pixel.x, pixel.y), Palette::textDim, 1))
                << pixel.toString();
    }
}

TEST_F (ButtonAndComboDrawing, TextButtonCaptionUsesTheButtonFontAndTextColours)
{
    juce::TextButton button ("HELLO");
    button.setLookAndFeel (&lookAndFeel);
    button.setSize (100, 30);

    const auto off = paintOverBackground (button);
    button.setToggleState (true, juce::dontSendNotification);
    const auto on = paintOverBackground (button);
    button.setLookAndFeel (nullptr);
    styletest::savePng (off, "button-caption");

    // The caption: text while off, background while on; both over the panel fill.
    const auto countNear = [] (const juce::Image& image, juce::Colour colour)
    {
        auto count = 0;
        for (int y = 2; y < image.getHeight() - 2; ++y)
            for (int x = 2; x < image.getWidth() - 2; ++x)
                count += styletest::channelDistance (image.getPixelAt (x, y), colour) <= 4 ? 1 : 0;
        return count;
    };
    EXPECT_GE (countNear (off, Palette::text), 20);
    EXPECT_EQ (countNear (on, Palette::text), 0);
    EXPECT_GE (countNear (on, Palette::background), 20);
}

TEST_F (ButtonAndComboDrawing, ComboBoxIsAPanelWithAnAccentArrowAtItsRightEnd)
{
    juce::ComboBox box;
    box.setSize (120, 24);
    const auto image = drawCombo (box, 120, 24);
    styletest::savePng (image, "combo");

    // Panel fill, textDim outline while the mouse is elsewhere.
    for (const auto pixel :
         {juce::Point<int> (50, 12), juce::Point<int> (101, 12), juce::Point<int> (111, 7), juce::Point<int> (111, 18)})
        EXPECT_TRUE (styletest::coloursMatch (image.getPixelAt (pixel.x, pixel.y), Palette::panel, 1))
            << pixel.toString();
    for (const auto pixel :
         {juce::Point<int> (0, 12), juce::Point<int> (119, 12), juce::Point<int> (60, 0), juce::Point<int> (60, 23)})
        EXPECT_TRUE (styletest::coloursMatch (image.getPixelAt (pixel.x, pixel.y), Palette::textDim, 1))
            << pixel.toString();

    // The arrow, centred at (111, 12): its wide top edge at y 9, its tip at y 16.
    for (const auto pixel : {juce::Point<int> (110, 10), juce::Point<int> (111, 10), juce::Point<int> (108, 10),
                             juce::Point<int> (113, 10), juce::Point<int> (110, 13), juce::Point<int> (111, 13)})
        EXPECT_TRUE (styletest::coloursMatch (image.getPixelAt (pixel.x, pixel.y), Palette::accent, 1))
            << pixel.toString();
    for (const auto pixel : {juce::Point<int> (106, 10), juce::Point<int> (116, 10), juce::Point<int> (111, 8)})
        EXPECT_TRUE (styletest::coloursMatch (image.getPixelAt (pixel.x, pixel.y), Palette::panel, 1))
            << pixel.toString();
}

TEST_F (ButtonAndComboDrawing, NarrowComboBoxCentresItsArrowInTheWholeWidth)
{
    juce::ComboBox box;
    box.setSize (12, 24);
    const auto image = drawCombo (box, 12, 24);
    styletest::savePng (image, "combo-narrow");

    EXPECT_TRUE (styletest::coloursMatch (image.getPixelAt (5, 11), Palette::accent, 1));
    EXPECT_TRUE (styletest::coloursMatch (image.getPixelAt (6, 11), Palette::accent, 1));

    // Mirror images about x = 6, row by row.
    for (int y = 8; y <= 16; ++y)
        for (int dx = 1; dx <= 5; ++dx)
            EXPECT_TRUE (styletest::coloursMatch (image.getPixelAt (6 + dx - 1, y), image.getPixelAt (6 - dx, y), 2))
                << "row " << y << " offset " << dx;
}

TEST_F (ButtonAndComboDrawing, HoverTurnsTheComboOutlineAndTheFaderCapToAccentMid)
{
    juce::ComboBox box;
    box.setLookAndFeel (&lookAndFeel);
    box.setSize (120, 24);

    juce::Slider fader (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    fader.setLookAndFeel (&lookAndFeel);
    fader.setRange (-24.0, 12.0);
    fader.setSize (40, 300);

    const auto comboOutline = [&] { return drawCombo (box, 120, 24).getPixelAt (0, 12); };
    const auto drawCapBottom = [&]
    {
        auto image = styletest::filledImage (40, 300, juce::Colours::black);
        juce::Graphics g (image);
        lookAndFeel.drawLinearSlider (g, 0, 0, 40, 300, 150.0f, 0.0f, 0.0f, juce::Slider::LinearVertical, fader);
        return image.getPixelAt (20, 154); // near the bottom of the cap (144.5 to 155.5)
    };

    {
        OnScreen shown (box);
        shown.movePointerTo ({110, 12}); // over the arrow, where no child covers the box
        ASSERT_TRUE (box.isMouseOver (false));
        EXPECT_TRUE (styletest::coloursMatch (comboOutline(), Palette::accentMid, 1));

        // Over the text the box's own label is under the pointer, and hover counts without children.
        shown.movePointerTo ({40, 12});
        EXPECT_TRUE (styletest::coloursMatch (comboOutline(), Palette::textDim, 1));

        shown.movePointerAway();
        ASSERT_FALSE (box.isMouseOver (false));
        EXPECT_TRUE (styletest::coloursMatch (comboOutline(), Palette::textDim, 1));
    }
    {
        OnScreen shown (fader);
        const auto idle = drawCapBottom();
        shown.movePointerTo ({20, 150});
        ASSERT_TRUE (fader.isMouseOverOrDragging (false));
        const auto hovered = drawCapBottom();
        shown.movePointerAway();
        const auto left = drawCapBottom();

        // Row 154 is at 0.91 of the cap's height: past the last stop (0xffb7c0d4 at 0.58), 0.78 of
        // the way to the bottom colour. The framework's gradient table is coarse over 11 px.
        const auto nearBottom = [] (juce::Colour bottom)
        { return juce::Colour (0xffb7c0d4).interpolatedWith (bottom, 0.78f); };
        EXPECT_TRUE (styletest::coloursMatch (hovered, nearBottom (Palette::accentMid), 8));
        EXPECT_TRUE (styletest::coloursMatch (idle, nearBottom (juce::Colour (0xff5a6280)), 8));
        EXPECT_EQ (idle, left);
    }

    box.setLookAndFeel (nullptr);
    fader.setLookAndFeel (nullptr);
}
