#include "editor/VornikGougeEditor.h"

#include "editor/FixedFocusOrder.h"
#include "editor/TipTexts.h"
#include "engine/ParameterIds.h"
#include "engine/ParameterTable.h"
#include "engine/VornikGougeProcessor.h"
#include "style/Palette.h"

#include <algorithm>

namespace
{
constexpr int refreshIntervalMs = 33;
constexpr int initialWidth = 1000;
constexpr int initialHeight = 560;
constexpr int footerHeight = 22;

const juce::Colour faceTop{0xff1c1f2b};
const juce::Colour faceBottom{0xff14161f};
const juce::Colour faceOutline{0xff2a2e3d};
const juce::Colour railFill{0xff0a0b10};
const juce::Colour railRib{0xff1c1f2b};
const juce::Colour screwLight{0xff6a7186};
const juce::Colour screwMid{0xff363b4a};
const juce::Colour screwDark{0xff0e0f14};

const char* const helpText = "Mandale la pista que molesta (ej. el bombo) al sidechain de Gouge y ponelo en la pista "
                             "que tiene que dejar lugar (ej. el bajo). SC GAIN sube o baja cuanto 'escucha' del "
                             "sidechain.";

juce::String tipText (const char* utf8) { return juce::String::fromUTF8 (utf8); }

juce::RangedAudioParameter& parameterOf (VornikGougeProcessor& processor, const char* parameterId)
{
    auto* parameter = processor.parameters.getParameter (parameterId);
    jassert (parameter != nullptr);
    return *parameter;
}

void paintFace (juce::Graphics& g, juce::Rectangle<float> r, float radius)
{
    juce::ColourGradient body (faceTop, r.getX(), r.getY(), faceBottom, r.getX(), r.getBottom(), false);
    body.addColour (0.6, faceBottom);
    g.setGradientFill (body);
    g.fillRoundedRectangle (r, radius);

    juce::ColourGradient sheen (juce::Colours::transparentWhite, r.getX(), r.getY(), juce::Colours::transparentWhite,
                                r.getRight(), r.getBottom(), false);
    sheen.addColour (0.42, juce::Colours::transparentWhite);
    sheen.addColour (0.5, juce::Colours::white.withAlpha (0.05f));
    sheen.addColour (0.58, juce::Colours::transparentWhite);
    g.setGradientFill (sheen);
    g.fillRoundedRectangle (r, radius);

    g.setColour (faceOutline);
    g.drawRoundedRectangle (
        {r.getX() + 0.5f, r.getY() + 0.5f, std::max (0.0f, r.getWidth() - 1.0f), std::max (0.0f, r.getHeight() - 1.0f)},
        radius, 1.0f);

    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.drawLine (r.getX() + radius, r.getY() + 1.0f, r.getRight() - radius, r.getY() + 1.0f, 1.0f);
}

void paintSideRails (juce::Graphics& g, juce::Rectangle<float> r)
{
    const juce::Rectangle<float> rails[] = {{r.getX() - 8.0f, r.getY() + 10.0f, 16.0f, r.getHeight() - 20.0f},
                                            {r.getRight() - 8.0f, r.getY() + 10.0f, 16.0f, r.getHeight() - 20.0f}};

    for (const auto& rail : rails)
    {
        g.setColour (railFill);
        g.fillRoundedRectangle (rail, 5.0f);

        g.setColour (railRib);
        for (auto v = rail.getY() + 3.0f; v < rail.getBottom(); v += 6.0f)
            g.fillRect (rail.getX() + 1.0f, v, rail.getWidth() - 2.0f, 3.0f);

        g.setColour (juce::Colours::black);
        g.drawRoundedRectangle (rail, 5.0f, 1.0f);
    }
}

void paintScrews (juce::Graphics& g, juce::Rectangle<float> r, float inset)
{
    constexpr float size = 13.0f;
    const juce::Point<float> corners[] = {{r.getX() + inset, r.getY() + inset},
                                          {r.getRight() - inset - size, r.getY() + inset},
                                          {r.getX() + inset, r.getBottom() - inset - size},
                                          {r.getRight() - inset - size, r.getBottom() - inset - size}};

    for (const auto& corner : corners)
    {
        const juce::Rectangle<float> head{corner.x, corner.y, size, size};
        juce::ColourGradient shading (screwLight, corner.x + 4.16f, corner.y + 3.64f, screwDark, corner.x + size,
                                      corner.y + size, true);
        shading.addColour (0.55, screwMid);
        g.setGradientFill (shading);
        g.fillEllipse (head);

        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.drawEllipse (head, 1.0f);

        const auto centre = head.getCentre();
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.drawLine (centre.x - 4.16f, centre.y - 4.16f, centre.x + 4.16f, centre.y + 4.16f, 1.0f);
        g.drawLine (centre.x - 4.16f, centre.y + 4.16f, centre.x + 4.16f, centre.y - 4.16f, 1.0f);
    }
}

void paintPanel (juce::Graphics& g, juce::Rectangle<float> r, bool accented, float radius)
{
    const auto innerWidth = std::max (0.0f, r.getWidth() - 1.0f);
    const auto innerHeight = std::max (0.0f, r.getHeight() - 1.0f);

    g.setColour (accented ? Palette::accentDeep.withAlpha (0.1f) : juce::Colours::white.withAlpha (0.015f));
    g.fillRoundedRectangle (r, radius);

    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.drawRoundedRectangle ({r.getX() + 0.5f, r.getY() + 1.5f, innerWidth, innerHeight}, radius, 2.0f);

    g.setColour (accented ? Palette::accentDeep.withAlpha (0.3f) : faceOutline);
    g.drawRoundedRectangle ({r.getX() + 0.5f, r.getY() + 0.5f, innerWidth, innerHeight}, radius, 1.0f);

    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.drawLine (r.getX() + radius, r.getY() + 1.0f, r.getRight() - radius, r.getY() + 1.0f, 1.0f);
}
} // namespace

