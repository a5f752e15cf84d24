#include "display/GougeSpectrumDisplay.h"

#include "display/RoundedFace.h"
#include "display/SpectrumDisplayText.h"
#include "engine/dsp/DspConstants.h"
#include "style/Palette.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::Colour displayBackground{0xff0a0c10};
const juce::Colour tagPill = displayBackground.withAlpha (0.85f);

using SpectrumTags::drawPlacedText;
using SpectrumTags::layOutTag;
using SpectrumTags::layOutText;

constexpr float margin = 10.0f;
constexpr float labelStripHeight = 16.0f;
constexpr float scaleWidth = 38.0f;
constexpr float maxCutDb = gouge::fullCutDb;
constexpr float levelFloorDb = gouge::levelFloorDb;
constexpr size_t numLevelMarks = 6; // 0 to -60 dBFS in steps of 12, the first of the dim labels

/** Fills a rectangle only when it has an area; sizes can fall to zero or below in a tiny component. */
void fillIfNotEmpty (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (! area.isEmpty())
        g.fillRect (area);
}

/** A one-pixel grid line across the plot at the integer row of y. */
void drawGridLine (juce::Graphics& g, const juce::Rectangle<float>& plot, float y)
{
    g.drawHorizontalLine (static_cast<int> (y), plot.getX(), plot.getRight());
}

juce::String noSidechainMessage()
{
    // Written as UTF-8 bytes so that the accent survives any source-file encoding.
    return juce::String::fromUTF8 ("SIN SIDECHAIN\nrute\xc3\xa1 una pista al sidechain de Gouge en tu DAW");
}

/** Horizontal position of a frequency: 25 Hz on the centre of band 0, 18 kHz on the centre of band 31. */
float frequencyLabelX (const GougeSpectrumDisplay::PlotGeometry& geometry, float hz)
{
    const auto position = (std::log10 (hz) - std::log10 (25.0f)) / (std::log10 (18000.0f) - std::log10 (25.0f));
    return geometry.plot.getX() + geometry.bandWidth * 0.5f +
           position * (geometry.plot.getWidth() - geometry.bandWidth);
}

/** The rectangle of a band's sidechain level bar, rising from the bottom of the plot. */
juce::Rectangle<float> levelBar (const GougeSpectrumDisplay::PlotGeometry& geometry, float x, float barWidth,
                                 float levelDb)
{
    // Built from its edges, so its bottom is the plot's bottom exactly whatever the level: only its top moves.
    const auto levelFraction = juce::jlimit (0.0f, 1.0f, (levelDb - levelFloorDb) / -levelFloorDb);
    const auto bottom = geometry.plot.getBottom();
    return juce::Rectangle<float>::leftTopRightBottom (x, bottom - levelFraction * geometry.half, x + barWidth, bottom);
}

/** The rectangle of a band's cut bar, hanging from the top of the plot. */
juce::Rectangle<float> cutBar (const GougeSpectrumDisplay::PlotGeometry& geometry, float x, float barWidth, float cutDb)
{
    const auto cutFraction = juce::jlimit (0.0f, 1.0f, cutDb / maxCutDb);
    return {x, geometry.plot.getY(), barWidth, cutFraction * geometry.half};
}

/** The whole pixel rows, with one to spare on each side, that an edge moving from a to b can touch. */
juce::Rectangle<int> rowsBetween (float left, float right, float a, float b)
{
    return juce::Rectangle<float>::leftTopRightBottom (left, std::min (a, b), right, std::max (a, b))
        .getSmallestIntegerContainer()
        .expanded (1);
}

/** Gathers the strips of neighbouring bars into fewer rectangles. Each rectangle repainted has a
    fixed cost (the window clears it, clips to it and copies it to the screen on its own), so two
    strips become one when their joint rectangle adds few pixels; far apart they stay two. Text costs
    far more to draw than its pixels suggest (each glyph is looked up and masked on its own), so
    neither do two strips join when their joint rectangle would reach a label neither reaches. */
class StripGatherer
{
public:
    StripGatherer (juce::RectangleList<int>& destination, std::initializer_list<juce::Rectangle<int>> labelAreas)
        : areas (destination)
        , labels (labelAreas)
    {
    }
    ~StripGatherer() { flush(); }

    void add (juce::Rectangle<int> strip)
    {
        if (pending.isEmpty())
        {
            pending = strip;
            return;
        }

        const auto joined = pending.getUnion (strip);
        if (areaOf (joined) <= areaOf (pending) + areaOf (strip) + pixelsWorthARectangle &&
            ! reachesAnotherLabel (joined, strip))
        {
            pending = joined;
            return;
        }

        flush();
        pending = strip;
    }

