/*
 * Checks two level meters, a ladder of 16 segments and a VU arc with a needle, by rendering them
 * into software images and reading pixels. The geometry functions are tested with plain numbers,
 * and the paint tests use the same numbers to know which pixel to read. Later tests guard two
 * shortcuts, repainting just the changed areas and keeping stroke outlines between paints, by
 * comparing with a picture made without them. A meter gets its size from render, so anything that
 * depends on the size must be asked after it.
 */
#include "DisplayTestSupport.h"

#include "display/VornikLadderMeter.h"
#include "display/VornikVuArc.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using displaytest::blend;
using displaytest::coloursMatch;

constexpr float pi = juce::MathConstants<float>::pi;
// Expected for ladder segments 11 to 13; unlike the colours of the zones below and above, it does
// not come from Palette.
const juce::Colour yellow{0xffffff00};
} // namespace

TEST (LadderMeter, LitSegmentCountRoundsHalvesToEven)
{
    // The cases fit (level + 48) / 3, held between 0 and 16. -46.5 gives 0.5 and rounds to 0,
    // -43.5 gives 1.5 and rounds to 2. Rounding halves up would light a segment at -46.5 already.
    const std::pair<float, int> cases[] = {
        {-100.0f, 0}, {-48.0f, 0},  {-46.5f, 0}, {-43.5f, 2}, {-45.0f, 1}, {-24.0f, 8},
        {-13.5f, 12}, {-13.6f, 11}, {-1.5f, 16}, {-1.6f, 15}, {0.0f, 16},  {12.0f, 16},
    };

    for (const auto& [levelDb, expected] : cases)
        EXPECT_EQ (VornikLadderMeter::litSegmentCount (levelDb), expected) << levelDb;
}

TEST (LadderMeter, SegmentsAreNeverLessThanOnePixelHigh)
{
    // The cases fit 15 one-pixel gaps taken off the height and the rest divided by 16, rounded
    // down: (200 - 15) / 16 is 11. 31 is the smallest height that leaves a full pixel; below it
    // the result is held at 1.
    const std::pair<int, int> cases[] = {{200, 11}, {414, 24}, {31, 1}, {30, 1}, {10, 1}, {0, 1}};

    for (const auto& [meterHeight, expected] : cases)
        EXPECT_EQ (VornikLadderMeter::segmentHeight (meterHeight), expected) << meterHeight;
}

TEST (LadderMeter, ColumnStandsOnTheBottomEdge)
{
    // 200 high: 16 segments of 11 and 15 gaps make 191 rows, leaving 9 black rows on top.
    EXPECT_EQ (VornikLadderMeter::segmentBounds (0, 16, 200), juce::Rectangle<int> (0, 189, 16, 11));
    // Each step up is a segment plus its gap: 189 - 15 * 12 = 9.
    EXPECT_EQ (VornikLadderMeter::segmentBounds (15, 16, 200), juce::Rectangle<int> (0, 9, 16, 11));

    // The editor's 16 x 414: segments of 24, a column of 399 rows, 15 black rows on top.
    EXPECT_EQ (VornikLadderMeter::segmentBounds (0, 16, 414), juce::Rectangle<int> (0, 390, 16, 24));
    EXPECT_EQ (VornikLadderMeter::segmentBounds (15, 16, 414), juce::Rectangle<int> (0, 15, 16, 24));
}

