// The palette's process-wide accents: their initial values, what each look and feel
// writes, and the colour IDs each look and feel fixes at its own construction.
#include "style/StyleTestSupport.h"
#include "style/VornikLookAndFeel.h"

namespace
{
const AccentColours otherAccents { juce::Colour (0xff10ff20), juce::Colour (0xff2030ff), juce::Colour (0xffff4050) };

void expectAccents (const AccentColours& expected)
{
    EXPECT_EQ (Palette::accent, expected.light);
    EXPECT_EQ (Palette::accentDeep, expected.deep);
    EXPECT_EQ (Palette::accentMid, expected.mid);
}
} // namespace

// Other tests in this process construct look and feels, so the initial values are read in a
// freshly started copy of the test program that runs nothing else before reading them.
TEST (PaletteAccentsDeathTest, InitialValuesHoldBeforeAnyLookAndFeel)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    EXPECT_EXIT (
        {
            std::fprintf (stderr, "accent=%s deep=%s mid=%s", Palette::accent.toString().toRawUTF8(),
                          Palette::accentDeep.toString().toRawUTF8(), Palette::accentMid.toString().toRawUTF8());
            std::_Exit (0);
        },
        ::testing::ExitedWithCode (0), "^accent=ffa6f0ff deep=ff3d7bff mid=ff7fa8ff$");
}

TEST (PaletteAccents, FixedColoursHaveTheirValues)
{
    EXPECT_EQ (Palette::background.getARGB(), 0xff06070du);
    EXPECT_EQ (Palette::panel.getARGB(), 0xff0d0f18u);
    EXPECT_EQ (Palette::track.getARGB(), 0xff11131au);
    EXPECT_EQ (Palette::textDim.getARGB(), 0xff7a87a3u);
    EXPECT_EQ (Palette::text.getARGB(), 0xffc9d2e0u);
    EXPECT_EQ (Palette::alert.getARGB(), 0xffff5a36u);
}

TEST (PaletteAccents, EditorsLookAndFeelSetsItsAccentsAndLeavesThemSet)
{
    {
        VornikLookAndFeel lookAndFeel (otherAccents);
        expectAccents (otherAccents);
    }
    {
        VornikLookAndFeel lookAndFeel (styletest::editorAccents);
        SCOPED_TRACE ("after construction");
        expectAccents (styletest::editorAccents);
        EXPECT_EQ (Palette::accent.getARGB(), 0xffe6a8ffu);
        EXPECT_EQ (Palette::accentDeep.getARGB(), 0xff9b5cffu);
        EXPECT_EQ (Palette::accentMid.getARGB(), 0xffc08cffu);
    }
    SCOPED_TRACE ("after destruction");
    expectAccents (styletest::editorAccents);
}

TEST (PaletteAccents, ColourIdTableKeepsTheAccentItReadAtItsConstruction)
{
    VornikLookAndFeel first (styletest::editorAccents);
    VornikLookAndFeel second (otherAccents);

    // The newest look and feel's accents are the palette's, and painting reads those...
    expectAccents (otherAccents);
    EXPECT_EQ (second.findColour (juce::PopupMenu::highlightedBackgroundColourId), otherAccents.deep);
    // ...but the first one's colour-ID table still holds the deep accent it read.
    EXPECT_EQ (first.findColour (juce::PopupMenu::highlightedBackgroundColourId), styletest::editorAccents.deep);

    const std::pair<int, juce::Colour> table[] {
        { juce::ResizableWindow::backgroundColourId, Palette::background },
        { juce::Label::textColourId, Palette::text },
        { juce::ComboBox::backgroundColourId, Palette::panel },
        { juce::ComboBox::textColourId, Palette::text },
        { juce::ComboBox::outlineColourId, Palette::textDim },
        { juce::PopupMenu::backgroundColourId, Palette::panel },
        { juce::PopupMenu::textColourId, Palette::text },
        { juce::Slider::textBoxTextColourId, Palette::text },
        { juce::Slider::textBoxBackgroundColourId, Palette::panel },
        { juce::Slider::textBoxOutlineColourId, Palette::textDim },
        { juce::TextButton::textColourOffId, Palette::text },
        { juce::TextButton::textColourOnId, Palette::background },
    };

    for (const auto& [colourId, colour] : table)
    {
        SCOPED_TRACE (juce::String::toHexString (colourId).toStdString());
        EXPECT_EQ (first.findColour (colourId), colour);
        EXPECT_EQ (second.findColour (colourId), colour);
    }
}

TEST (PaletteAccents, ColourIdsTheTableLeavesKeepTheDarkScheme)
{
    VornikLookAndFeel lookAndFeel (styletest::editorAccents);
    const juce::LookAndFeel_V4 stock;

    for (const auto colourId : { (int) juce::TextEditor::backgroundColourId, (int) juce::Slider::thumbColourId,
                                 (int) juce::TooltipWindow::backgroundColourId, (int) juce::TextButton::buttonColourId })
    {
        SCOPED_TRACE (juce::String::toHexString (colourId).toStdString());
        EXPECT_EQ (lookAndFeel.findColour (colourId), stock.findColour (colourId));
    }
}

TEST (PaletteAccents, DrawingReadsTheAccentsAtPaintTime)
{
    VornikLookAndFeel first (styletest::editorAccents);
    VornikLookAndFeel second (otherAccents);
    juce::ComboBox box;

    // The first look and feel draws with the accents the second one wrote.
    auto image = styletest::filledImage (120, 24, juce::Colours::black);
    juce::Graphics g (image);
    first.drawComboBox (g, 120, 24, false, 0, 0, 0, 0, box);

    EXPECT_TRUE (styletest::colourNear (image.getPixelAt (111, 10), otherAccents.light, 1));
}
