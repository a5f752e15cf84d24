#include "DisplayTestSupport.h"

#include "display/GougeSpectrumDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

// The refresh repaints only the areas new values change. These tests paint those areas over the
// old picture and expect the picture a full paint of the new values gives.
namespace
{
using displaytest::imagesMatch;
using displaytest::paintOver;
/** What the owner writes into the display's public fields on a refresh. */
struct Values
{
    float bandLevelDb[gouge::numBands]{};
    float bandCutDb[gouge::numBands]{};
    float lowFreqHz = 20.0f;
    float highFreqHz = 20000.0f;
    bool sidechainActive = false;
};

constexpr int displayWidth = 468;
constexpr int displayHeight = 434;

/** A live-looking spectrum: levels and cuts from a seed, so two seeds give two neighbouring frames. */
Values liveValues (float phase)
{
    Values values;
    values.lowFreqHz = 40.0f;
    values.highFreqHz = 12000.0f;
    values.sidechainActive = true;

    for (int band = 0; band < gouge::numBands; ++band)
    {
        const auto level = -30.0f + 22.0f * std::sin (0.37f * (float)band + phase);
        values.bandLevelDb[band] = level;
        values.bandCutDb[band] = juce::jmax (0.0f, 0.4f * (level + 20.0f));
    }

    return values;
}

void apply (GougeSpectrumDisplay& display, const Values& values)
{
    std::copy (std::begin (values.bandLevelDb), std::end (values.bandLevelDb), std::begin (display.bandLevelDb));
    std::copy (std::begin (values.bandCutDb), std::end (values.bandCutDb), std::begin (display.bandCutDb));
    display.lowFreqHz = values.lowFreqHz;
    display.highFreqHz = values.highFreqHz;
    display.sidechainActive = values.sidechainActive;
}

int areaOf (const juce::RectangleList<int>& areas)
{
    int total = 0;
    for (const auto& area : areas)
        total += area.getWidth() * area.getHeight();
    return total;
}

struct Transition
{
    const char* name;
    Values before, after;
    int hoverBand = -1;        // band under the mouse during both frames, -1 for none
    double largestShare = 1.0; // of the display's area that may be repainted
};

std::vector<Transition> transitions()
{
    std::vector<Transition> cases;
    const auto frame = liveValues (0.0f);

    cases.push_back ({"a live frame to the next", frame, liveValues (0.08f), -1, 0.3});
    cases.push_back ({"a live frame to the next, a band hovered", frame, liveValues (0.08f), 9, 0.35});
    cases.push_back ({"nothing changes", frame, frame, -1, 0.0});

    auto oneBand = frame;
    oneBand.bandLevelDb[0] -= 3.3f;
    oneBand.bandCutDb[31] += 1.7f;
    cases.push_back ({"the first level and the last cut move", frame, oneBand, -1, 0.05});

    auto bandsAppear = frame;
    for (auto& cut : bandsAppear.bandCutDb)
        cut = 0.0f;
    for (auto& level : bandsAppear.bandLevelDb)
        level = -100.0f;
    cases.push_back ({"every bar disappears", frame, bandsAppear, -1, 1.0});
    cases.push_back ({"every bar appears", bandsAppear, frame, -1, 1.0});

    // The largest cut moves by a tenth: the headline keeps its length and its pill, and only the
    // digit that changes is repainted with the bar.
    auto largest = frame;
    for (auto& cut : largest.bandCutDb)
        cut = juce::jmin (cut, 9.0f);
    largest.bandCutDb[20] = 12.34f;
    auto nextTenth = largest;
    nextTenth.bandCutDb[20] = 12.46f;
    cases.push_back ({"the headline's last digit changes: its pill and no more", largest, nextTenth, -1, 0.03});

    auto sub = frame;
    sub.bandLevelDb[4] += 1.0e-4f; // far below a pixel
    cases.push_back ({"a level moves by a hair", frame, sub, -1, 0.05});

    auto shaded = frame;
    shaded.lowFreqHz = 700.0f;
    cases.push_back ({"the shaded range changes", frame, shaded, -1, 1.0});

    auto silent = frame;
    silent.sidechainActive = false;
    cases.push_back ({"the sidechain goes away", frame, silent, -1, 1.0});
    cases.push_back ({"the sidechain comes back", silent, frame, -1, 1.0});
    return cases;
}
} // namespace

TEST (SpectrumDisplayPartialRepaint, PaintingTheChangedAreasOverTheOldPictureGivesTheNewPicture)
{
    const displaytest::EditorAccents accents;

    for (const auto& transition : transitions())
    {
        SCOPED_TRACE (transition.name);
        GougeSpectrumDisplay display;
        display.labelFont = juce::Font (juce::FontOptions (13.0f));
        display.setSize (displayWidth, displayHeight);

        if (transition.hoverBand >= 0)
        {
            const auto geometry = GougeSpectrumDisplay::plotGeometryFor (displayWidth, displayHeight);
            const auto x = geometry.plot.getX() + ((float)transition.hoverBand + 0.5f) * geometry.bandWidth;
            display.mouseMove (displaytest::mouseEventAt (display, {x, geometry.centreY()}));
            ASSERT_EQ (display.getHoverBand(), transition.hoverBand);
        }

        apply (display, transition.before);
        const auto before = displaytest::render (display, displayWidth, displayHeight);

        apply (display, transition.after);
        const auto areas = display.areasChangedSincePainted();
        EXPECT_EQ (display.bandLevelDb[7], transition.after.bandLevelDb[7]);
        EXPECT_EQ (display.lowFreqHz, transition.after.lowFreqHz);

        const auto expected = displaytest::render (display, displayWidth, displayHeight);
        EXPECT_TRUE (imagesMatch (paintOver (display, before, areas), expected));
        EXPECT_LE (areaOf (areas), transition.largestShare * displayWidth * displayHeight);
    }
}

