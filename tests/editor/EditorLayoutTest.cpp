#include "EditorTestAccess.h"
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

namespace
{
using Access = VornikGougeEditorTestAccess;
using Box = juce::Rectangle<int>;

class EditorLayoutTest : public editortest::OpenEditor
{
protected:
    juce::Slider& knob (const char* id) { return Access::knobFor (*editor, id); }

    juce::Label& caption (const char* id)
    {
        for (auto& view : Access::knobs (*editor))
            if (juce::String (id) == view.parameterId)
                return view.caption;

        return Access::outputLabel (*editor);
    }
};
} // namespace

TEST_F (EditorLayoutTest, TheInitialWindowMatchesTheBoundsTable)
{
    ASSERT_EQ (editor->getBounds(), Box (0, 0, 1000, 560));

    const struct
    {
        const char* name;
        Box actual;
        Box expected;
    } rows[] = {
        {"language switch", Access::tooltips (*editor).langSwitch.getBounds(), {470, 540, 60, 17}},
        {"headerArea", Access::headerArea (*editor), {22, 18, 956, 54}},
        {"bypassButton", Access::bypassButton (*editor).getBounds(), {858, 26, 110, 38}},
        {"vuArc", Access::vuArc (*editor).getBounds(), {764, 28, 92, 34}},
        {"titleArea", Access::titleArea (*editor), {32, 26, 720, 38}},
        {"displayPanel", Access::displayPanel (*editor), {22, 80, 488, 454}},
        {"spectrumDisplay", Access::display (*editor).getBounds(), {32, 90, 468, 434}},
        {"knobPanel", Access::knobPanel (*editor), {518, 80, 340, 454}},
        {"amount slider", knob ("amount").getBounds(), {544, 108, 74, 92}},
        {"amount caption", caption ("amount").getBounds(), {530, 92, 102, 16}},
        {"scGain slider", knob ("scGain").getBounds(), {650, 108, 74, 92}},
        {"scGain caption", caption ("scGain").getBounds(), {636, 92, 102, 16}},
        {"mix slider", knob ("mix").getBounds(), {756, 108, 74, 92}},
        {"mix caption", caption ("mix").getBounds(), {742, 92, 102, 16}},
        {"attack slider", knob ("attack").getBounds(), {544, 220, 74, 92}},
        {"attack caption", caption ("attack").getBounds(), {530, 204, 102, 16}},
        {"release slider", knob ("release").getBounds(), {650, 220, 74, 92}},
        {"release caption", caption ("release").getBounds(), {636, 204, 102, 16}},
        {"smooth slider", knob ("smooth").getBounds(), {756, 220, 74, 92}},
        {"smooth caption", caption ("smooth").getBounds(), {742, 204, 102, 16}},
        {"lowFreq slider", knob ("lowFreq").getBounds(), {544, 332, 74, 92}},
        {"lowFreq caption", caption ("lowFreq").getBounds(), {530, 316, 102, 16}},
        {"highFreq slider", knob ("highFreq").getBounds(), {650, 332, 74, 92}},
        {"highFreq caption", caption ("highFreq").getBounds(), {636, 316, 102, 16}},
        {"helpLabel", Access::helpLabel (*editor).getBounds(), {528, 432, 320, 92}},
        {"outputPanel", Access::outputPanel (*editor), {866, 80, 112, 454}},
        {"ladderMeter", Access::ladderMeter (*editor).getBounds(), {876, 90, 16, 414}},
        {"outputSlider", Access::outputSlider (*editor).getBounds(), {892, 90, 76, 414}},
        {"outputLabel", Access::outputLabel (*editor).getBounds(), {876, 504, 92, 20}},
    };

    for (const auto& row : rows)
        EXPECT_EQ (row.actual, row.expected) << row.name << " is " << row.actual.toString();

    for (const auto& view : Access::knobs (*editor))
    {
        EXPECT_EQ (view.slider.getTextBoxWidth(), 74) << view.parameterId;
        EXPECT_EQ (view.slider.getTextBoxHeight(), 16) << view.parameterId;
        EXPECT_EQ (view.slider.getTextBoxPosition(), juce::Slider::TextBoxBelow) << view.parameterId;
    }
}