    /** Adds the pixels whose coverage differs between two fills of the same column: the rows its
        top edge and its bottom edge sweep, or all of it when it appears or disappears. */
    void addChangedRows (juce::Rectangle<float> before, juce::Rectangle<float> after)
    {
        if (before == after || (before.isEmpty() && after.isEmpty()))
            return;

        if (before.isEmpty() || after.isEmpty())
        {
            add ((before.isEmpty() ? after : before).getSmallestIntegerContainer().expanded (1));
            return;
        }

        if (! juce::exactlyEqual (before.getY(), after.getY()))
            add (rowsBetween (after.getX(), after.getRight(), before.getY(), after.getY()));

        if (! juce::exactlyEqual (before.getBottom(), after.getBottom()))
            add (rowsBetween (after.getX(), after.getRight(), before.getBottom(), after.getBottom()));
    }

private:
    static constexpr int pixelsWorthARectangle = 1500;

    static int areaOf (juce::Rectangle<int> r) { return r.getWidth() * r.getHeight(); }

    bool reachesAnotherLabel (juce::Rectangle<int> joined, juce::Rectangle<int> strip) const
    {
        return std::any_of (labels.begin(), labels.end(),
                            [&] (const auto& label) {
                                return joined.intersects (label) && ! pending.intersects (label) &&
                                       ! strip.intersects (label);
                            });
    }

    void flush()
    {
        if (! pending.isEmpty())
            areas.add (pending);

        pending = {};
    }

    juce::RectangleList<int>& areas;
    std::vector<juce::Rectangle<int>> labels;
    juce::Rectangle<int> pending;
};

/** The box the "RECORTE dB" tag is anchored in, at the top left of the plot. */
juce::Rectangle<float> cutTagBox (const GougeSpectrumDisplay::PlotGeometry& geometry)
{
    return {geometry.plot.getX() + 6.0f, 13.0f, 120.0f, 15.0f};
}

/** The box the "SIDECHAIN dBFS" tag is anchored in, at the bottom left of the plot. */
juce::Rectangle<float> sidechainTagBox (const GougeSpectrumDisplay::PlotGeometry& geometry)
{
    return {geometry.plot.getX() + 6.0f, geometry.plot.getBottom() - 19.0f, 160.0f, 15.0f};
}

int bandAtPosition (const GougeSpectrumDisplay::PlotGeometry& geometry, juce::Point<float> position)
{
    const auto& plot = geometry.plot;
    const bool inside = position.x >= plot.getX() && position.y >= plot.getY() && position.x < plot.getRight() &&
                        position.y < plot.getBottom();

    if (! inside)
        return -1;

    const auto band = static_cast<int> ((position.x - plot.getX()) / geometry.bandWidth);
    return juce::jlimit (0, gouge::numBands - 1, band);
}
} // namespace

GougeSpectrumDisplay::GougeSpectrumDisplay()
{
    setWantsKeyboardFocus (true);
    // Only the keyboard brings focus here: a click leaves the host's keys with the host.
    setMouseClickGrabsKeyboardFocus (false);
}

GougeSpectrumDisplay::~GougeSpectrumDisplay() = default;

GougeSpectrumDisplay::PlotGeometry GougeSpectrumDisplay::plotGeometryFor (float width, float height) noexcept
{
    const auto innerWidth = juce::jmax (width - 2.0f * margin, 0.0f);
    const auto innerHeight = juce::jmax (height - 2.0f * margin, 0.0f);
    const auto plotHeight = innerHeight - juce::jmin (innerHeight, labelStripHeight);
    const auto leftScale = juce::jmin (innerWidth, scaleWidth);
    const auto afterLeft = innerWidth - leftScale;
    const auto plotWidth = afterLeft - juce::jmin (afterLeft, scaleWidth);

    PlotGeometry geometry;
    geometry.plot = {margin + leftScale, margin, plotWidth, plotHeight};
    geometry.half = plotHeight * 0.5f;
    geometry.bandWidth = plotWidth * 0.03125f;
    return geometry;
}

bool GougeSpectrumDisplay::isBandInRange (int band, float lowHz, float highHz) noexcept
{
    const auto centreHz = gouge::bandCentreHz (band);
    return lowHz <= centreHz && centreHz <= highHz;
}

void GougeSpectrumDisplay::showBand (int band)
{
    if (band != hoverBand)
    {
        hoverBand = band;
        repaint();
    }
}