VornikGougeEditor::VornikGougeEditor (VornikGougeProcessor& processorToEdit)
    : AudioProcessorEditor (processorToEdit)
    , processorRef (processorToEdit)
    , editorLookAndFeel (AccentColours{juce::Colour (0xffe6a8ff), juce::Colour (0xff9b5cff), juce::Colour (0xffc08cff)})
    , amountKnob (parameterOf (processorToEdit, ParameterIds::amount))
    , scGainKnob (parameterOf (processorToEdit, ParameterIds::scGain))
    , attackKnob (parameterOf (processorToEdit, ParameterIds::attack))
    , releaseKnob (parameterOf (processorToEdit, ParameterIds::release))
    , smoothKnob (parameterOf (processorToEdit, ParameterIds::smooth))
    , mixKnob (parameterOf (processorToEdit, ParameterIds::mix))
    , lowFreqKnob (parameterOf (processorToEdit, ParameterIds::lowFreq))
    , highFreqKnob (parameterOf (processorToEdit, ParameterIds::highFreq))
    , outputSlider (parameterOf (processorToEdit, ParameterIds::outputTrim))
    , tooltips (*this)
{
    setLookAndFeel (&editorLookAndFeel);
    setTitle (JucePlugin_Name);

    // The editor holds the keyboard when the host's window gives it focus, and hands on every key it
    // does not use; its controls take focus from Tab alone, never from a click.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);

    spectrumDisplay.labelFont = editorLookAndFeel.getMonoFont (13.0f);
    addAndMakeVisible (spectrumDisplay);

    for (const auto& cell : knobCells())
        setupKnob (cell.knob, cell.parameterId, gouge::describeParameter (cell.parameterId).caption);

    helpLabel.setJustificationType (juce::Justification::topLeft);
    helpLabel.setColour (juce::Label::textColourId, Palette::textDim);
    helpLabel.setText (helpText, juce::dontSendNotification);
    addAndMakeVisible (helpLabel);

    outputSlider.setSliderStyle (juce::Slider::LinearVertical);
    outputSlider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 56, 18);
    outputSlider.setTitle (gouge::describeParameter (ParameterIds::outputTrim).name);
    addAndMakeVisible (outputSlider);

    outputLabel.setText ("[ OUTPUT ]", juce::dontSendNotification);
    outputLabel.setJustificationType (juce::Justification::centred);
    outputLabel.setColour (juce::Label::textColourId, Palette::text);
    outputLabel.setAccessible (false); // the fader carries its meaning
    addAndMakeVisible (outputLabel);

    // The ladder fills its whole bounds with black, so nothing beneath it needs painting.
    ladderMeter.setOpaque (true);
    addAndMakeVisible (ladderMeter);
    // The needle shows the same level as the ladder, which a screen reader reads.
    vuArc.setAccessible (false);
    addAndMakeVisible (vuArc);
    bypassButton.setTitle (gouge::describeParameter (ParameterIds::bypass).name);
    bypassButton.setMouseClickGrabsKeyboardFocus (false);
    bypassButton.addKeyListener (&buttonKeys);
    addAndMakeVisible (bypassButton);

    outputAttachment =
        std::make_unique<SliderAttachment> (processorRef.parameters, ParameterIds::outputTrim, outputSlider);
    bypassAttachment = std::make_unique<ButtonAttachment> (processorRef.parameters, ParameterIds::bypass, bypassButton);

    tooltips.langSwitch.addKeyListener (&buttonKeys);
    addAndMakeVisible (tooltips.langSwitch);
    registerTips();

    // Above every control, so that it can draw around any of them.
    addChildComponent (focusRing);
    // Focus moving from one control to another reaches the editor only through the desktop.
    juce::Desktop::getInstance().addFocusChangeListener (this);

    setSize (initialWidth, initialHeight);
    setResizable (true, true);
    setResizeLimits (880, 520, 1700, 1000);

    if (resizableCorner != nullptr)
        resizableCorner->setAccessible (false);

    startTimer (refreshIntervalMs);
}

