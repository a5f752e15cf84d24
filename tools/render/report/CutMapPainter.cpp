/*
 * Draws the cut map as one fixed-size picture from columns gathered during the render. Static
 * rectangles place the map, and the colour scale and sidechain strip are derived from it, so they
 * move together. makeColumns() supplies columns of exactly the map's width, which are filled block
 * by block before paint() reads them. Cells and scale share colourForCut(), so a colour in the map
 * can be read off against the scale.
 */
#include "report/CutMapPainter.h"

#include "base/NumberText.h"

#include "display/SpectrumDisplayText.h"
#include "engine/dsp/DspConstants.h"
#include "style/Palette.h"
#include "style/VornikLookAndFeel.h"

#include <cmath>
#include <iterator>

namespace gouge::render
{
namespace
{
constexpr int leftMargin = 78;
constexpr int topMargin = 64;
constexpr int rowHeight = 15;
constexpr int mapWidth = 1160;
constexpr int timeAxisHeight = 30;
constexpr int sidechainHeight = 110;
constexpr float sidechainFloorDb = gouge::levelFloorDb;
const juce::Colour sidechainColour{0xff7fa8ff};

// Dark for no cut, through blue and cyan, to a warm white for the deepest cut.
const juce::Colour cutRamp[] = {juce::Colour (0xff0d0f18), juce::Colour (0xff1f3d8f), juce::Colour (0xff3d7bff),
                                juce::Colour (0xffa6f0ff), juce::Colour (0xfffff4c2)};

juce::String formatTime (double seconds, double step)
{
    // One axis can change style on the way: with 20 s steps, "100 s" is followed by "2:00".
    // Rounding comes before the split into minutes, so 179.6 gives "3:00" and not "2:60".
    if (step >= 60.0 || seconds >= 120.0)
    {
        const int whole = juce::roundToInt (seconds);
        return juce::String (whole / 60) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
    }

    return formatNumber (seconds, step < 1.0 ? 1 : 0) + " s";
}

/** A tick step from 1, 2, 5 times a power of ten giving at most maxTicks ticks over span. */
double niceStep (double span, int maxTicks)
{
    // The span must be above zero for the logarithm. A span of 200 with 12 ticks gives 16.7, so
    // the magnitude is 10; 10 is too small and 20 is returned.
    const double raw = span / maxTicks;
    const double magnitude = std::pow (10.0, std::floor (std::log10 (raw)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * magnitude >= raw)
            return factor * magnitude;

    // Reached only if rounding in log10 and pow leaves ten times the magnitude just short of raw.
    return 10.0 * magnitude;
}
} // namespace

// The columns are kept by reference and must outlive the painter. The scale's top is held to at
// least 0.1 dB because colours, scale ticks and their step all divide by it or take its logarithm.
CutMapPainter::CutMapPainter (const CutColumns& columnsToPaint, float scaleTop, juce::String pictureTitle)
    : columns (columnsToPaint)
    , scaleTopDb (juce::jmax (scaleTop, 0.1f))
    , title (std::move (pictureTitle))
    , labelTypeface (VornikLookAndFeel::makeTypeface (VornikLookAndFeel::embeddedFonts().regular))
{
}

juce::Font CutMapPainter::labelFont (float height) const { return VornikLookAndFeel::makeFont (labelTypeface, height); }

// With 32 bands the map is 480 pixels high and ends at y 544; the strip below runs from 574 to 684
// and its caption to 704, inside the 720 of the image. Larger margins or rows need a larger
// imageHeight.
juce::Rectangle<int> CutMapPainter::mapArea() { return {leftMargin, topMargin, mapWidth, rowHeight * gouge::numBands}; }

juce::Rectangle<int> CutMapPainter::scaleArea()
{
    const auto map = mapArea();
    return {map.getRight() + 40, map.getY(), 22, map.getHeight()};
}

juce::Rectangle<int> CutMapPainter::sidechainArea()
{
    const auto map = mapArea();
    return {map.getX(), map.getBottom() + timeAxisHeight, map.getWidth(), sidechainHeight};
}

juce::Colour CutMapPainter::colourForCut (float cutDb) const
{
    // On a 24 dB scale a cut of 9 dB lands at 1.5, halfway between the second and third colours.
    // At the full 24 dB the position is 4; capping lower at 3 keeps lower + 1 inside the ramp and
    // still gives the last colour.
    const float position = juce::jlimit (0.0f, 1.0f, cutDb / scaleTopDb) * (float)(std::size (cutRamp) - 1);
    const auto lower = juce::jmin ((size_t)position, std::size (cutRamp) - 2);
    return cutRamp[lower].interpolatedWith (cutRamp[lower + 1], position - (float)lower);
}

CutColumns CutMapPainter::makeColumns (std::int64_t numFrames, double frameSeconds)
{
    // The painter reads one column per pixel and getColumn() checks no range, so the width has to
    // be mapWidth.
    return CutColumns (numFrames, frameSeconds, mapWidth);
}

juce::Image CutMapPainter::paint() const
{
    // JUCE's software renderer, not the system's (Direct2D on Windows): the same pixels on every system.
    juce::Image image (juce::Image::ARGB, imageWidth, imageHeight, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (Palette::background);

    // The order matters where parts overlap: the band lines are drawn over the cells, which would
    // otherwise cover them.
    paintTitle (g);
    paintCells (g);
    paintBandLabels (g);
    paintTimeAxis (g);
    paintScale (g);
    paintSidechain (g);
    return image;
}

void CutMapPainter::paintTitle (juce::Graphics& g) const
{
    g.setColour (Palette::text);
    g.setFont (labelFont (19.0f));
    g.drawText (title, leftMargin, 10, imageWidth - leftMargin - 20, 24, juce::Justification::centredLeft);

    g.setColour (Palette::textDim);
    g.setFont (labelFont (13.0f));
    g.drawText ("Cut per band over time (colour, dB); the sidechain's peak level beneath.", leftMargin, 36,
                imageWidth - leftMargin - 20, 18, juce::Justification::centredLeft);
}

void CutMapPainter::paintCells (juce::Graphics& g) const
{
    const auto map = mapArea();
    // A render without blocks still shows a map, all in the colour of no cut.
    g.setColour (cutRamp[0]);
    g.fillRect (map);

    if (columns.isEmpty())
        return;

    jassert (columns.getNumColumns() == map.getWidth());
    for (int x = 0; x < map.getWidth(); ++x)
    {
        for (int band = 0; band < gouge::numBands; ++band)
        {
            // The deepest cut in the column, so a short kick stays visible on a long song.
            g.setColour (colourForCut (columns.getColumn (x).cutDb[(size_t)band]));
            // Band 0 is the bottom row, so frequency rises up the picture; paintBandLabels()
            // counts its rows the same way.
            g.fillRect (map.getX() + x, map.getBottom() - (band + 1) * rowHeight, 1, rowHeight);
        }
    }
}

void CutMapPainter::paintBandLabels (juce::Graphics& g) const
{
    const auto map = mapArea();
    g.setFont (labelFont (11.5f));

    for (int band = 0; band < gouge::numBands; ++band)
    {
        const int rowTop = map.getBottom() - (band + 1) * rowHeight;
        g.setColour (Palette::textDim);
        g.drawText (SpectrumDisplayText::formatFrequency (gouge::bandCentreHz (band)), 0, rowTop, leftMargin - 8,
                    rowHeight, juce::Justification::centredRight);
        g.setColour (Palette::track.withAlpha (0.6f));
        g.drawHorizontalLine (rowTop, (float)map.getX(), (float)map.getRight());
    }

    g.setColour (Palette::textDim);
    g.drawRect (map.expanded (1));
}

void CutMapPainter::paintTimeAxis (juce::Graphics& g) const
{
    const auto map = mapArea();
    const double duration = columns.durationSeconds();
    if (duration <= 0.0)
        return;

    const double step = niceStep (duration, 12);
    g.setFont (labelFont (12.0f));

    // The step is added up repeatedly, so rounding can carry the last tick a hair past the
    // duration; the small allowance keeps it.
    for (double seconds = 0.0; seconds <= duration + 1.0e-9; seconds += step)
    {
        const int x = map.getX() + juce::roundToInt (seconds / duration * map.getWidth());
        g.setColour (Palette::textDim);
        g.drawVerticalLine (x, (float)map.getBottom() + 1.0f, (float)map.getBottom() + 6.0f);
        g.drawText (formatTime (seconds, step), x - 40, map.getBottom() + 7, 80, 16, juce::Justification::centred);
    }
}

void CutMapPainter::paintScale (juce::Graphics& g) const
{
    const auto scale = scaleArea();

    for (int y = 0; y < scale.getHeight(); ++y)
    {
        // The top row is the full scale and the bottom row 0 dB. Dividing by height - 1 makes both
        // ends exact, and the ticks below use the same mapping, so each sits beside its own
        // colour.
        const float cut = scaleTopDb * (1.0f - (float)y / (float)(scale.getHeight() - 1));
        g.setColour (colourForCut (cut));
        g.fillRect (scale.getX(), scale.getY() + y, scale.getWidth(), 1);
    }

    g.setColour (Palette::textDim);
    g.drawRect (scale.expanded (1));
    g.setFont (labelFont (12.0f));
    g.drawText ("cut (dB)", scale.getX() - 30, scale.getY() - 22, scale.getWidth() + 60, 16,
                juce::Justification::centred);

    const double step = niceStep (scaleTopDb, 8);
    for (double cut = 0.0; cut <= scaleTopDb + 1.0e-6; cut += step)
    {
        const int y = scale.getBottom() - 1 - juce::roundToInt (cut / scaleTopDb * (scale.getHeight() - 1));
        g.drawHorizontalLine (y, (float)scale.getRight() + 1.0f, (float)scale.getRight() + 6.0f);
        g.drawText (formatNumber (cut, step < 1.0 ? 1 : 0), scale.getRight() + 8, y - 8, 40, 16,
                    juce::Justification::centredLeft);
    }
}

void CutMapPainter::paintSidechain (juce::Graphics& g) const
{
    const auto strip = sidechainArea();
    g.setColour (Palette::panel);
    g.fillRect (strip);

    const auto levelToY = [&strip] (float db)
    {
        // The floor, which must be negative, maps to the strip's bottom and 0 dB to its top;
        // levels outside are held at the edges. A level at half the floor's dB value fills 55 of
        // the 110 pixels.
        const float share = juce::jlimit (0.0f, 1.0f, (db - sidechainFloorDb) / -sidechainFloorDb);
        return (float)strip.getBottom() - share * (float)strip.getHeight();
    };

    if (! columns.isEmpty())
    {
        g.setColour (sidechainColour);
        for (int x = 0; x < strip.getWidth(); ++x)
            g.drawVerticalLine (strip.getX() + x, levelToY (columns.getColumn (x).sidechainPeakDb),
                                (float)strip.getBottom());
    }

    g.setFont (labelFont (11.5f));
    // Drawn after the bars, so the level lines stay visible across loud passages.
    for (const float db : {0.0f, -20.0f, -40.0f, -60.0f})
    {
        const auto y = juce::roundToInt (levelToY (db));
        g.setColour (Palette::track.brighter (0.4f));
        g.drawHorizontalLine (y, (float)strip.getX(), (float)strip.getRight());
        g.setColour (Palette::textDim);
        g.drawText (juce::String (juce::roundToInt (db)) + " dB", 0, y - 8, leftMargin - 8, 16,
                    juce::Justification::centredRight);
    }

    g.setColour (Palette::textDim);
    g.drawRect (strip.expanded (1));
    g.drawText ("sidechain peak level", strip.getX(), strip.getBottom() + 4, strip.getWidth(), 16,
                juce::Justification::centredLeft);
}
} // namespace gouge::render
