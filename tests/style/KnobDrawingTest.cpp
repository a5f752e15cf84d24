// The knob drawn into a 100 x 60 image: radius 27 around (50, 30), the scale ticks, the
// value arc up to the value angle, the body's gradients and the pointer, checked on pixels.
#include "style/StyleTestSupport.h"
#include "style/VornikLookAndFeel.h"

namespace
{
constexpr int knobWidth = 100;
constexpr int knobHeight = 60;
constexpr float radius = 27.0f;
const juce::Point<float> centre (50.0f, 30.0f);

juce::Point<float> pointAt (float angle, float distance)
{
    return {centre.x + distance * std::sin (angle), centre.y - distance * std::cos (angle)};
}

juce::Point<float> pixelCentre (juce::Point<int> pixel) { return pixel.toFloat() + juce::Point<float> (0.5f, 0.5f); }

/** Among the pixels crossed by the ray at `angle` between two distances, the one whose
    centre lies closest to the ray: a pixel a thin line along that ray covers entirely. */
juce::Point<int> pixelOnRay (float angle, float nearDistance, float farDistance)
{
    const juce::Point<float> direction (std::sin (angle), -std::cos (angle));
    juce::Point<int> best;
    auto bestOffset = 1.0e9f;

    for (auto distance = nearDistance; distance <= farDistance; distance += 0.05f)
    {
        const auto point = pointAt (angle, distance);
        const juce::Point<int> pixel ((int)std::floor (point.x), (int)std::floor (point.y));
        const auto toPixel = pixelCentre (pixel) - centre;
        const auto offset = std::abs (toPixel.x * direction.y - toPixel.y * direction.x);

        if (offset < bestOffset)
        {
            bestOffset = offset;
            best = pixel;
        }
    }

    return best;
}

/** The pixel near the given angle whose centre lies closest to the circle of the given radius. */
juce::Point<int> pixelOnCircle (float angle, float circleRadius)
{
    juce::Point<int> best;
    auto bestOffset = 1.0e9f;

    for (auto a = angle - 0.04f; a <= angle + 0.04f; a += 0.002f)
    {
        const auto point = pointAt (a, circleRadius);
        const juce::Point<int> pixel ((int)std::floor (point.x), (int)std::floor (point.y));
        const auto offset = std::abs (pixelCentre (pixel).getDistanceFrom (centre) - circleRadius);

        if (offset < bestOffset)
        {
            bestOffset = offset;
            best = pixel;
        }
    }

    return best;
}

/** The colour of the value arc's gradient at a pixel: accentDeep at x = 23 to accent at x = 77. */
juce::Colour arcColourAt (juce::Point<int> pixel)
{
    const auto proportion = juce::jlimit (0.0f, 1.0f, (pixelCentre (pixel).x - (centre.x - radius)) / (2.0f * radius));
    return Palette::accentDeep.interpolatedWith (Palette::accent, proportion);
}

/** Passes when `actual` is `expected` darkened by at most half (the body's drop shadow
    reaches over the arc), with its hue kept. */
::testing::AssertionResult darkenedVersionOf (juce::Colour actual, juce::Colour expected)
{
    const auto scale = (float)actual.getBlue() / (float)expected.getBlue();
    const auto scaled = juce::Colour::fromFloatRGBA (expected.getFloatRed() * scale, expected.getFloatGreen() * scale,
                                                     expected.getFloatBlue() * scale, 1.0f);

    if (scale >= 0.5f && scale <= 1.02f && styletest::channelDistance (actual, scaled) <= 6)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << actual.toDisplayString (true) << " is not a darkened "
                                         << expected.toDisplayString (true) << " (scale " << scale << ")";
}

class KnobDrawing : public ::testing::Test
{
protected:
    KnobDrawing() { slider.setLookAndFeel (&lookAndFeel); }
    ~KnobDrawing() override { slider.setLookAndFeel (nullptr); }

    juce::Image render (float position)
    {
        auto image = styletest::filledImage (knobWidth, knobHeight, Palette::background);
        juce::Graphics g (image);
        lookAndFeel.drawRotarySlider (g, 0, 0, knobWidth, knobHeight, position, startAngle, endAngle, slider);
        return image;
    }

