#include "DisplayTestSupport.h"

#include "display/GougeSpectrumDisplay.h"
#include "style/VornikLookAndFeel.h"

#include <gtest/gtest.h>

using displaytest::mouseEventAt;

TEST (SpectrumDisplayLayout, PlotAtTheEditorsInitialSize)
{
    const auto geometry = GougeSpectrumDisplay::plotGeometryFor (468.0f, 434.0f);

    EXPECT_EQ (geometry.plot, juce::Rectangle<float> (48.0f, 10.0f, 372.0f, 398.0f));
    EXPECT_FLOAT_EQ (geometry.plot.getRight(), 420.0f);
    EXPECT_FLOAT_EQ (geometry.plot.getBottom(), 408.0f);
    EXPECT_FLOAT_EQ (geometry.half, 199.0f);
    EXPECT_FLOAT_EQ (geometry.bandWidth, 11.625f);
    EXPECT_FLOAT_EQ (geometry.centreY(), 209.0f);
}

TEST (SpectrumDisplayLayout, NarrowComponentsHaveAPlotOfZeroWidth)
{
    const std::tuple<float, float, float> cases[] = {
        // width, expected plot left, expected plot width
        {97.0f, 48.0f, 1.0f}, {96.0f, 48.0f, 0.0f}, {60.0f, 48.0f, 0.0f},
        {30.0f, 20.0f, 0.0f}, {10.0f, 10.0f, 0.0f}, {0.0f, 10.0f, 0.0f},
    };

    for (const auto& [width, left, plotWidth] : cases)
    {
        const auto geometry = GougeSpectrumDisplay::plotGeometryFor (width, 434.0f);
        EXPECT_FLOAT_EQ (geometry.plot.getX(), left) << width;
        EXPECT_FLOAT_EQ (geometry.plot.getWidth(), plotWidth) << width;
        EXPECT_FLOAT_EQ (geometry.bandWidth, plotWidth / 32.0f) << width;
    }
}

TEST (SpectrumDisplayLayout, LowComponentsKeepTheirLabelStripFirst)
{
    EXPECT_FLOAT_EQ (GougeSpectrumDisplay::plotGeometryFor (468.0f, 40.0f).plot.getHeight(), 4.0f);
    EXPECT_FLOAT_EQ (GougeSpectrumDisplay::plotGeometryFor (468.0f, 30.0f).plot.getHeight(), 0.0f);
    EXPECT_FLOAT_EQ (GougeSpectrumDisplay::plotGeometryFor (468.0f, 5.0f).plot.getHeight(), 0.0f);
}

TEST (SpectrumDisplayLayout, HoverSelectsOnTheLeftAndTopEdgesAndClearsOnTheRightAndBottomEdges)
{
    GougeSpectrumDisplay display;
    display.setSize (468, 434);

    const std::tuple<float, float, int> moves[] = {
        {48.0f, 100.0f, 0},   // left edge
        {100.0f, 10.0f, 4},   // top edge: (100 - 48) / 11.625 = 4.47
        {420.0f, 100.0f, -1}, // right edge
        {419.9f, 100.0f, 31}, // just inside the right edge
        {100.0f, 408.0f, -1}, // bottom edge
        {100.0f, 407.9f, 4},  // just inside the bottom edge
        {47.9f, 100.0f, -1},  // left scale
        {59.625f, 50.0f, 1},  // first pixel of band 1
        {59.6f, 50.0f, 0},    // last sliver of band 0
        {100.0f, 9.9f, -1},   // top margin
        {440.0f, 200.0f, -1}, // right scale
        {234.0f, 420.0f, -1}, // frequency labels
    };

    for (const auto& [x, y, expectedBand] : moves)
    {
        display.mouseMove (mouseEventAt (display, {x, y}));
        EXPECT_EQ (display.getHoverBand(), expectedBand) << x << ", " << y;
    }
}

TEST (SpectrumDisplayLayout, MouseExitClearsTheHover)
{
    GougeSpectrumDisplay display;
    display.setSize (468, 434);

    display.mouseMove (mouseEventAt (display, {300.0f, 200.0f}));
    ASSERT_EQ (display.getHoverBand(), 21);

    display.mouseExit (mouseEventAt (display, {500.0f, 200.0f}));
    EXPECT_EQ (display.getHoverBand(), -1);
}

TEST (SpectrumDisplayLayout, NoBandIsHoveredInAPlotOfZeroWidth)
{
    GougeSpectrumDisplay display;
    display.setSize (96, 434);

    display.mouseMove (mouseEventAt (display, {48.0f, 100.0f}));
    EXPECT_EQ (display.getHoverBand(), -1);
}