VornikGougeEditor::~VornikGougeEditor()
{
    stopTimer();
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    bypassButton.removeKeyListener (&buttonKeys);
    tooltips.langSwitch.removeKeyListener (&buttonKeys);
    setLookAndFeel (nullptr);
}

std::array<VornikGougeEditor::KnobCell, 8> VornikGougeEditor::knobCells() noexcept
{
    namespace id = ParameterIds;
    return {{{amountKnob, id::amount, 0, 0},
             {scGainKnob, id::scGain, 0, 1},
             {mixKnob, id::mix, 0, 2},
             {attackKnob, id::attack, 1, 0},
             {releaseKnob, id::release, 1, 1},
             {smoothKnob, id::smooth, 1, 2},
             {lowFreqKnob, id::lowFreq, 2, 0},
             {highFreqKnob, id::highFreq, 2, 1}}};
}

void VornikGougeEditor::setupKnob (Knob& knob, const char* parameterId, const juce::String& captionText)
{
    knob.slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 70, 16);
    // Titles stay English, whatever the tips' language: what hosts show and screen readers already say.
    knob.slider.setTitle (gouge::describeParameter (parameterId).name);
    addAndMakeVisible (knob.slider);

    knob.caption.setText (captionText, juce::dontSendNotification);
    knob.caption.setJustificationType (juce::Justification::centred);
    knob.caption.setColour (juce::Label::textColourId, Palette::textDim);
    knob.caption.setAccessible (false); // the knob's title says it
    addAndMakeVisible (knob.caption);

    knob.attachment = std::make_unique<SliderAttachment> (processorRef.parameters, parameterId, knob.slider);
}