void GougeSpectrumDisplay::mouseMove (const juce::MouseEvent& event)
{
    const auto geometry = plotGeometryFor (static_cast<float> (getWidth()), static_cast<float> (getHeight()));
    bandChosenByKeyboard = false;
    showBand (bandAtPosition (geometry, event.position));
}

void GougeSpectrumDisplay::mouseExit (const juce::MouseEvent&) { showBand (-1); }

bool GougeSpectrumDisplay::keyPressed (const juce::KeyPress& key)
{
    const bool right = key == juce::KeyPress (juce::KeyPress::rightKey);

    if (! right && key != juce::KeyPress (juce::KeyPress::leftKey))
        return false;

    // The first press enters at the end it points away from; the cursor then stops at either end.
    bandChosenByKeyboard = true;

    if (hoverBand < 0)
        showBand (right ? 0 : gouge::numBands - 1);
    else
        showBand (juce::jlimit (0, gouge::numBands - 1, hoverBand + (right ? 1 : -1)));

    return true;
}

void GougeSpectrumDisplay::focusLost (FocusChangeType)
{
    // The pointer's band stays while the pointer is over it; the keyboard's goes with the focus.
    if (bandChosenByKeyboard)
        showBand (-1);
}

juce::String GougeSpectrumDisplay::getSpokenSummary() const
{
    return SpectrumDisplayText::spokenSummary (bandCutDb, bandLevelDb, sidechainActive, hoverBand);
}

namespace
{
class SpectrumAccessibility final : public juce::AccessibilityHandler
{
public:
    explicit SpectrumAccessibility (GougeSpectrumDisplay& displayToRead)
        : AccessibilityHandler (displayToRead, juce::AccessibilityRole::staticText)
        , display (displayToRead)
    {
    }

    // Made when asked, from the values last written: nothing is announced as they change.
    juce::String getTitle() const override { return display.getSpokenSummary(); }
    juce::String getHelp() const override { return display.getTooltip(); }

private:
    GougeSpectrumDisplay& display;
};
} // namespace

std::unique_ptr<juce::AccessibilityHandler> GougeSpectrumDisplay::createAccessibilityHandler()
{
    return std::make_unique<SpectrumAccessibility> (*this);
}

const GougeSpectrumDisplay::StaticLabels& GougeSpectrumDisplay::staticLabelsForCurrentSize()
{
    if (staticLabels.width == getWidth() && staticLabels.height == getHeight() && staticLabels.font == labelFont)
        return staticLabels;

    const auto geometry = plotGeometryFor (static_cast<float> (getWidth()), static_cast<float> (getHeight()));
    const auto& plot = geometry.plot;
    const auto bottom = plot.getBottom();

    staticLabels.width = getWidth();
    staticLabels.height = getHeight();
    staticLabels.font = labelFont;
    staticLabels.cutScale.clear();
    staticLabels.dimLabels.clear();

    for (int cutMarkDb = 0; cutMarkDb <= 24; cutMarkDb += 6)
    {
        const auto y = plot.getY() + (static_cast<float> (cutMarkDb) / maxCutDb) * geometry.half;
        auto& label = staticLabels.cutScale.emplace_back();
        layOutText (label, labelFont, cutMarkDb == 0 ? juce::String ("0") : "-" + juce::String (cutMarkDb),
                    {plot.getX() - 38.0f, y - 7.0f, 33.0f, 14.0f}, juce::Justification::centredRight);
    }

    for (int levelMarkDb = 0; levelMarkDb >= -60; levelMarkDb -= 12)
    {
        const auto y = bottom - ((static_cast<float> (levelMarkDb) + 60.0f) / 60.0f) * geometry.half;
        auto& label = staticLabels.dimLabels.emplace_back();
        layOutText (label, labelFont, juce::String (levelMarkDb), {plot.getRight() + 5.0f, y - 7.0f, 33.0f, 14.0f},
                    juce::Justification::centredLeft);
    }

    for (const int hz : {50, 100, 200, 500, 1000, 2000, 5000, 10000})
    {
        const auto x = frequencyLabelX (geometry, static_cast<float> (hz));
        auto& label = staticLabels.dimLabels.emplace_back();
        layOutText (label, labelFont,
                    SpectrumDisplayText::formatFrequency (static_cast<float> (hz),
                                                          SpectrumDisplayText::FrequencyForm::scaleMark),
                    {x - 20.0f, bottom + 1.0f, 40.0f, 14.0f}, juce::Justification::centred);
    }

    layOutTag (staticLabels.cutTag, labelFont, "RECORTE dB", cutTagBox (geometry), false);
    layOutTag (staticLabels.sidechainTag, labelFont, "SIDECHAIN dBFS", sidechainTagBox (geometry), false);
    return staticLabels;
}