TEST (LadderMeter, PaintsSegmentsInTheirZoneColours)
{
    VornikLadderMeter meter;
    EXPECT_EQ (meter.meterLevelDb, -100.0f);

    // An unlit segment is a translucent colour over black, so the expected pixel has to be blended
    // first.
    const auto unlit = blend (juce::Colours::black, Palette::textDim.withAlpha (0.15f));

    meter.meterLevelDb = 0.0f;
    auto image = displaytest::render (meter, 16, 200);

    for (int row = 0; row < 9; ++row)
        EXPECT_TRUE (coloursMatch (image.getPixelAt (8, row), juce::Colours::black)) << row;

    for (int segment = 0; segment < 16; ++segment)
    {
        const auto expected = segment <= 10 ? Palette::accent : segment <= 13 ? yellow : Palette::alert;
        // Segment 15 starts at row 9 and segment 0 at row 189. Rows top to top + 10 belong to the
        // segment, and top + 11 is the gap below it.
        const auto top = 9 + (15 - segment) * 12;
        EXPECT_TRUE (coloursMatch (image.getPixelAt (8, top), expected)) << segment;
        EXPECT_TRUE (coloursMatch (image.getPixelAt (0, top + 10), expected)) << segment;
        EXPECT_TRUE (coloursMatch (image.getPixelAt (15, top + 5), expected)) << segment;
        // The lowest segment has no gap beneath: its top + 11 is row 200, outside the image.
        if (segment > 0)
        {
            EXPECT_TRUE (coloursMatch (image.getPixelAt (8, top + 11), juce::Colours::black)) << segment;
        }
    }

    // -13.6 dB lights 11 segments, indices 0 to 10, and -13.5 dB lights 12, so this 0.1 dB step
    // must switch segment 11, the first yellow one.
    meter.meterLevelDb = -13.6f;
    image = displaytest::render (meter, 16, 200);
    EXPECT_TRUE (coloursMatch (image.getPixelAt (8, 9 + 5 * 12 + 5), Palette::accent)) << "segment 10";
    EXPECT_TRUE (coloursMatch (image.getPixelAt (8, 9 + 4 * 12 + 5), unlit)) << "segment 11";

    meter.meterLevelDb = -13.5f;
    image = displaytest::render (meter, 16, 200);
    EXPECT_TRUE (coloursMatch (image.getPixelAt (8, 9 + 4 * 12 + 5), yellow)) << "segment 11";
    EXPECT_TRUE (coloursMatch (image.getPixelAt (8, 9 + 3 * 12 + 5), unlit)) << "segment 12";
}

TEST (LadderMeter, TinyMeterStillPaints)
{
    VornikLadderMeter meter;
    meter.meterLevelDb = 0.0f;
    const auto image = displaytest::render (meter, 4, 10);

    // One-pixel segments two rows apart from the bottom; the upper ones run off the top.
    EXPECT_TRUE (coloursMatch (image.getPixelAt (1, 9), Palette::accent));
    EXPECT_TRUE (coloursMatch (image.getPixelAt (1, 8), juce::Colours::black));
    // Segment n sits on row 9 - 2n: row 1 is segment 4, and segment 5 would be on row -1.
    EXPECT_TRUE (coloursMatch (image.getPixelAt (1, 1), Palette::accent));
}

TEST (VuArc, NeedleAngleSpansAHalfCircleFromMinus36ToPlus3Db)
{
    // 39 dB map onto pi, starting at -pi / 2, and levels outside are held at the ends. For -8.7
    // dB, 27.3 / 39 is 0.7, and 0.7 pi - pi / 2 is 0.2 pi, the 0.6283185 checked below.
    const std::pair<float, float> cases[] = {
        {-100.0f, -pi / 2.0f},
        {-36.0f, -pi / 2.0f},
        {-8.7f, VornikVuArc::zoneBoundaryAngle},
        {0.0f, (36.0f / 39.0f) * pi - pi / 2.0f},
        {3.0f, pi / 2.0f},
        {40.0f, pi / 2.0f},
    };

    for (const auto& [levelDb, expected] : cases)
        EXPECT_NEAR (VornikVuArc::needleAngle (levelDb), expected, 1.0e-5f) << levelDb;

    EXPECT_NEAR (VornikVuArc::zoneBoundaryAngle, 0.6283185f, 1.0e-6f);
}