void VornikGougeEditor::registerTips()
{
    const auto add = [this] (auto& component, const TipTexts::Pair& texts)
    { tooltips.add (component, tipText (texts.english), tipText (texts.spanish)); };

    add (spectrumDisplay, TipTexts::spectrumDisplay);

    for (const auto& cell : knobCells())
        add (cell.knob.slider, gouge::describeParameter (cell.parameterId).tip);

    add (outputSlider, TipTexts::outputTrim);
    add (bypassButton, TipTexts::bypass);
}

void VornikGougeEditor::resized()
{
    const auto window = getLocalBounds();
    tooltips.langSwitch.setBounds (window.withTop (window.getBottom() - std::min (footerHeight, window.getHeight()))
                                       .withSizeKeepingCentre (60, 17));

    auto content = window.reduced (22, 18);
    content.removeFromBottom (8);
    headerArea = content.removeFromTop (54);
    content.removeFromTop (8);
    auto body = content;

    auto header = headerArea.reduced (10, 8);
    bypassButton.setBounds (header.removeFromRight (110));
    vuArc.setBounds (header.removeFromRight (96).reduced (2));
    header.removeFromRight (10);
    titleArea = header;

    outputPanel = body.removeFromRight (112);
    body.removeFromRight (8);
    knobPanel = body.removeFromRight (340);
    body.removeFromRight (8);
    displayPanel = body;
    spectrumDisplay.setBounds (displayPanel.reduced (10));

    auto knobArea = knobPanel.reduced (10);
    const auto grid = knobArea.removeFromTop (knobArea.getHeight() * 78 / 100);
    const auto cellWidth = grid.getWidth() / 3;
    const auto cellHeight = grid.getHeight() / 3;
    knobArea.removeFromTop (4);
    helpLabel.setBounds (knobArea);

    for (const auto& placement : knobCells())
    {
        const auto cellX = grid.getX() + placement.column * cellWidth;
        const auto cellY = grid.getY() + placement.row * cellHeight;
        const auto innerWidth = std::max (0, cellWidth - 4);
        const auto innerHeight = std::max (0, cellHeight - 4);

        const auto captionHeight = std::min (innerHeight, 16);
        const auto knobSize = std::max (40, std::min (innerHeight - captionHeight - 18, innerWidth));
        const auto boxWidth = std::max (knobSize, 56);
        const auto spare = innerHeight - captionHeight - (knobSize + 18);
        const auto top = cellY + 2 + captionHeight + spare / 2;

        auto& slider = placement.knob.slider;
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, boxWidth, 16);
        slider.setBounds (cellX + 2 + (innerWidth - boxWidth) / 2, top, boxWidth, knobSize + 18);
        placement.knob.caption.setBounds (cellX + 2, top - 16, innerWidth, 16);
    }

    auto outputColumn = outputPanel.reduced (10);
    outputLabel.setBounds (outputColumn.removeFromBottom (20));
    ladderMeter.setBounds (outputColumn.removeFromLeft (16));
    outputSlider.setBounds (outputColumn);
    focusRing.follow();
}

std::vector<juce::Component*> VornikGougeEditor::keyboardOrder()
{
    std::vector<juce::Component*> order{&bypassButton, &spectrumDisplay};

    for (const auto& cell : knobCells())
        order.push_back (&cell.knob.slider);

    order.push_back (&outputSlider);
    order.push_back (&tooltips.langSwitch);
    return order;
}

std::unique_ptr<juce::ComponentTraverser> VornikGougeEditor::createKeyboardFocusTraverser()
{
    return std::make_unique<FixedFocusOrder> (keyboardOrder());
}

std::unique_ptr<juce::ComponentTraverser> VornikGougeEditor::createFocusTraverser()
{
    auto order = keyboardOrder();
    order.insert (std::find (order.begin(), order.end(), &outputSlider), &helpLabel);
    order.insert (std::find (order.begin(), order.end(), &tooltips.langSwitch), &ladderMeter);
    return std::make_unique<FixedFocusOrder> (std::move (order));
}