TEST (SpectrumDisplayPartialRepaint, TheBackgroundPaintedInPiecesMatchesTheBackgroundPaintedWhole)
{
    // The background's interior is filled as a plain rectangle and only the rim as the rounded shape:
    // pieces of the display, inside, on the rim and across both, come out as in a whole paint.
    const displaytest::EditorAccents accents;
    GougeSpectrumDisplay display;
    display.labelFont = juce::Font (juce::FontOptions (13.0f));
    apply (display, liveValues (0.3f));
    const auto full = displaytest::render (display, displayWidth, displayHeight);
    const auto blank = gouge::test::softwareImage (displayWidth, displayHeight);

    const juce::Rectangle<int> clips[] = {{6, 0, displayWidth - 12, displayHeight}, // a band from top to bottom
                                          {0, 6, displayWidth, displayHeight - 12}, // a band from side to side
                                          {0, 40, 3, 20},                           // on the left edge
                                          {displayWidth - 2, 200, 2, 30},           // on the right edge
                                          {100, displayHeight - 1, 50, 1},          // on the bottom edge
                                          {0, 0, 9, 9},                             // a corner
                                          {60, 60, 200, 200}};                      // inside

    for (const auto& clip : clips)
    {
        SCOPED_TRACE (clip.toString());
        const auto painted = paintOver (display, blank, juce::RectangleList<int> (clip));
        EXPECT_TRUE (imagesMatch (painted.getClippedImage (clip), full.getClippedImage (clip)));
    }
}

TEST (SpectrumDisplayPartialRepaint, ALongRunOfHeadlinesRepaintedFrameByFrameMatchesFullPaints)
{
    // The largest cut sweeps up through more headlines than the display keeps laid out, then back down
    // through ones it has let go, as a kick's cut rises and falls. The picture repainted frame by frame
    // from the changed areas, as the window keeps it, matches a full paint at every check.
    const displaytest::EditorAccents accents;
    GougeSpectrumDisplay display;
    display.labelFont = juce::Font (juce::FontOptions (13.0f));

    auto frame = liveValues (0.0f);
    for (auto& cut : frame.bandCutDb)
        cut = juce::jmin (cut, 0.05f);

    apply (display, frame);
    auto picture = displaytest::render (display, displayWidth, displayHeight);

    std::vector<float> largestCuts;
    for (int step = 1; step <= 200; ++step)
        largestCuts.push_back (0.1f * (float)step);
    for (int step = 199; step >= 0; step -= 3)
        largestCuts.push_back (0.1f * (float)step);

    for (size_t index = 0; index < largestCuts.size(); ++index)
    {
        frame.bandCutDb[3 + index % 20] = 0.0f;
        frame.bandCutDb[3 + (index + 1) % 20] = largestCuts[index];
        apply (display, frame);
        const auto areas = display.areasChangedSincePainted();
        picture = paintOver (display, picture, areas);

        if (index % 25 == 0 || index + 1 == largestCuts.size())
        {
            SCOPED_TRACE ("largest cut " + juce::String (largestCuts[index], 1));
            ASSERT_TRUE (imagesMatch (picture, displaytest::render (display, displayWidth, displayHeight)));
        }
    }
}

TEST (SpectrumDisplayPartialRepaint, RefreshesThatCameBeforeAPaintAreAllCovered)
{
    // The window may not paint between two timer ticks: the areas then asked for must cover every
    // pixel the two refreshes changed together since the picture the window still shows, including
    // a bar that went up on the first tick and came back on the second.
    const displaytest::EditorAccents accents;
    GougeSpectrumDisplay display;
    display.labelFont = juce::Font (juce::FontOptions (13.0f));

    auto frame = liveValues (0.0f);
    apply (display, frame);
    const auto shown = displaytest::render (display, displayWidth, displayHeight);

    frame.bandCutDb[5] += 9.0f;
    frame.bandLevelDb[20] -= 12.0f;
    apply (display, frame);
    const auto firstTick = display.areasChangedSincePainted();

    frame.bandCutDb[5] -= 9.0f;
    frame.bandLevelDb[11] += 10.0f;
    apply (display, frame);
    const auto secondTick = display.areasChangedSincePainted();

    EXPECT_FALSE (firstTick.isEmpty());
    EXPECT_TRUE (imagesMatch (paintOver (display, shown, secondTick),
                              displaytest::render (display, displayWidth, displayHeight)));
}
