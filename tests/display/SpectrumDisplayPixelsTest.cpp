#include "DisplayTestSupport.h"

#include "display/GougeSpectrumDisplay.h"

#include <gtest/gtest.h>

namespace
{
using displaytest::blend;
using displaytest::coloursMatch;
using displaytest::mouseEventAt;

const juce::Colour displayBackground{0xff0a0c10};
constexpr int displayWidth = 468;
constexpr int displayHeight = 434;

/** A display with a sidechain, no cuts and no sidechain bars: only the background, scales and tags. */
struct QuietDisplay
{
    QuietDisplay()
    {
        display.labelFont = juce::Font (juce::FontOptions (13.0f));
        display.sidechainActive = true;
        for (auto& level : display.bandLevelDb)
            level = -100.0f;
    }

    juce::Image render() { return displaytest::render (display, displayWidth, displayHeight); }

    GougeSpectrumDisplay display;
};

/** Centre column of band i at the editor's initial size. */
int bandCentreX (int band)
{
    const auto geometry = GougeSpectrumDisplay::plotGeometryFor (displayWidth, displayHeight);
    return static_cast<int> (geometry.plot.getX() + (static_cast<float> (band) + 0.5f) * geometry.bandWidth);
}
} // namespace

TEST (SpectrumDisplayPixels, CentreLineFillsRowTwoHundredAndNine)
{
    QuietDisplay quiet;
    const auto image = quiet.render();
    const auto x = bandCentreX (13);

    EXPECT_TRUE (coloursMatch (image.getPixelAt (x, 208), displayBackground));
    EXPECT_TRUE (coloursMatch (image.getPixelAt (x, 210), displayBackground));

    const auto gridThenCentre =
        blend (blend (displayBackground, Palette::textDim.withAlpha (0.15f)), Palette::textDim.withAlpha (0.5f));
    EXPECT_TRUE (coloursMatch (image.getPixelAt (x, 209), gridThenCentre));
}

TEST (SpectrumDisplayPixels, CutBarsHangFromTheTopAndStopAtTheCentreLine)
{
    const auto barColour = blend (displayBackground, Palette::accent.withAlpha (0.85f));

    // cut, last row fully inside the bar, first row fully below it (grid rows avoided)
    const std::tuple<float, int, int> cases[] = {
        {6.0f, 58, 61},    // ends at 59.75
        {12.0f, 108, 111}, // ends at 109.5
        {24.0f, 208, 210}, // ends on the centre line
        {30.0f, 208, 210}, // clamped to the centre line
    };

    for (const auto& [cutDb, lastLitRow, firstDarkRow] : cases)
    {
        QuietDisplay quiet;
        constexpr int band = 20;
        quiet.display.bandCutDb[band] = cutDb;
        const auto image = quiet.render();
        const auto x = bandCentreX (band);

        EXPECT_TRUE (coloursMatch (image.getPixelAt (x, 11), barColour)) << cutDb;
        EXPECT_TRUE (coloursMatch (image.getPixelAt (x, lastLitRow), barColour)) << cutDb;
        EXPECT_TRUE (coloursMatch (image.getPixelAt (x, firstDarkRow), displayBackground)) << cutDb;

        // The neighbours stay uncut.
        EXPECT_TRUE (coloursMatch (image.getPixelAt (bandCentreX (band - 1), lastLitRow), displayBackground));
        EXPECT_TRUE (coloursMatch (image.getPixelAt (bandCentreX (band + 1), lastLitRow), displayBackground));
    }
}

TEST (SpectrumDisplayPixels, SidechainBarsRiseFromTheBottomAndStopAtTheCentreLine)
{
    const auto barColour = blend (displayBackground, Palette::textDim.withAlpha (0.75f));

    QuietDisplay quiet;
    quiet.display.bandLevelDb[3] = -30.0f; // half of the bottom half: rows 308.5 to 408
    quiet.display.bandLevelDb[4] = 6.0f;   // clamped to the centre line
    const auto image = quiet.render();

    EXPECT_TRUE (coloursMatch (image.getPixelAt (bandCentreX (3), 407), barColour));
    EXPECT_TRUE (coloursMatch (image.getPixelAt (bandCentreX (3), 310), barColour));
    EXPECT_TRUE (coloursMatch (image.getPixelAt (bandCentreX (3), 306), displayBackground));
    EXPECT_TRUE (coloursMatch (image.getPixelAt (bandCentreX (4), 210), barColour));
    EXPECT_TRUE (coloursMatch (image.getPixelAt (bandCentreX (4), 208), displayBackground));
}