TEST (VuArc, ArcGeometryForTwoSizes)
{
    struct Case
    {
        float width, height, centreX, centreY, radius, captionY;
    };

    // The first two radii fit 0.85 * (height - 12): 0.85 * 48 = 40.8 and 0.85 * 22 = 18.7. The
    // arc's top is 6 below the edge and the caption takes the bottom 14 rows. At 10 x 8 there is
    // no room for either margin or caption, so the radius and the caption's top are held at 0.
    const Case cases[] = {
        {100.0f, 60.0f, 50.0f, 46.8f, 40.8f, 46.0f},
        {92.0f, 34.0f, 46.0f, 24.7f, 18.7f, 20.0f},
        {10.0f, 8.0f, 8.0f, 6.0f, 0.0f, 0.0f},
    };

    for (const auto& c : cases)
    {
        const auto geometry = VornikVuArc::arcGeometryFor ({0.0f, 0.0f, c.width, c.height});
        EXPECT_NEAR (geometry.centre.x, c.centreX, 1.0e-4f) << c.width;
        EXPECT_NEAR (geometry.centre.y, c.centreY, 1.0e-4f) << c.width;
        EXPECT_NEAR (geometry.radius, c.radius, 1.0e-4f) << c.width;
        EXPECT_FLOAT_EQ (geometry.captionArea.getY(), c.captionY) << c.width;
        EXPECT_FLOAT_EQ (geometry.captionArea.getBottom(), c.height) << c.width;
        EXPECT_FLOAT_EQ (geometry.captionArea.getWidth(), c.width) << c.width;
    }
}

TEST (VuArc, PaintsTheZonesAndPointsTheNeedle)
{
    VornikVuArc arc;
    EXPECT_EQ (arc.meterLevelDb, -100.0f);

    // Centre (50, 46.8), radius 40.8: points on the arc at a given angle.
    const auto onArc = [] (float angle)
    {
        // Angle 0 points straight up and positive angles turn clockwise; cos is subtracted because
        // y grows downwards. Angle 0.5 gives pixel (70, 11).
        return juce::Point<int> (juce::roundToInt (50.0f + 40.8f * std::sin (angle)),
                                 juce::roundToInt (46.8f - 40.8f * std::cos (angle)));
    };

    const auto silent = displaytest::render (arc, 100, 60);

    // These angles lie below the zone boundary of about 0.628, those of the next loop above it.
    for (const auto angle : {-1.0f, 0.0f, 0.5f})
    {
        const auto p = onArc (angle);
        EXPECT_TRUE (coloursMatch (silent.getPixelAt (p.x, p.y), Palette::accent)) << angle;
    }
    for (const auto angle : {0.8f, 1.2f})
    {
        const auto p = onArc (angle);
        EXPECT_TRUE (coloursMatch (silent.getPixelAt (p.x, p.y), Palette::alert)) << angle;
    }

    // The needle lies along row 46 towards nine o'clock at silence, towards three o'clock at +3 dB.
    EXPECT_TRUE (coloursMatch (silent.getPixelAt (30, 46), Palette::text, 12));
    // The mirrored pixel proves the needle's direction. A tolerance of 60 makes this check
    // stricter, since the colour must differ by more than that to pass.
    EXPECT_FALSE (coloursMatch (silent.getPixelAt (70, 46), Palette::text, 60));

    arc.meterLevelDb = 3.0f;
    const auto loud = displaytest::render (arc, 100, 60);
    EXPECT_TRUE (coloursMatch (loud.getPixelAt (70, 46), Palette::text, 12));
    EXPECT_FALSE (coloursMatch (loud.getPixelAt (30, 46), Palette::text, 60));
}

// Writes the meters at three levels into the test pictures, and checks that each level shows.
TEST (LevelMeters, PicturesAtThreeLevelsAreSavedAndDiffer)
{
    // Comes before the paints that use the accents; its destructor puts the shared Palette values
    // back for later tests.
    const displaytest::EditorAccents accents;

    VornikLadderMeter ladder;
    VornikVuArc arc;

    // The levels light 0, 12 and 16 segments and give three needle angles, so neighbouring
    // pictures must differ on both meters.
    const std::pair<float, const char*> levels[] = {{-100.0f, "silent"}, {-13.5f, "minus13.5dB"}, {0.0f, "0dB"}};
    std::vector<juce::Image> ladders, arcs;

    for (const auto& [levelDb, name] : levels)
    {
        const auto suffix = juce::String (name) + ".png";
        ladder.meterLevelDb = levelDb;
        arc.meterLevelDb = levelDb;
        ladders.push_back (displaytest::render (ladder, 16, 414));
        arcs.push_back (displaytest::render (arc, 92, 34));
        displaytest::savePng (ladders.back(), "ladder-16x414-" + suffix);
        displaytest::savePng (arcs.back(), "vu-92x34-" + suffix);
        displaytest::savePng (displaytest::render (arc, 200, 120), "vu-200x120-" + suffix);
    }

    const auto differ = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return true;
        return false;
    };

    for (size_t i = 1; i < ladders.size(); ++i)
    {
        EXPECT_TRUE (differ (ladders[i - 1], ladders[i])) << levels[i].second;
        EXPECT_TRUE (differ (arcs[i - 1], arcs[i])) << levels[i].second;
    }
}