TEST_F (EditorLayoutTest, TheSmallestAndLargestWindowsGiveTheListedFigures)
{
    editor->setSize (880, 520);
    EXPECT_EQ (Access::display (*editor).getBounds().getWidth(), 348);
    EXPECT_EQ (Access::display (*editor).getBounds().getHeight(), 394);
    EXPECT_EQ (Access::helpLabel (*editor).getBounds(), Box (408, 401, 320, 83));
    EXPECT_EQ (Access::titleArea (*editor), Box (32, 26, 600, 38));
    for (const auto& view : Access::knobs (*editor))
    {
        EXPECT_EQ (view.slider.getHeight() - 18, 64) << view.parameterId;
        EXPECT_EQ (view.slider.getWidth(), 64) << view.parameterId;
        EXPECT_EQ (view.slider.getTextBoxWidth(), 64) << view.parameterId;
    }
    // Cells of 106 x 102: a knob's caption spans the cell's inner width.
    EXPECT_EQ (caption ("scGain").getX() - caption ("amount").getX(), 106);
    EXPECT_EQ (caption ("attack").getY() - caption ("amount").getY(), 102);

    editor->setSize (1700, 1000);
    EXPECT_EQ (Access::display (*editor).getBounds().getWidth(), 1168);
    EXPECT_EQ (Access::display (*editor).getBounds().getHeight(), 874);
    EXPECT_EQ (Access::helpLabel (*editor).getBounds().getWidth(), 320);
    EXPECT_EQ (Access::helpLabel (*editor).getBounds().getHeight(), 189);
    EXPECT_EQ (Access::titleArea (*editor), Box (32, 26, 1420, 38));
    for (const auto& view : Access::knobs (*editor))
    {
        EXPECT_EQ (view.slider.getHeight() - 18, 102) << view.parameterId;
        EXPECT_EQ (view.slider.getWidth(), 102) << view.parameterId;
    }
    EXPECT_EQ (knob ("amount").getY(), 151);
    EXPECT_EQ (knob ("attack").getY(), 378);
    EXPECT_EQ (knob ("lowFreq").getY(), 605);
}

TEST_F (EditorLayoutTest, TheLanguageSwitchStaysCentredInTheFooterWhenResized)
{
    const std::pair<int, int> sizes[] = {{880, 520}, {1000, 560}, {1001, 561}, {1333, 777}, {1700, 1000}};

    for (const auto& [width, height] : sizes)
    {
        editor->setSize (width, height);
        EXPECT_EQ (Access::tooltips (*editor).langSwitch.getBounds(), Box ((width - 60) / 2, height - 22 + 2, 60, 17))
            << width << " x " << height;
    }
}

TEST_F (EditorLayoutTest, TheWindowIsResizableWithinItsLimits)
{
    EXPECT_TRUE (editor->isResizable());
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 880);
    EXPECT_EQ (constrainer->getMinimumHeight(), 520);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1700);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1000);
    EXPECT_EQ (constrainer->getFixedAspectRatio(), 0.0);
    EXPECT_TRUE (editor->resizableCorner != nullptr && editor->resizableCorner->isVisible());
}

TEST_F (EditorLayoutTest, KnobsShowTheirCaptionsAndCarryTheirParametersNamesAsTitles)
{
    // Accessibility handlers exist only for components in a window.
    editor->addToDesktop (0);
    editor->setVisible (true);

    const std::tuple<const char*, const char*, const char*> knobTitles[] = {
        {"amount", "AMOUNT", "Amount"},
        {"scGain", "SC GAIN", "Sidechain Gain"},
        {"mix", "MIX", "Mix"},
        {"attack", "ATTACK", "Attack"},
        {"release", "RELEASE", "Release"},
        {"smooth", "SMOOTH", "Smooth"},
        {"lowFreq", "RECORTA DESDE", "Low Freq"},
        {"highFreq", "RECORTA HASTA", "High Freq"},
    };

    for (const auto& [id, captionText, title] : knobTitles)
    {
        EXPECT_EQ (caption (id).getText(), captionText) << id;
        ASSERT_NE (knob (id).getAccessibilityHandler(), nullptr);
        EXPECT_EQ (knob (id).getAccessibilityHandler()->getTitle(), title) << id;
    }

    ASSERT_NE (Access::outputSlider (*editor).getAccessibilityHandler(), nullptr);
    EXPECT_EQ (Access::outputSlider (*editor).getAccessibilityHandler()->getTitle(), "Output");
    ASSERT_NE (Access::bypassButton (*editor).getAccessibilityHandler(), nullptr);
    EXPECT_EQ (Access::bypassButton (*editor).getAccessibilityHandler()->getTitle(), "Bypass");
    EXPECT_EQ (Access::outputLabel (*editor).getText(), "[ OUTPUT ]");
    editor->removeFromDesktop();
}

TEST_F (EditorLayoutTest, TheEmbeddedImagesDecodeAtTheirSizes)
{
    const auto& wordmark = Access::wordmarkImage (*editor);
    const auto& dog = Access::dogImage (*editor);
    ASSERT_TRUE (wordmark.isValid());
    ASSERT_TRUE (dog.isValid());
    EXPECT_EQ (wordmark.getBounds(), Box (0, 0, 895, 232));
    EXPECT_EQ (dog.getBounds(), Box (0, 0, 900, 1017));
    EXPECT_TRUE (wordmark.hasAlphaChannel());
    EXPECT_TRUE (dog.hasAlphaChannel());
}