TEST (SpectrumDisplayPixels, BandsOutsideTheRangeAreShaded)
{
    const auto shaded = blend (displayBackground, juce::Colours::black.withAlpha (0.35f));

    QuietDisplay quiet;
    quiet.display.lowFreqHz = 100.0f;
    auto image = quiet.render();

    for (int band = 0; band < gouge::numBands; ++band)
        EXPECT_TRUE (coloursMatch (image.getPixelAt (bandCentreX (band), 150), band <= 6 ? shaded : displayBackground))
            << band;

    quiet.display.lowFreqHz = 5000.0f;
    quiet.display.highFreqHz = 500.0f;
    image = quiet.render();

    for (int band = 0; band < gouge::numBands; ++band)
        EXPECT_TRUE (coloursMatch (image.getPixelAt (bandCentreX (band), 150), shaded)) << band;
}

TEST (SpectrumDisplayPixels, HoveredBandIsHighlightedAndOutlined)
{
    QuietDisplay quiet;
    quiet.display.setSize (displayWidth, displayHeight);
    quiet.display.mouseMove (mouseEventAt (quiet.display, {static_cast<float> (bandCentreX (12)), 150.0f}));
    ASSERT_EQ (quiet.display.getHoverBand(), 12);
    const auto image = quiet.render();

    EXPECT_TRUE (coloursMatch (image.getPixelAt (bandCentreX (12), 150),
                               blend (displayBackground, juce::Colours::white.withAlpha (0.1f))));
    EXPECT_TRUE (coloursMatch (image.getPixelAt (bandCentreX (12), 407),
                               blend (blend (displayBackground, juce::Colours::white.withAlpha (0.1f)),
                                      juce::Colours::white.withAlpha (0.55f))));
    EXPECT_TRUE (coloursMatch (image.getPixelAt (bandCentreX (13), 150), displayBackground));
}

TEST (SpectrumDisplayPixels, NoSidechainOverlayDarkensThePlotButNotTheScales)
{
    QuietDisplay quiet;
    for (int band = 0; band < gouge::numBands; ++band)
        quiet.display.bandCutDb[band] = static_cast<float> (band % 8);
    const auto withSidechain = quiet.render();

    quiet.display.sidechainActive = false;
    const auto withoutSidechain = quiet.render();

    const auto plot = GougeSpectrumDisplay::plotGeometryFor (displayWidth, displayHeight).plot.toNearestInt();
    const auto darkened = [] (juce::Colour c) { return blend (c, juce::Colours::black.withAlpha (0.55f)); };

    int mismatchesOutside = 0;
    int undarkenedTagPixels = 0;
    int messagePixels = 0;

    for (int y = 0; y < displayHeight; ++y)
    {
        for (int x = 0; x < displayWidth; ++x)
        {
            const auto before = withSidechain.getPixelAt (x, y);
            const auto after = withoutSidechain.getPixelAt (x, y);

            if (! plot.contains (x, y))
                mismatchesOutside += before != after ? 1 : 0;
            else if (y < 30) // the rows of the tags and headline, above the message area
                undarkenedTagPixels += coloursMatch (after, darkened (before)) ? 0 : 1;
            else if (after.getRed() > 150 && before.getRed() < 60)
                ++messagePixels;
        }
    }

    EXPECT_EQ (mismatchesOutside, 0);
    EXPECT_EQ (undarkenedTagPixels, 0);
    EXPECT_GT (messagePixels, 100);

    EXPECT_TRUE (coloursMatch (withoutSidechain.getPixelAt (bandCentreX (7), 40),
                               darkened (blend (displayBackground, Palette::accent.withAlpha (0.85f)))));
}