bool VornikGougeEditor::keyPressed (const juce::KeyPress& key)
{
    // From a control, Tab moves on through the keyboard traverser; from the window itself it enters here.
    if (key.getKeyCode() != juce::KeyPress::tabKey || ! hasKeyboardFocus (false))
        return false;

    const auto order = FixedFocusOrder (keyboardOrder()).getAllComponents (this);

    if (order.empty())
        return false;

    (key.getModifiers().isShiftDown() ? order.back() : order.front())->grabKeyboardFocus();
    return true;
}

void VornikGougeEditor::focusGained (FocusChangeType) { showFocus(); }

void VornikGougeEditor::focusLost (FocusChangeType) { showFocus(); }

void VornikGougeEditor::focusOfChildComponentChanged (FocusChangeType) { showFocus(); }

void VornikGougeEditor::globalFocusChanged (juce::Component*) { showFocus(); }

void VornikGougeEditor::showFocus()
{
    const auto* focused = juce::Component::getCurrentlyFocusedComponent();
    juce::Component* control = nullptr;

    if (focused != nullptr)
        for (auto* candidate : keyboardOrder())
            if (candidate == focused || candidate->isParentOf (focused))
                control = candidate;

    if (control != focusRing.getSurrounded())
        focusRing.surround (control);
}

void VornikGougeEditor::paint (juce::Graphics& g)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (isBackgroundCacheStale (scale))
    {
        const auto width = juce::roundToInt ((float)getWidth() * scale);
        const auto height = juce::roundToInt ((float)getHeight() * scale);
        backgroundCache = {};

        if (width > 0 && height > 0)
        {
            backgroundCache = juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
            juce::Graphics cacheGraphics (backgroundCache);
            cacheGraphics.addTransform (juce::AffineTransform::scale (scale));
            paintBackground (cacheGraphics);
        }

        backgroundCacheScale = scale;
        backgroundCacheAccent = Palette::accent;
        backgroundCacheAccentDeep = Palette::accentDeep;
    }

    if (backgroundCache.isValid())
    {
        // The live views repaint 30 times a second. Where their own opaque fills cover
        // the window (all but the display's and the arc's rounded corners), the window
        // beneath cannot show, so it is not drawn there.
        for (const auto* view :
             {static_cast<const juce::Component*> (&spectrumDisplay), static_cast<const juce::Component*> (&vuArc)})
        {
            const auto bounds = view->getBounds();
            g.excludeClipRegion (bounds.reduced (6, 0));
            g.excludeClipRegion (bounds.reduced (0, 6));
        }

        g.setOpacity (1.0f);

        // The renderer masks an image with the clip over the whole image's rows before it copies any
        // pixel; at a scale of one, the part under the clip alone is drawn, at the same pixels.
        if (juce::approximatelyEqual (scale, 1.0f))
        {
            const auto area = g.getClipBounds().getIntersection (backgroundCache.getBounds());
            if (! area.isEmpty())
                g.drawImageAt (backgroundCache.getClippedImage (area), area.getX(), area.getY());
        }
        else
        {
            g.drawImageTransformed (backgroundCache, juce::AffineTransform::scale (1.0f / scale));
        }
    }
}

bool VornikGougeEditor::isBackgroundCacheStale (float scale) const
{
    return ! backgroundCache.isValid() || ! juce::approximatelyEqual (scale, backgroundCacheScale) ||
           backgroundCache.getWidth() != juce::roundToInt ((float)getWidth() * scale) ||
           backgroundCache.getHeight() != juce::roundToInt ((float)getHeight() * scale) ||
           backgroundCacheAccent != Palette::accent || backgroundCacheAccentDeep != Palette::accentDeep;
}

void VornikGougeEditor::paintBackground (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();

    paintFace (g, bounds, 14.0f);
    paintSideRails (g, bounds);
    paintScrews (g, bounds, 12.0f);
    paintPanel (g, headerArea.toFloat(), false, 8.0f);
    paintPanel (g, displayPanel.toFloat(), false, 8.0f);
    paintPanel (g, knobPanel.toFloat(), true, 8.0f);
    paintPanel (g, outputPanel.toFloat(), true, 8.0f);
    paintTitleRow (g);
    paintFooter (g);
}

