// The fader drawn into a 40 x 300 image: the 6 px groove, the lit bar below the value,
// the zero mark where the range straddles zero, and the cap, checked on pixels.
#include "style/StyleTestSupport.h"
#include "style/VornikLookAndFeel.h"

#include <optional>

namespace
{
constexpr int faderWidth = 40;
constexpr int faderHeight = 300;
constexpr int grooveLeft = 17; // (40 - 6) / 2
constexpr int grooveInside = 19;
constexpr int markColumn = 5; // left of the groove, right of the slider area's edge
constexpr int capReach = 16;  // rows from the value that the cap and its blurred shadow may touch

const auto capBottomIdle = juce::Colour (0xff5a6280);

struct FaderCase
{
    const char* name;
    double minimum, maximum, value;
    std::optional<int> zeroRow; // the mark's line, centred on this boundary between pixel rows
};

class FaderDrawing : public ::testing::Test
{
protected:
    FaderDrawing() { slider.setLookAndFeel (&lookAndFeel); }
    ~FaderDrawing() override { slider.setLookAndFeel (nullptr); }

    /** Paints the fader for `value` and returns the image and the value's pixel position. */
    std::pair<juce::Image, float> render (double minimum, double maximum, double value)
    {
        slider.setRange (minimum, maximum);
        slider.setValue (value, juce::dontSendNotification);
        const auto position = (float)faderHeight - (float)slider.valueToProportionOfLength (value) * (float)faderHeight;

        auto image = styletest::filledImage (faderWidth, faderHeight, Palette::background);
        juce::Graphics g (image);
        lookAndFeel.drawLinearSlider (g, 0, 0, faderWidth, faderHeight, position, 0.0f, 0.0f,
                                      juce::Slider::LinearVertical, slider);
        return {image, position};
    }

    static juce::Colour litColourAt (int row)
    {
        const auto proportion = ((float)faderHeight - ((float)row + 0.5f)) / (float)faderHeight;
        return Palette::accentDeep.interpolatedWith (Palette::accent, proportion);
    }

    VornikLookAndFeel lookAndFeel{styletest::editorAccents};
    juce::Slider slider{juce::Slider::LinearVertical, juce::Slider::NoTextBox};
};
} // namespace

TEST_F (FaderDrawing, ZeroMarkOnlyWhereTheRangeStraddlesZero)
{
    const FaderCase cases[]{
        {"fader-trim", -24.0, 12.0, -12.0, 100}, // two thirds up from the bottom
        {"fader-trim-min", -24.0, 12.0, -24.0, 100},       {"fader-trim-max", -24.0, 12.0, 12.0, 100},
        {"fader-percent", 0.0, 100.0, 30.0, std::nullopt}, {"fader-ends-at-zero", -24.0, 0.0, -6.0, std::nullopt},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto [image, position] = render (c.minimum, c.maximum, c.value);
        styletest::savePng (image, c.name);

        const auto capRow = (int)position;

        for (int row = 0; row < faderHeight; ++row)
        {
            if (std::abs (row - capRow) <= capReach)
                continue; // the cap and its shadow span the whole width

            const auto pixel = image.getPixelAt (markColumn, row);

            if (c.zeroRow.has_value() && (row == *c.zeroRow - 1 || row == *c.zeroRow))
                // A 1 px line on a pixel boundary covers the two rows by half: textDim at 0.8 x 0.5.
                EXPECT_TRUE (styletest::coloursMatch (
                    pixel, styletest::over (Palette::background, Palette::textDim.withAlpha (0.4f)), 4))
                    << "zero mark row " << row;
            else
                ASSERT_TRUE (styletest::coloursMatch (pixel, Palette::background, 0)) << "row " << row;
        }
    }
}

TEST_F (FaderDrawing, GrooveIsLitFromTheValueDownInTheAccentGradient)
{
    for (const auto value : {-24.0, -12.0, 0.0, 12.0})
    {
        SCOPED_TRACE (value);
        const auto [image, position] = render (-24.0, 12.0, value);

        for (int row = 2; row < faderHeight - 2; row += 7)
        {
            if (std::abs ((float)row + 0.5f - position) <= (float)capReach || (row >= 98 && row <= 101))
                continue; // under the cap, its shadow or the zero mark

            const auto inside = image.getPixelAt (grooveInside, row);
            const auto edge = image.getPixelAt (grooveLeft, row);

            if ((float)row > position)
            {
                EXPECT_TRUE (styletest::coloursMatch (inside, litColourAt (row), 2)) << "lit row " << row;
                EXPECT_TRUE (styletest::coloursMatch (edge, litColourAt (row), 2)) << "lit edge row " << row;
            }
            else
            {
                EXPECT_TRUE (styletest::coloursMatch (inside, Palette::track, 1)) << "dark row " << row;
                EXPECT_TRUE (styletest::coloursMatch (
                    edge, styletest::over (Palette::track, Palette::textDim.withAlpha (0.5f)), 2))
                    << "outline row " << row;
            }

            // Outside the groove there is only the background.
            EXPECT_TRUE (styletest::coloursMatch (image.getPixelAt (grooveLeft - 2, row), Palette::background, 0));
            EXPECT_TRUE (styletest::coloursMatch (image.getPixelAt (grooveLeft + 7, row), Palette::background, 0));
        }
    }
}

TEST_F (FaderDrawing, CapIsTheMetalGradientCentredOnTheValue)
{
    const auto [image, position] = render (-24.0, 12.0, -12.0); // the value sits at row 200
    ASSERT_FLOAT_EQ (position, 200.0f);

    const auto capTop = position - 5.5f;
    const auto capColourAt = [capTop] (int row)
    {
        juce::ColourGradient fill (juce::Colours::white, 0.0f, capTop, capBottomIdle, 0.0f, capTop + 11.0f, false);
        fill.addColour (0.18, juce::Colour (0xffd7dce6));
        fill.addColour (0.46, juce::Colour (0xff98a3ba));
        fill.addColour (0.58, juce::Colour (0xffb7c0d4));
        return fill.getColourAtPosition (((float)row + 0.5f - capTop) / 11.0f);
    };

    for (const auto row : {196, 197, 202, 203})
        for (const auto column : {6, 30})
            // The framework's gradient table is coarse over 11 px, hence the tolerance.
            EXPECT_TRUE (styletest::coloursMatch (image.getPixelAt (column, row), capColourAt (row), 8))
                << "cap at " << column << "," << row;

    // The centre line (background at alpha 0.6, 1.5 px) darkens the rows at the value.
    EXPECT_LT (image.getPixelAt (30, 199).getBrightness(), capColourAt (199).getBrightness() - 0.15f);
    EXPECT_LT (image.getPixelAt (30, 200).getBrightness(), capColourAt (200).getBrightness() - 0.15f);

    // Full width, black outline, and a shadow that falls below the cap more than above it.
    EXPECT_LT (image.getPixelAt (0, 200).getBrightness(), capColourAt (200).getBrightness() - 0.1f);
    EXPECT_LT (image.getPixelAt (markColumn, 208).getBrightness(), Palette::background.getBrightness());
    EXPECT_LT (image.getPixelAt (markColumn, 208).getBrightness(), image.getPixelAt (markColumn, 191).getBrightness());
}