    VornikLookAndFeel lookAndFeel{styletest::editorAccents};
    juce::Slider slider{juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox};
    const float startAngle = slider.getRotaryParameters().startAngleRadians;
    const float endAngle = slider.getRotaryParameters().endAngleRadians;
};
} // namespace

TEST_F (KnobDrawing, UsesTheFrameworksDefaultRotaryRange)
{
    EXPECT_FLOAT_EQ (startAngle, 1.2f * juce::MathConstants<float>::pi);
    EXPECT_FLOAT_EQ (endAngle, 2.8f * juce::MathConstants<float>::pi);
}

TEST_F (KnobDrawing, ArcRunsFromTheStartAngleToTheValueAngleOnly)
{
    struct Case
    {
        float position;
        const char* name;
    };

    for (const auto& c :
         {Case{0.0f, "knob-min"}, Case{0.25f, "knob-quarter"}, Case{0.5f, "knob-centre"}, Case{1.0f, "knob-max"}})
    {
        SCOPED_TRACE (c.name);
        const auto image = render (c.position);
        styletest::savePng (image, c.name);

        const auto valueAngle = startAngle + c.position * (endAngle - startAngle);
        const auto arcRadius = 0.78f * radius;

        // Lit along the way from the start angle to the value angle...
        for (const auto fraction : {0.25f, 0.5f, 0.9f})
        {
            if (c.position <= 0.0f)
                break;

            const auto pixel = pixelOnCircle (startAngle + fraction * (valueAngle - startAngle), arcRadius);
            EXPECT_TRUE (darkenedVersionOf (image.getPixelAt (pixel.x, pixel.y), arcColourAt (pixel)))
                << "arc at " << fraction << " of the way, pixel " << pixel.toString();
        }

        // ...and dark beyond it: the rest of the range has no arc of its own.
        for (auto angle = valueAngle + 0.25f; angle < endAngle - 0.05f; angle += 0.3f)
        {
            const auto pixel = pixelOnCircle (angle, arcRadius);
            EXPECT_LE (styletest::channelDistance (image.getPixelAt (pixel.x, pixel.y), juce::Colours::black),
                       Palette::background.getBlue() + 2)
                << "no arc at angle " << angle << ", pixel " << pixel.toString();
        }
    }
}

TEST_F (KnobDrawing, DrawsAll21TicksAndNothingBetweenThem)
{
    const auto image = render (0.0f);
    const auto sweep = endAngle - startAngle;
    const auto tickMiddle = 0.92f * radius;

    // A 1 px line lights up to two neighbouring pixels partly; the brighter one is well above the background.
    const auto brightestAround = [&image] (juce::Point<float> point)
    {
        auto brightest = 0;
        for (int dx = -1; dx <= 0; ++dx)
            for (int dy = -1; dy <= 0; ++dy)
                brightest = juce::jmax (
                    brightest,
                    (int)image.getPixelAt ((int)std::round (point.x) + dx, (int)std::round (point.y) + dy).getGreen());
        return brightest;
    };

    for (int tick = 0; tick <= 20; ++tick)
    {
        const auto angle = startAngle + (float)tick / 20.0f * sweep;
        EXPECT_GE (brightestAround (pointAt (angle, tickMiddle)), Palette::background.getGreen() + 20)
            << "tick " << tick;

        if (tick < 20)
        {
            const auto between = startAngle + ((float)tick + 0.5f) / 20.0f * sweep;
            EXPECT_LE (brightestAround (pointAt (between, tickMiddle)), Palette::background.getGreen() + 3)
                << "gap after tick " << tick;
        }
    }
}

