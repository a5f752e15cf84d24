// Draws the maker's two pictures that the editor embeds, in the plug-in's palette:
// resources/images/wordmark.png (895 x 232, the word VORNIK) and
// resources/images/dog.png (900 x 1017, a dog's head and shoulders).
//
//     ninja -C build gouge_image_generator
//     build/tools/images/gouge_image_generator <repository folder>
//
// The output is deterministic, so the pictures can be regenerated and compared.

#include "style/Palette.h"

#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{
// The editor's accents, and the fixed colours of the plug-in's palette.
const juce::Colour accentLight{0xffe6a8ff};
const juce::Colour accentDeep{0xff9b5cff};
const juce::Colour accentMid{0xffc08cff};
using Palette::background;
using Palette::panel;
using Palette::textDim;

juce::Image drawWordmark (const juce::File& boldFontFile)
{
    juce::Image image (juce::Image::ARGB, 895, 232, true, juce::SoftwareImageType());
    juce::Graphics g (image);

    juce::MemoryBlock fontData;
    boldFontFile.loadFileAsData (fontData);
    const auto typeface = juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());
    auto options = juce::FontOptions (200.0f);
    if (typeface != nullptr)
        options = options.withTypeface (typeface);

    // The letters as one outline, scaled to fill the picture's width with a small margin.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (juce::Font (options).withExtraKerningFactor (0.06f), "VORNIK", 0.0f, 0.0f);
    juce::Path letters;
    glyphs.createPath (letters);
    const juce::Rectangle<float> wordBox{14.0f, 24.0f, 867.0f, 160.0f};
    letters.applyTransform (letters.getTransformToScaleToFit (wordBox, true, juce::Justification::centred));

    // A deep shadow one step down and right, then the letters in a light-to-deep gradient.
    g.setColour (accentDeep.withAlpha (0.45f));
    g.fillPath (letters, juce::AffineTransform::translation (6.0f, 6.0f));
    g.setGradientFill ({accentLight, 0.0f, wordBox.getY(), accentDeep, 0.0f, wordBox.getBottom(), false});
    g.fillPath (letters);
    g.setColour (background.withAlpha (0.6f));
    g.strokePath (letters, juce::PathStrokeType (2.0f));

    // Two rules under the word: the accent line and a dim hairline.
    const auto bounds = letters.getBounds();
    g.setColour (accentMid);
    g.fillRoundedRectangle ({bounds.getX(), 200.0f, bounds.getWidth() * 0.62f, 10.0f}, 5.0f);
    g.setColour (textDim.withAlpha (0.7f));
    g.fillRoundedRectangle ({bounds.getX() + bounds.getWidth() * 0.66f, 203.0f, bounds.getWidth() * 0.34f, 4.0f}, 2.0f);
    return image;
}

juce::Path makeEar (bool left)
{
    juce::Path ear;
    ear.startNewSubPath (250.0f, 330.0f);
    ear.quadraticTo (170.0f, 190.0f, 205.0f, 40.0f);
    ear.quadraticTo (330.0f, 120.0f, 410.0f, 235.0f);
    ear.closeSubPath();

    if (! left)
        ear.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (900.0f, 0.0f));

    return ear;
}

juce::Path makeInnerEar (bool left)
{
    juce::Path inner;
    inner.startNewSubPath (268.0f, 290.0f);
    inner.quadraticTo (220.0f, 190.0f, 232.0f, 100.0f);
    inner.quadraticTo (320.0f, 160.0f, 372.0f, 240.0f);
    inner.closeSubPath();

    if (! left)
        inner.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (900.0f, 0.0f));

    return inner;
}