TEST (SpectrumDisplayPixels, NarrowDisplayDrawsNoBarsButStillDrawsItsLabels)
{
    constexpr int narrowWidth = 96;

    QuietDisplay empty;
    const auto emptyImage = displaytest::render (empty.display, narrowWidth, displayHeight);

    QuietDisplay full;
    full.display.lowFreqHz = 1000.0f;
    for (int band = 0; band < gouge::numBands; ++band)
    {
        full.display.bandCutDb[band] = 24.0f;
        full.display.bandLevelDb[band] = 0.0f;
    }
    const auto fullImage = displaytest::render (full.display, narrowWidth, displayHeight);

    // Below the headline's rows the two pictures are the same: no bar, shade or grid line drew anything.
    int differences = 0;
    for (int y = 30; y < displayHeight; ++y)
        for (int x = 0; x < narrowWidth; ++x)
            differences += emptyImage.getPixelAt (x, y) != fullImage.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differences, 0);

    const auto countInked = [&] (juce::Rectangle<int> area)
    {
        int inked = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                inked += emptyImage.getPixelAt (x, y).getRed() > 60 ? 1 : 0;
        return inked;
    };

    EXPECT_GT (countInked ({10, 103, 33, 14}), 0) << "cut scale label -12";
    EXPECT_GT (countInked ({53, 282, 33, 14}), 0) << "sidechain scale label -24";
    EXPECT_GT (countInked ({28, 409, 40, 14}), 0) << "frequency labels";
}

TEST (SpectrumDisplayPixels, SavesPicturesOfTheDisplay)
{
    const displaytest::EditorAccents accents;

    GougeSpectrumDisplay display;
    display.labelFont = juce::Font (juce::FontOptions (13.0f));
    display.lowFreqHz = 40.0f;
    display.highFreqHz = 12000.0f;
    display.sidechainActive = true;

    // A kick drum on the sidechain: loud low bands, a click around 3 kHz, little else.
    for (int band = 0; band < gouge::numBands; ++band)
    {
        const auto hz = gouge::bandCentreHz (band);
        const auto lowEnergy = -6.0f - 9.0f * std::abs (std::log2 (hz / 60.0f));
        const auto click = -30.0f - 14.0f * std::abs (std::log2 (hz / 3000.0f));
        const auto levelDb = juce::jmax (lowEnergy, click, -72.0f);
        const auto strength = juce::jlimit (0.0f, 1.0f, (levelDb + 60.0f) / 60.0f);
        display.bandLevelDb[band] = levelDb;
        display.bandCutDb[band] = 24.0f * 0.6f * strength * strength * strength;
    }

    displaytest::savePng (displaytest::render (display, displayWidth, displayHeight), "spectrum-display.png");

    display.mouseMove (mouseEventAt (display, {static_cast<float> (bandCentreX (5)), 200.0f}));
    ASSERT_EQ (display.getHoverBand(), 5);
    displaytest::savePng (displaytest::render (display, displayWidth, displayHeight), "spectrum-display-hover.png");

    display.mouseExit (mouseEventAt (display, {0.0f, 0.0f}));
    display.sidechainActive = false;
    displaytest::savePng (displaytest::render (display, displayWidth, displayHeight),
                          "spectrum-display-no-sidechain.png");

    GougeSpectrumDisplay initial;
    initial.labelFont = display.labelFont;
    displaytest::savePng (displaytest::render (initial, displayWidth, displayHeight), "spectrum-display-initial.png");
}

TEST (SpectrumDisplayPixels, LabelsFollowANewSizeOrFontAsAFreshDisplayDrawsThem)
{
    const auto freshRender = [] (const juce::Font& font, int width, int height)
    {
        QuietDisplay fresh;
        fresh.display.labelFont = font;
        return displaytest::render (fresh.display, width, height);
    };

    QuietDisplay reused;
    reused.render();

    // A new size moves the scales, frequency labels and tags; a new font reshapes them.
    EXPECT_TRUE (displaytest::imagesMatchExactly (displaytest::render (reused.display, 600, 300),
                                                  freshRender (reused.display.labelFont, 600, 300)));

    reused.display.labelFont = juce::Font (juce::FontOptions (16.0f));
    EXPECT_TRUE (displaytest::imagesMatchExactly (displaytest::render (reused.display, 600, 300),
                                                  freshRender (reused.display.labelFont, 600, 300)));
}