TEST (SpectrumDisplayLayout, RangeIncludesBothLimits)
{
    for (int band = 0; band < gouge::numBands; ++band)
        EXPECT_EQ (GougeSpectrumDisplay::isBandInRange (band, 100.0f, 20000.0f), band >= 7) << band;

    const auto band7Hz = gouge::bandCentreHz (7);
    EXPECT_TRUE (GougeSpectrumDisplay::isBandInRange (7, band7Hz, 20000.0f));
    EXPECT_TRUE (GougeSpectrumDisplay::isBandInRange (7, 20.0f, band7Hz));
    EXPECT_FALSE (GougeSpectrumDisplay::isBandInRange (8, 20.0f, band7Hz));

    for (int band = 0; band < gouge::numBands; ++band)
        EXPECT_FALSE (GougeSpectrumDisplay::isBandInRange (band, 5000.0f, 500.0f)) << band;
}

TEST (SpectrumDisplayLayout, StartsWithItsInitialValues)
{
    GougeSpectrumDisplay display;

    for (int band = 0; band < gouge::numBands; ++band)
    {
        EXPECT_EQ (display.bandLevelDb[band], 0.0f);
        EXPECT_EQ (display.bandCutDb[band], 0.0f);
    }
    EXPECT_EQ (display.lowFreqHz, 20.0f);
    EXPECT_EQ (display.highFreqHz, 20000.0f);
    EXPECT_FALSE (display.sidechainActive);
    EXPECT_EQ (display.getHoverBand(), -1);
    EXPECT_FLOAT_EQ (display.labelFont.getHeight(), 12.0f);
    EXPECT_TRUE (display.getTooltip().isEmpty());
}

TEST (SpectrumDisplayLayout, ATagsTextShapedOnceIsTheLineDrawTextLaysOutInItsPill)
{
    // A tag measures its pill with one line of its text and draws that same line in the pill, where
    // Graphics::drawText would shape the text again as a curtailed line of the pill's width. The two
    // must be the same glyphs in the same places, for the display's fonts and the default one.
    const displaytest::EditorAccents accents;
    const VornikLookAndFeel lookAndFeel (
        AccentColours{juce::Colour (0xffe6a8ff), juce::Colour (0xff9b5cff), juce::Colour (0xffc08cff)});
    const juce::Font fonts[] = {lookAndFeel.getMonoFont (13.0f), lookAndFeel.getMonoFont (14.0f),
                                juce::Font (juce::FontOptions (12.0f)), juce::Font (juce::FontOptions (14.0f))};
    const char* const texts[] = {"RECORTE dB",
                                 "SIDECHAIN dBFS",
                                 "SIN RECORTE",
                                 "RECORTE MAX -0.1 dB EN 25 Hz",
                                 "RECORTE MAX -12.3 dB EN 1.1 kHz",
                                 "RECORTE MAX -24.0 dB EN 18.0 kHz",
                                 "25 Hz   RECORTE -3.2 dB   SIDECHAIN -60 dB",
                                 "1.1 kHz   RECORTE -0.0 dB   SIDECHAIN -23.25 dB"};

    for (const auto& font : fonts)
    {
        for (const auto* text : texts)
        {
            SCOPED_TRACE (juce::String (text) + " in " + font.toString());
            juce::GlyphArrangement measured, drawn;
            measured.addLineOfText (font, text, 0.0f, 0.0f);
            const auto pillWidth = measured.getBoundingBox (0, -1, true).getWidth() + 12.0f;
            drawn.addCurtailedLineOfText (font, text, 0.0f, 0.0f, pillWidth, true);

            ASSERT_EQ (measured.getNumGlyphs(), drawn.getNumGlyphs());
            for (int glyph = 0; glyph < drawn.getNumGlyphs(); ++glyph)
            {
                const auto& a = measured.getGlyph (glyph);
                const auto& b = drawn.getGlyph (glyph);
                EXPECT_EQ (a.getCharacter(), b.getCharacter()) << glyph;
                EXPECT_EQ (a.getLeft(), b.getLeft()) << glyph;
                EXPECT_EQ (a.getRight(), b.getRight()) << glyph;
                EXPECT_EQ (a.getBaselineY(), b.getBaselineY()) << glyph;
            }

            // And the glyphs themselves: the two lines draw the same pixels.
            const auto draw = [pillWidth] (const juce::GlyphArrangement& line)
            {
                auto image = gouge::test::softwareImage ((int)pillWidth + 4, 24);
                juce::Graphics g (image);
                g.setColour (juce::Colours::white);
                line.draw (g, juce::AffineTransform::translation (2.0f, 18.0f));
                return image;
            };
            EXPECT_TRUE (displaytest::imagesMatchExactly (draw (measured), draw (drawn)));
        }
    }
}