void VornikGougeEditor::paintTitleRow (juce::Graphics& g)
{
    const auto& dogImage = titleImages.getDog();
    const auto& wordmarkImage = titleImages.getWordmark();
    auto row = titleArea.toFloat();
    // Images are drawn with the context's current opacity; the panels leave it faint.
    g.setOpacity (1.0f);

    if (dogImage.isValid())
    {
        const auto side = std::min (row.getWidth(), row.getHeight());
        g.drawImage (dogImage, row.withWidth (side), juce::RectanglePlacement::centred);
        row.removeFromLeft (side);
        row.removeFromLeft (std::min (row.getWidth(), 8.0f));
    }

    if (wordmarkImage.isValid())
    {
        const auto wordmarkWidth = std::min (row.getWidth(), 200.0f);
        g.drawImage (wordmarkImage,
                     {row.getX(), row.getY() + 7.0f, wordmarkWidth, std::max (0.0f, row.getHeight() - 14.0f)},
                     juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid);
        row.removeFromLeft (wordmarkWidth);
        row.removeFromLeft (std::min (row.getWidth(), 18.0f));
    }

    g.setColour (Palette::accent);
    g.setFont (editorLookAndFeel.getMonoFont (22.0f));
    g.drawText ("GOUGE", row, juce::Justification::centredLeft, true);
}

void VornikGougeEditor::paintFooter (juce::Graphics& g) const
{
    const auto width = (float)getWidth();
    const auto height = (float)getHeight();
    const auto footer = std::min (height, (float)footerHeight);
    const juce::Rectangle<float> strip{16.0f, height - footer + 3.0f, std::max (0.0f, width - 32.0f),
                                       std::max (0.0f, footer - 6.0f)};

    g.setColour (Palette::textDim);
    g.setFont (editorLookAndFeel.getMonoFont (13.0f));
    g.drawText (juce::String (JucePlugin_Name) + " " + JucePlugin_VersionString, strip,
                juce::Justification::centredLeft, true);
    g.drawText (GOUGE_MAKER_URL, strip, juce::Justification::centredRight, true);
}

void VornikGougeEditor::timerCallback() { showFrame (processorRef.takeDisplayFrame()); }

void VornikGougeEditor::showFrame (const gouge::DisplayFrame& frame)
{
    for (size_t band = 0; band < (size_t)gouge::numBands; ++band)
    {
        spectrumDisplay.bandLevelDb[band] = frame.bandLevelDb[band];
        spectrumDisplay.bandCutDb[band] = frame.bandCutDb[band];
    }

    // Each limit goes to its own field: a swapped pair would shade the wrong bands.
    spectrumDisplay.highFreqHz = processorRef.parameters.getRawParameterValue (ParameterIds::highFreq)->load();
    spectrumDisplay.lowFreqHz = processorRef.parameters.getRawParameterValue (ParameterIds::lowFreq)->load();
    spectrumDisplay.sidechainActive = frame.sidechainActive;
    // The display repaints only what the new values change: a display at rest costs nothing.
    spectrumDisplay.repaintChanges();

    // The meters, too, repaint only what changes: the segments that light up or go out, and the
    // needle's old and new places.
    // The loudest output since the last frame, so a short transient between two ticks shows.
    ladderMeter.show (frame.outputPeakDb);
    vuArc.show (frame.outputPeakDb);

    // While not bypassed the switch's light pulses, so it changes every tick; the light sits in the
    // switch's left square, and the label beside it stays as it is.
    if (! bypassButton.getToggleState())
    {
        const auto side = juce::jmin (bypassButton.getWidth(), bypassButton.getHeight());
        bypassButton.repaint (0, 0, side, bypassButton.getHeight());
    }
}