// The refresh hands each meter the new level and repaints only what it changes. Painting those
// areas over the old picture must give the picture a full paint of the new level gives.
namespace
{
struct LevelChange
{
    float before, after;
};

// The pairs cover no change, full swings both ways, a single segment switching (-13.6 to -13.5),
// needle moves that leave the ladder alone (-20 to -19.6, 9 lit both times) and levels past the
// end of the scale (3 to 12).
const LevelChange levelChanges[] = {
    {-100.0f, -100.0f}, {-100.0f, 0.0f}, {0.0f, -100.0f}, {-20.0f, -19.6f}, {-13.6f, -13.5f},
    {-30.0f, -6.0f},    {-8.0f, -9.5f},  {2.0f, 3.5f},    {3.0f, 12.0f},    {-40.0f, -39.99f},
};
} // namespace

TEST (LadderMeter, RepaintingTheChangedSegmentsGivesTheNewPicture)
{
    for (const auto& [before, after] : levelChanges)
    {
        SCOPED_TRACE (juce::String (before) + " dB to " + juce::String (after) + " dB");
        VornikLadderMeter meter;
        meter.meterLevelDb = before;
        const auto oldPicture = displaytest::render (meter, 16, 414);

        // Must be asked before show: it is given the new level while the meter still holds the old
        // one, and afterwards the two are equal.
        const auto area = meter.areaChangedBy (after);
        meter.show (after);
        EXPECT_EQ (meter.meterLevelDb, after);
        const auto newPicture = displaytest::render (meter, 16, 414);

        EXPECT_TRUE (displaytest::imagesMatch (displaytest::paintOver (meter, oldPicture, area), newPicture));

        // Exactly the segments whose light changes: none when the lit count stays.
        const auto changedSegments =
            std::abs (VornikLadderMeter::litSegmentCount (after) - VornikLadderMeter::litSegmentCount (before));
        EXPECT_EQ (area.isEmpty(), changedSegments == 0);
        // At this height 25 rows are one segment of 24 and its gap. From -30 to -6 dB the lit
        // count goes from 6 to 14, so the area may be at most 200 rows high.
        EXPECT_LE (area.getHeight(), changedSegments * 25);
    }
}

TEST (VuArc, RepaintingTheNeedlesOldAndNewPlacesGivesTheNewPicture)
{
    const std::pair<int, int> sizes[] = {{92, 34}, {100, 60}, {240, 140}};

    for (const auto& [width, height] : sizes)
        for (const auto& [before, after] : levelChanges)
        {
            SCOPED_TRACE (juce::String (width) + " x " + juce::String (height) + ", " + juce::String (before) +
                          " dB to " + juce::String (after) + " dB");
            VornikVuArc arc;
            arc.meterLevelDb = before;
            const auto oldPicture = displaytest::render (arc, width, height);

            // Both places are needed: the old one to wipe the needle off, the new one to draw it.
            // Asking after render means the arc already has its size.
            juce::RectangleList<int> areas (arc.needleArea (before));
            areas.add (arc.needleArea (after));
            arc.show (after);
            EXPECT_EQ (arc.meterLevelDb, after);
            const auto newPicture = displaytest::render (arc, width, height);

            EXPECT_TRUE (displaytest::imagesMatch (displaytest::paintOver (arc, oldPicture, areas), newPicture));

            // The needle's box, not the meter: at most the half of the meter on the needle's side
            // when it points sideways, a narrow strip when it points up.
            EXPECT_LT (areas.getBounds().getWidth(), width);
        }
}