juce::Font GougeSpectrumDisplay::headlineFont() const { return labelFont.withHeight (labelFont.getHeight() + 1.0f); }

juce::Rectangle<float> GougeSpectrumDisplay::headlineBox (const PlotGeometry& geometry) noexcept
{
    return {geometry.plot.getRight() - 6.0f - 400.0f, 13.0f, 400.0f, 15.0f};
}

juce::Rectangle<int> GougeSpectrumDisplay::headlineRow (const PlotGeometry& geometry) noexcept
{
    // The headline's pill is anchored to the right of its box and grows leftwards with its text, so
    // the whole row up to the box's right edge holds any pill it has had.
    const auto box = headlineBox (geometry);
    return juce::Rectangle<float>::leftTopRightBottom (0.0f, box.getY(), box.getRight(), box.getBottom())
        .getSmallestIntegerContainer();
}

juce::String GougeSpectrumDisplay::headlineText (const float (&cutDb)[gouge::numBands],
                                                 const float (&levelDb)[gouge::numBands]) const
{
    if (hoverBand >= 0)
        return SpectrumDisplayText::hoverReadout (hoverBand, cutDb[hoverBand], levelDb[hoverBand]);

    return SpectrumDisplayText::largestCutHeadline (cutDb);
}

juce::RectangleList<int> GougeSpectrumDisplay::areasChangedSincePainted() const
{
    juce::RectangleList<int> areas;
    const auto bounds = getLocalBounds();

    bool shadingChanges = painted.sidechainActive != sidechainActive;
    for (int band = 0; band < gouge::numBands && ! shadingChanges; ++band)
        shadingChanges =
            isBandInRange (band, painted.lowFreqHz, painted.highFreqHz) != isBandInRange (band, lowFreqHz, highFreqHz);

    if (shadingChanges)
    {
        areas.add (bounds);
        return areas;
    }

    const auto geometry = plotGeometryFor (static_cast<float> (getWidth()), static_cast<float> (getHeight()));
    const auto barWidth = geometry.bandWidth - 2.0f;

    {
        // The labels the bars run under: the two corner tags and the headline's row.
        StripGatherer levelStrips (areas, {sidechainTagBox (geometry).getSmallestIntegerContainer()});
        StripGatherer cutStrips (areas, {cutTagBox (geometry).getSmallestIntegerContainer(), headlineRow (geometry)});

        for (size_t band = 0; band < static_cast<size_t> (gouge::numBands); ++band)
        {
            const auto x = geometry.plot.getX() + static_cast<float> (band) * geometry.bandWidth + 1.0f;
            levelStrips.addChangedRows (levelBar (geometry, x, barWidth, painted.bandLevelDb[band]),
                                        levelBar (geometry, x, barWidth, bandLevelDb[band]));
            cutStrips.addChangedRows (cutBar (geometry, x, barWidth, painted.bandCutDb[band]),
                                      cutBar (geometry, x, barWidth, bandCutDb[band]));
        }
    }

    // A new headline changes the pixels of its old pill and its new one, nothing else in their row. (Narrowing
    // that to the glyphs that differ saved about 1 % of the editor's cost: too little to keep.)
    const auto shownHeadline = headlineText (painted.bandCutDb, painted.bandLevelDb);
    const auto nextHeadline = headlineText (bandCutDb, bandLevelDb);

    if (shownHeadline != nextHeadline)
    {
        const auto font = headlineFont();
        const auto box = headlineBox (geometry);
        // The next lookup leaves the shown layout in place: it was used last, so it is not the one to go.
        const auto& shownTag = headlines.tagFor (shownHeadline, font, box);
        areas.add (SpectrumTags::tagBounds (shownTag)
                       .getUnion (SpectrumTags::tagBounds (headlines.tagFor (nextHeadline, font, box)))
                       .expanded (1));
    }

    areas.clipTo (bounds);
    return areas;
}

void GougeSpectrumDisplay::repaintChanges()
{
    for (const auto& area : areasChangedSincePainted())
        repaint (area);
}

void GougeSpectrumDisplay::fillBackground (juce::Graphics& g) const
{
    g.setColour (displayBackground);
    fillRoundedFace (g, getLocalBounds(), 6.0f);
}

