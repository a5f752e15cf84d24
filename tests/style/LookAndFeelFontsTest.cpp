// The look and feel's fonts: which embedded face and which height each getter gives,
// and the fall-back to the default typeface when a face cannot be made.
#include "style/StyleTestSupport.h"
#include "style/VornikLookAndFeel.h"

#include <array>

namespace
{
struct FontCase
{
    const char* what;
    juce::Font font;
    const char* family;
    float height;
};

void expectFace (const juce::Font& font, const char* family, float height)
{
    EXPECT_EQ (font.getTypefaceName(), juce::String (family));
    EXPECT_EQ (font.getTypefaceStyle(), juce::String ("Regular"));
    EXPECT_FLOAT_EQ (font.getHeight(), height);
    ASSERT_NE (font.getTypefacePtr(), nullptr);
    EXPECT_EQ (font.getTypefacePtr()->getName(), juce::String (family));
    EXPECT_FALSE (font.isBold());
    EXPECT_FALSE (font.isItalic());
    EXPECT_FALSE (font.isUnderlined());
}

/** Passes when `font` is the framework's default typeface at `height`. */
void expectDefaultFace (const juce::Font& font, float height)
{
    const juce::Font reference (juce::FontOptions().withHeight (height));

    EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_FLOAT_EQ (font.getHeight(), height);
    ASSERT_NE (font.getTypefacePtr(), nullptr);
    EXPECT_EQ (font.getTypefacePtr()->getName(), reference.getTypefacePtr()->getName());
    EXPECT_NE (font.getTypefacePtr()->getName(), juce::String ("VT323"));
    EXPECT_NE (font.getTypefacePtr()->getName(), juce::String ("Chakra Petch"));
}

/** Bytes that no font loader accepts. */
const std::array<std::byte, 64> notAFont{};
} // namespace

TEST (LookAndFeelFonts, EachGetterGivesItsFaceAtItsFixedHeight)
{
    VornikLookAndFeel lookAndFeel (styletest::editorAccents);

    juce::Label smallLabel;
    smallLabel.setFont (juce::FontOptions ("Monospace", 11.0f, juce::Font::bold));
    juce::TextButton shortButton ("a"), tallButton ("b");
    juce::ComboBox combo;

    const FontCase cases[]{
        {"label set to 11 px bold", lookAndFeel.getLabelFont (smallLabel), "Chakra Petch", 15.0f},
        {"text button 0 px high", lookAndFeel.getTextButtonFont (shortButton, 0), "VT323", 18.0f},
        {"text button 24 px high", lookAndFeel.getTextButtonFont (shortButton, 24), "VT323", 18.0f},
        {"text button 60 px high", lookAndFeel.getTextButtonFont (tallButton, 60), "VT323", 18.0f},
        {"combo box", lookAndFeel.getComboBoxFont (combo), "VT323", 20.0f},
        {"mono font at 13", lookAndFeel.getMonoFont (13.0f), "VT323", 13.0f},
        {"mono font at 22", lookAndFeel.getMonoFont (22.0f), "VT323", 22.0f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        expectFace (c.font, c.family, c.height);
    }
}

TEST (LookAndFeelFonts, EmbeddedFontsAreTheThreeFaces)
{
    const auto fonts = VornikLookAndFeel::embeddedFonts();
    const std::pair<juce::Span<const std::byte>, const char*> faces[]{
        {fonts.regular, "Regular"},
        {fonts.bold, "Bold"},
        {fonts.mono, "Regular"},
    };
    const char* families[]{"Chakra Petch", "Chakra Petch", "VT323"};

    for (size_t i = 0; i < std::size (faces); ++i)
    {
        const auto face = juce::Typeface::createSystemTypefaceFor (faces[i].first.data(), faces[i].first.size());
        ASSERT_NE (face, nullptr) << families[i];
        EXPECT_EQ (face->getName(), juce::String (families[i]));
        EXPECT_EQ (face->getStyle(), juce::String (faces[i].second));
    }
}

TEST (LookAndFeelFonts, ASlidersTextBoxIsAStockLabelInTheLabelFont)
{
    VornikLookAndFeel lookAndFeel (styletest::editorAccents);
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
    knob.setLookAndFeel (&lookAndFeel);
    knob.setBounds (0, 0, 100, 100);

    // The slider's text box is a stock label whose font comes from getLabelFont.
    auto* textBox = dynamic_cast<juce::Label*> (knob.getChildComponent (0));
    ASSERT_NE (textBox, nullptr);
    expectFace (textBox->getLookAndFeel().getLabelFont (*textBox), "Chakra Petch", 15.0f);
    EXPECT_EQ (textBox->findColour (juce::Label::textColourId), Palette::text);

    knob.setLookAndFeel (nullptr);
}

TEST (LookAndFeelFonts, AFaceThatCannotBeMadeFallsBackToTheDefaultTypeface)
{
    const auto embedded = VornikLookAndFeel::embeddedFonts();
    const juce::Span<const std::byte> garbage (notAFont.data(), notAFont.size());

    {
        SCOPED_TRACE ("mono face unreadable");
        VornikLookAndFeel lookAndFeel (styletest::editorAccents, {embedded.regular, embedded.bold, garbage});
        juce::TextButton button;
        juce::ComboBox combo;
        juce::Label label;

        expectDefaultFace (lookAndFeel.getMonoFont (22.0f), 22.0f);
        expectDefaultFace (lookAndFeel.getTextButtonFont (button, 30), 18.0f);
        expectDefaultFace (lookAndFeel.getComboBoxFont (combo), 20.0f);
        expectFace (lookAndFeel.getLabelFont (label), "Chakra Petch", 15.0f);
    }
    {
        SCOPED_TRACE ("no font data at all");
        VornikLookAndFeel lookAndFeel (styletest::editorAccents, {});
        juce::Label label;

        expectDefaultFace (lookAndFeel.getLabelFont (label), 15.0f);
        expectDefaultFace (lookAndFeel.getMonoFont (13.0f), 13.0f);
    }
}
