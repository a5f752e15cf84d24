// The palette's process-wide accents: their initial values, what each look and feel
// writes, and the colour IDs each look and feel fixes at its own construction.
#include "style/StyleTestSupport.h"
#include "style/VornikLookAndFeel.h"

#include <tuple>
#include <utility>
#include <vector>

namespace
{
const AccentColours otherAccents{juce::Colour (0xff10ff20), juce::Colour (0xff2030ff), juce::Colour (0xffff4050)};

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
    const std::tuple<const char*, juce::Colour, juce::uint32> colours[]{
        {"background", Palette::background, 0xff06070du},
        {"panel", Palette::panel, 0xff0d0f18u},
        {"track", Palette::track, 0xff11131au},
        {"textDim", Palette::textDim, 0xff7a87a3u},
        {"text", Palette::text, 0xffc9d2e0u},
        {"alert", Palette::alert, 0xffff5a36u},
    };

    for (const auto& [name, colour, argb] : colours)
        EXPECT_EQ (colour.getARGB(), argb) << name;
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

    // Each fixed colour and the colour IDs the table gives it.
    const std::pair<juce::Colour, std::vector<int>> table[]{
        {Palette::background, {juce::ResizableWindow::backgroundColourId, juce::TextButton::textColourOnId}},
        {Palette::text,
         {juce::Label::textColourId, juce::ComboBox::textColourId, juce::PopupMenu::textColourId,
          juce::Slider::textBoxTextColourId, juce::TextButton::textColourOffId}},
        {Palette::panel,
         {juce::ComboBox::backgroundColourId, juce::PopupMenu::backgroundColourId,
          juce::Slider::textBoxBackgroundColourId}},
        {Palette::textDim, {juce::ComboBox::outlineColourId, juce::Slider::textBoxOutlineColourId}},
    };

    for (const auto& [colour, colourIds] : table)
        for (const auto colourId : colourIds)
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

    for (const auto colourId : {(int)juce::TextEditor::backgroundColourId, (int)juce::Slider::thumbColourId,
                                (int)juce::TooltipWindow::backgroundColourId, (int)juce::TextButton::buttonColourId})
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

    EXPECT_TRUE (styletest::coloursMatch (image.getPixelAt (111, 10), otherAccents.light, 1));
}