namespace
{
/** The arc drawn straight through Graphics, stroking its face's edge and its arcs on every paint. */
juce::Image paintArcDirectly (float levelDb, int width, int height)
{
    // Reference picture for the exact comparison below, so a change to the arc's colours, widths
    // or paint order has to be made here too.
    auto image = gouge::test::softwareImage (width, height);
    juce::Graphics g (image);
    const auto bounds = juce::Rectangle<float> ((float)width, (float)height);

    g.setColour (juce::Colour (0xff030304));
    g.fillRoundedRectangle (bounds, 6.0f);
    g.setColour (juce::Colours::black);
    // Pulled in by half a pixel so that the one-pixel line fills the outermost pixels instead of
    // straddling the image's edge.
    g.drawRoundedRectangle (bounds.reduced (0.5f), 6.0f, 1.0f);

    const auto geometry = VornikVuArc::arcGeometryFor (bounds);
    const auto centre = geometry.centre;
    // The track spans the half circle and comes first, then the two zones go over it. Their
    // rounded ends overlap at 0.7 pi - pi / 2, so the order decides the colour there: the alert
    // zone, painted last, wins.
    const std::tuple<float, float, juce::Colour> zones[] = {{-pi / 2.0f, pi / 2.0f, juce::Colour (0xff232635)},
                                                            {-pi / 2.0f, 0.7f * pi - pi / 2.0f, Palette::accent},
                                                            {0.7f * pi - pi / 2.0f, pi / 2.0f, Palette::alert}};
    for (const auto& [from, to, colour] : zones)
    {
        juce::Path arcPath;
        arcPath.addCentredArc (centre.x, centre.y, geometry.radius, geometry.radius, 0.0f, from, to, true);
        g.setColour (colour);
        g.strokePath (arcPath,
                      juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    const auto angle = VornikVuArc::needleAngle (levelDb);
    // At 0 dB in 100 x 60 the needle is 0.92 * 40.8 = 37.5 long at angle 1.33, which puts the tip
    // near (86.4, 37.8).
    const juce::Point<float> tip{centre.x + 0.92f * geometry.radius * std::sin (angle),
                                 centre.y - 0.92f * geometry.radius * std::cos (angle)};
    g.setColour (Palette::text);
    g.drawLine ({centre, tip}, 2.0f);
    g.fillEllipse (centre.x - 2.0f, centre.y - 2.0f, 4.0f, 4.0f);

    g.setColour (Palette::textDim);
    g.setFont (juce::Font (juce::FontOptions (11.0f)).withExtraKerningFactor (0.1f));
    g.drawText ("VU", geometry.captionArea, juce::Justification::centred, true);
    return image;
}
} // namespace

TEST (VuArc, PaintsWhatStrokingItsEdgeAndArcsOnEveryPaintWouldPaint)
{
    // The arc keeps its strokes' outlines from one paint to the next; the pixels are those of stroking anew.
    const displaytest::EditorAccents accents;
    const std::pair<int, int> sizes[] = {{92, 34}, {100, 60}, {200, 120}};

    for (const auto& [width, height] : sizes)
    {
        // One arc serves the three levels of a size, so the second and third paints can reuse kept
        // outlines. A new arc per level would test first paints alone.
        VornikVuArc arc;

        for (const auto levelDb : {-100.0f, -8.7f, 0.0f})
        {
            SCOPED_TRACE (juce::String (width) + " x " + juce::String (height) + " at " + juce::String (levelDb));
            arc.meterLevelDb = levelDb;
            // No rounding allowance: both pictures are painted in full at the same size, so reused
            // outlines must give identical pixels.
            EXPECT_TRUE (displaytest::imagesMatchExactly (displaytest::render (arc, width, height),
                                                          paintArcDirectly (levelDb, width, height)));
        }
    }
}