void GougeSpectrumDisplay::paint (juce::Graphics& g)
{
    const auto geometry = plotGeometryFor (static_cast<float> (getWidth()), static_cast<float> (getHeight()));
    const auto& plot = geometry.plot;
    const auto half = geometry.half;
    const auto top = plot.getY();
    const auto bottom = plot.getBottom();
    const auto& labels = staticLabelsForCurrentSize();

    fillBackground (g);

    for (int cutMarkDb = 0; cutMarkDb <= 24; cutMarkDb += 6)
    {
        const auto y = top + (static_cast<float> (cutMarkDb) / maxCutDb) * half;
        g.setColour (Palette::textDim.withAlpha (0.15f));
        drawGridLine (g, plot, y);

        g.setColour (Palette::accent.withAlpha (0.9f));
        drawPlacedText (g, labels.cutScale[static_cast<size_t> (cutMarkDb / 6)]);
    }

    for (int levelMarkDb = 0; levelMarkDb >= -60; levelMarkDb -= 12)
    {
        const auto y = bottom - ((static_cast<float> (levelMarkDb) + 60.0f) / 60.0f) * half;

        // The centre line and the bottom edge carry the 0 and -60 marks; no grid line of their own.
        if (levelMarkDb != 0 && levelMarkDb != -60)
        {
            g.setColour (Palette::textDim.withAlpha (0.15f));
            drawGridLine (g, plot, y);
        }

        g.setColour (Palette::textDim);
        drawPlacedText (g, labels.dimLabels[static_cast<size_t> (-levelMarkDb / 12)]);
    }

    for (int band = 0; band < gouge::numBands; ++band)
    {
        const auto x = plot.getX() + static_cast<float> (band) * geometry.bandWidth + 1.0f;
        const auto barWidth = geometry.bandWidth - 2.0f;
        const juce::Rectangle<float> column{x, top, barWidth, plot.getHeight()};

        if (! g.clipRegionIntersects (column.getSmallestIntegerContainer()))
            continue;

        if (! isBandInRange (band, lowFreqHz, highFreqHz))
        {
            g.setColour (juce::Colours::black.withAlpha (0.35f));
            fillIfNotEmpty (g, column);
        }

        g.setColour (Palette::textDim.withAlpha (0.75f));
        fillIfNotEmpty (g, levelBar (geometry, x, barWidth, bandLevelDb[band]));

        g.setColour (Palette::accent.withAlpha (0.85f));
        fillIfNotEmpty (g, cutBar (geometry, x, barWidth, bandCutDb[band]));

        if (band == hoverBand && ! column.isEmpty())
        {
            g.setColour (juce::Colours::white.withAlpha (0.1f));
            g.fillRect (column);
            g.setColour (juce::Colours::white.withAlpha (0.55f));
            g.drawRect (column, 1.0f);
        }
    }

    g.setColour (Palette::textDim.withAlpha (0.5f));
    drawGridLine (g, plot, geometry.centreY());

    g.setColour (Palette::textDim);

    for (size_t label = numLevelMarks; label < labels.dimLabels.size(); ++label)
        drawPlacedText (g, labels.dimLabels[label]);

    SpectrumTags::drawTag (g, labels.cutTag, tagPill, Palette::accent);
    SpectrumTags::drawTag (g, labels.sidechainTag, tagPill, Palette::textDim);

    if (g.clipRegionIntersects (headlineRow (geometry)))
        SpectrumTags::drawTag (
            g, headlines.tagFor (headlineText (bandCutDb, bandLevelDb), headlineFont(), headlineBox (geometry)),
            tagPill, hoverBand >= 0 ? Palette::text : Palette::accent);

    if (! sidechainActive)
    {
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        fillIfNotEmpty (g, plot);

        const juce::Rectangle<int> messageArea{juce::roundToInt (plot.getX()), juce::roundToInt (plot.getY()),
                                               juce::roundToInt (plot.getWidth()), juce::roundToInt (plot.getHeight())};
        g.setColour (Palette::text);
        g.setFont (labelFont.withHeight (16.0f));
        g.drawFittedText (noSidechainMessage(), messageArea.reduced (20), juce::Justification::centred, 3);
    }

    // Every area the owner asked to repaint is painted from the fields as they are now: from here on
    // the window shows them.
    std::copy (std::begin (bandLevelDb), std::end (bandLevelDb), std::begin (painted.bandLevelDb));
    std::copy (std::begin (bandCutDb), std::end (bandCutDb), std::begin (painted.bandCutDb));
    painted.lowFreqHz = lowFreqHz;
    painted.highFreqHz = highFreqHz;
    painted.sidechainActive = sidechainActive;
}