TEST_F (KnobDrawing, BodyHasItsDiagonalGradientAndTopLeftHighlight)
{
    const auto image = render (0.5f);
    const auto bodyDiameter = 1.32f * radius;
    const juce::Point<float> bodyCorner (centre.x - 0.66f * radius, centre.y - 0.66f * radius);

    const auto linearAt = [&] (juce::Point<int> pixel)
    {
        const auto offset = pixelCentre (pixel) - bodyCorner;
        const auto proportion = (offset.x + offset.y) / (2.0f * bodyDiameter);
        return juce::Colour (0xff454b60).interpolatedWith (juce::Colour (0xff1a1c26), proportion);
    };

    // Lower right: out of the highlight's reach, the linear gradient alone.
    for (const auto pixel : {juce::Point<int> (60, 40), juce::Point<int> (55, 42), juce::Point<int> (62, 33)})
        EXPECT_TRUE (styletest::coloursMatch (image.getPixelAt (pixel.x, pixel.y), linearAt (pixel), 3))
            << pixel.toString();

    // The highlight's centre: white at alpha 0.35 over the linear gradient.
    const juce::Point<float> highlightCentre (bodyCorner.x + 0.32f * bodyDiameter, bodyCorner.y + 0.26f * bodyDiameter);
    const juce::Point<int> highlightPixel ((int)std::floor (highlightCentre.x), (int)std::floor (highlightCentre.y));
    const auto highlightAlpha =
        0.35f * (1.0f - pixelCentre (highlightPixel).getDistanceFrom (highlightCentre) / (0.49f * bodyDiameter));
    EXPECT_TRUE (styletest::coloursMatch (
        image.getPixelAt (highlightPixel.x, highlightPixel.y),
        styletest::over (linearAt (highlightPixel), juce::Colours::white.withAlpha (highlightAlpha)), 4));

    // Just inside the rim the black outline darkens the body; just outside it only the shadow is left.
    const auto rim = pointAt (1.75f, 0.66f * radius);
    const auto rimPixel = image.getPixelAt ((int)std::floor (rim.x), (int)std::floor (rim.y));
    EXPECT_LT (rimPixel.getBrightness(), linearAt ({(int)rim.x, (int)rim.y}).getBrightness());
}

TEST_F (KnobDrawing, PointerRunsFromTheCentreAlongTheValueAngle)
{
    for (const auto position : {0.0f, 0.5f, 0.8f, 1.0f})
    {
        SCOPED_TRACE (position);
        const auto image = render (position);
        const auto valueAngle = startAngle + position * (endAngle - startAngle);
        const auto pointerLength = 0.6f * radius;

        for (const auto& [near, far] : {std::pair (5.0f, 7.0f), std::pair (10.0f, 12.0f), std::pair (13.0f, 14.5f)})
        {
            const auto pixel = pixelOnRay (valueAngle, near, far);
            const juce::Point<float> direction (std::sin (valueAngle), -std::cos (valueAngle));
            const auto along = (pixelCentre (pixel) - centre).getDotProduct (direction) / pointerLength;
            const auto expected = Palette::accent.interpolatedWith (Palette::accentMid, along);

            EXPECT_TRUE (styletest::coloursMatch (image.getPixelAt (pixel.x, pixel.y), expected, 6))
                << "pointer at pixel " << pixel.toString();
        }

        // Past its tip (16.2 px), the pointer ends before the body's rim.
        const auto pastTip = pixelOnRay (valueAngle, 17.0f, 17.3f);
        EXPECT_GT (styletest::channelDistance (image.getPixelAt (pastTip.x, pastTip.y), Palette::accentMid), 60);
    }
}

TEST_F (KnobDrawing, PointerGlowsInTheAccentAtAlphaPoint4)
{
    // The same pixel beside the pointer, with the pointer up (0.5) and with it pointing down-left (0.0).
    const auto glowing = render (0.5f);
    const auto plain = render (0.0f);

    for (const auto pixel : {juce::Point<int> (51, 20), juce::Point<int> (48, 20), juce::Point<int> (51, 25)})
    {
        const auto expected = styletest::over (plain.getPixelAt (pixel.x, pixel.y), Palette::accent.withAlpha (0.4f));
        EXPECT_TRUE (styletest::coloursMatch (glowing.getPixelAt (pixel.x, pixel.y), expected, 3)) << pixel.toString();
    }
}

TEST_F (KnobDrawing, AKnobSmallerThanItsMarginsDrawsNothingAndDoesNotCrash)
{
    for (const auto size : {juce::Point<int> (5, 40), juce::Point<int> (40, 6), juce::Point<int> (0, 0)})
    {
        auto image = styletest::filledImage (40, 40, Palette::background);
        juce::Graphics g (image);
        lookAndFeel.drawRotarySlider (g, 0, 0, size.x, size.y, 0.7f, startAngle, endAngle, slider);

        for (int y = 0; y < 40; y += 3)
            for (int x = 0; x < 40; x += 3)
                ASSERT_LE (styletest::channelDistance (image.getPixelAt (x, y), Palette::background), 2)
                    << size.toString() << " at " << x << "," << y;
    }
}