juce::Image drawDog()
{
    juce::Image image (juce::Image::ARGB, 900, 1017, true, juce::SoftwareImageType());
    juce::Graphics g (image);

    // Shoulders and chest.
    juce::Path body;
    body.startNewSubPath (90.0f, 1017.0f);
    body.cubicTo (110.0f, 860.0f, 230.0f, 720.0f, 330.0f, 660.0f);
    body.lineTo (570.0f, 660.0f);
    body.cubicTo (670.0f, 720.0f, 790.0f, 860.0f, 810.0f, 1017.0f);
    body.closeSubPath();
    g.setGradientFill ({accentDeep, 450.0f, 660.0f, panel, 450.0f, 1017.0f, false});
    g.fillPath (body);

    // Pale chest blaze.
    juce::Path blaze;
    blaze.startNewSubPath (380.0f, 700.0f);
    blaze.quadraticTo (450.0f, 960.0f, 520.0f, 700.0f);
    blaze.closeSubPath();
    g.setColour (accentMid.withAlpha (0.55f));
    g.fillPath (blaze);

    // Ears behind the head.
    for (const bool left : {true, false})
    {
        g.setColour (accentDeep);
        g.fillPath (makeEar (left));
        g.setColour (background.withAlpha (0.55f));
        g.fillPath (makeInnerEar (left));
        g.setColour (background.withAlpha (0.7f));
        g.strokePath (makeEar (left), juce::PathStrokeType (6.0f));
    }

    // Head.
    juce::Path head;
    head.addEllipse (225.0f, 190.0f, 450.0f, 500.0f);
    g.setGradientFill ({accentLight, 450.0f, 190.0f, accentDeep, 450.0f, 690.0f, false});
    g.fillPath (head);
    g.setColour (background.withAlpha (0.7f));
    g.strokePath (head, juce::PathStrokeType (6.0f));

    // Collar with its tag.
    g.setColour (background);
    g.fillRoundedRectangle ({300.0f, 675.0f, 300.0f, 38.0f}, 19.0f);
    g.setColour (accentLight);
    g.fillEllipse (428.0f, 706.0f, 44.0f, 44.0f);
    g.setColour (background);
    g.drawEllipse (428.0f, 706.0f, 44.0f, 44.0f, 4.0f);

    // Muzzle.
    g.setColour (accentLight.interpolatedWith (juce::Colours::white, 0.35f));
    g.fillEllipse (330.0f, 480.0f, 240.0f, 190.0f);

    // Eyes with a catch light.
    for (const float eyeX : {355.0f, 545.0f})
    {
        g.setColour (background);
        g.fillEllipse (eyeX - 30.0f, 380.0f, 60.0f, 64.0f);
        g.setColour (juce::Colours::white.withAlpha (0.85f));
        g.fillEllipse (eyeX - 12.0f, 392.0f, 16.0f, 16.0f);
    }

    // Nose and mouth.
    juce::Path nose;
    nose.startNewSubPath (395.0f, 515.0f);
    nose.quadraticTo (450.0f, 495.0f, 505.0f, 515.0f);
    nose.quadraticTo (490.0f, 570.0f, 450.0f, 578.0f);
    nose.quadraticTo (410.0f, 570.0f, 395.0f, 515.0f);
    nose.closeSubPath();
    g.setColour (background);
    g.fillPath (nose);

    juce::Path mouth;
    mouth.startNewSubPath (450.0f, 578.0f);
    mouth.lineTo (450.0f, 612.0f);
    mouth.quadraticTo (415.0f, 640.0f, 385.0f, 612.0f);
    mouth.startNewSubPath (450.0f, 612.0f);
    mouth.quadraticTo (485.0f, 640.0f, 515.0f, 612.0f);
    g.strokePath (mouth, juce::PathStrokeType (9.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    return image;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: gouge_image_generator <repository folder>\n";
        return 2;
    }

    const juce::File repository (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const auto images = repository.getChildFile ("resources/images");
    images.createDirectory();

    const bool written = writePng (drawWordmark (repository.getChildFile ("resources/fonts/ChakraPetch-Bold.ttf")),
                                   images.getChildFile ("wordmark.png")) &&
                         writePng (drawDog(), images.getChildFile ("dog.png"));
    return written ? 0 : 1;
}
