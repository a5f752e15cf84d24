// Opens the editor of the built VST3 bundle, hosted the way a DAW hosts it, in a real
// window on the X server, with audio and a live sidechain running; captures the
// screen at the initial, the smallest and the largest size and saves the pictures
// under build/test-output/editor/.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "support/RealTimeAudioThread.h"
#include "support/SoftwareImage.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

/** One connection to the X server for the test's own screen reading. */
class XConnection
{
public:
    XConnection()
    {
        // The window system's own connection is already up; a second one may need a moment.
        for (int attempt = 0; attempt < 20 && display == nullptr; ++attempt)
            if ((display = XOpenDisplay (nullptr)) == nullptr)
                juce::Thread::sleep (50);
    }

    ~XConnection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    bool isOpen() const noexcept { return display != nullptr; }

    juce::Rectangle<int> screenSize() const
    {
        const auto screen = DefaultScreen (display);
        return {DisplayWidth (display, screen), DisplayHeight (display, screen)};
    }

    /** Parks the pointer in the screen's bottom right corner, away from the window. */
    void parkPointer() const
    {
        const auto size = screenSize();
        XWarpPointer (display, None, RootWindow (display, DefaultScreen (display)), 0, 0, 0, 0, size.getWidth() - 1,
                      size.getHeight() - 1);
        XSync (display, False);
    }

    /** Pixels of an area of the screen, as the user sees them. */
    juce::Image capture (juce::Rectangle<int> area) const
    {
        const auto screen = DefaultScreen (display);
        auto* pixels = XGetImage (display, RootWindow (display, screen), area.getX(), area.getY(),
                                  (unsigned int)area.getWidth(), (unsigned int)area.getHeight(), AllPlanes, ZPixmap);
        if (pixels == nullptr)
            return {};

        const auto* visual = DefaultVisual (display, screen);
        const auto channel = [] (unsigned long pixel, unsigned long mask)
        {
            if (mask == 0)
                return (juce::uint8)0;
            int shift = 0;
            while (((mask >> shift) & 1) == 0)
                ++shift;
            return (juce::uint8) (((pixel & mask) >> shift) * 255 / (mask >> shift));
        };

        auto image = gouge::test::softwareImage (area.getWidth(), area.getHeight(), juce::Image::RGB);
        {
            juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < area.getHeight(); ++y)
                for (int x = 0; x < area.getWidth(); ++x)
                {
                    const auto pixel = XGetPixel (pixels, x, y);
                    data.setPixelColour (x, y,
                                         juce::Colour (channel (pixel, visual->red_mask),
                                                       channel (pixel, visual->green_mask),
                                                       channel (pixel, visual->blue_mask)));
                }
        }

        XDestroyImage (pixels);
        return image;
    }

private:
    Display* display = nullptr;
};

/** Pixels in the cut half of the spectrum display (below its corner tags) drawn in the light accent. */
int countCutBarPixels (const juce::Image& shot)
{
    // The display sits 32 px from the left and 90 px from the top; its plot starts 48 px
    // further right, its cut half runs from 10 px down to the centre line.
    const auto plotLeft = 32 + 48;
    const auto plotRight = shot.getWidth() - 532 + 32 - 48;
    const auto centreLine = 90 + 10 + (shot.getHeight() - 126 - 20 - 16) / 2;
    int count = 0;

    for (int y = 90 + 32; y < centreLine; ++y)
        for (int x = plotLeft; x < plotRight; ++x)
        {
            const auto pixel = shot.getPixelAt (x, y);
            if (pixel.getRed() > 170 && pixel.getBlue() > 190 && pixel.getRed() > pixel.getGreen() + 40)
                ++count;
        }

    return count;
}

class EditorWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The plug-in finds its settings file under the home folder: give it an empty one.
        if (const auto* home = std::getenv ("HOME"))
            savedHome = home;
        setenv ("HOME", temporaryHome.getFullPathName().toRawUTF8(), 1);
        temporaryHome.createDirectory();

        formats.addFormat (new juce::VST3PluginFormat());
        juce::OwnedArray<juce::PluginDescription> found;
        formats.getFormat (0)->findAllTypesForFile (found, GOUGE_VST3_BUNDLE);
        ASSERT_EQ (found.size(), 1) << "bundle: " << GOUGE_VST3_BUNDLE;
        description = *found[0];
    }

    void TearDown() override
    {
        if (savedHome.isNotEmpty())
            setenv ("HOME", savedHome.toRawUTF8(), 1);
        else
            unsetenv ("HOME");
        temporaryHome.deleteRecursively();
    }

    static void pump (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

    juce::File temporaryHome = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                   .getChildFile ("gouge-window-home-" + juce::Uuid().toDashedString());
    juce::String savedHome;
    juce::AudioPluginFormatManager formats;
    juce::PluginDescription description;
};
} // namespace

TEST_F (EditorWindow, TheHostedEditorShowsLiveCutsAtItsThreeSizes)
{
    const XConnection x11;
    ASSERT_TRUE (x11.isOpen());
    ASSERT_GE (x11.screenSize().getWidth(), 1740) << "needs the test command's 1920 x 1080 Xvfb screen";
    ASSERT_GE (x11.screenSize().getHeight(), 1040) << "needs the test command's 1920 x 1080 Xvfb screen";
    x11.parkPointer();

    juce::String error;
    auto plugin = formats.createPluginInstance (description, sampleRate, blockSize, error);
    ASSERT_NE (plugin, nullptr) << error;

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (plugin->setBusesLayout (layout));
    plugin->prepareToPlay (sampleRate, blockSize);

    {
        gouge::test::RealTimeAudioThread audio (*plugin, sampleRate, blockSize, 11);
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 1000);
        EXPECT_EQ (editor->getHeight(), 560);

        editor->setTopLeftPosition (20, 20);
        editor->addToDesktop (0);
        editor->setVisible (true);

        const auto outputFolder = juce::File (GOUGE_TEST_OUTPUT_DIR).getChildFile ("editor");
        outputFolder.createDirectory();
        const std::pair<int, int> sizes[] = {{1000, 560}, {880, 520}, {1700, 1000}};

        for (const auto& [width, height] : sizes)
        {
            SCOPED_TRACE (juce::String (width) + " x " + juce::String (height));
            editor->setSize (width, height);
            pump (600);
            ASSERT_EQ (editor->getBounds().withZeroOrigin(), juce::Rectangle<int> (width, height));

            // A busy machine may take longer to paint the resized window and run the audio that
            // lights its bars: read the screen again until it shows them, for up to a minute.
            const auto showsTheFace = [] (const juce::Image& image, int faceX)
            {
                const auto brightness = image.getPixelAt (faceX, 76).getBrightness();
                return brightness > 0.02f && brightness < 0.25f && countCutBarPixels (image) > 200;
            };
            auto shot = x11.capture (editor->getScreenBounds());
            for (int attempt = 0; attempt < 120 && shot.isValid() && ! showsTheFace (shot, width / 2); ++attempt)
            {
                pump (500);
                shot = x11.capture (editor->getScreenBounds());
            }
            ASSERT_TRUE (shot.isValid());
            const auto file =
                outputFolder.getChildFile ("editor-" + juce::String (width) + "x" + juce::String (height) + ".png");
            file.deleteFile();
            {
                juce::FileOutputStream stream (file);
                juce::PNGImageFormat png;
                ASSERT_TRUE (stream.openedOk() && png.writeImageToStream (shot, stream)) << file.getFullPathName();
            }

            // The window shows the plug-in's dark face, not an empty or black window ...
            const auto facePixel = shot.getPixelAt (width / 2, 76);
            EXPECT_LT (facePixel.getBrightness(), 0.25f);
            EXPECT_GT (facePixel.getBrightness(), 0.02f);
            // ... and the cut bars of the live sidechain.
            EXPECT_GT (countCutBarPixels (shot), 200);
        }

        editor.reset();
    }

    EXPECT_FALSE (temporaryHome.getChildFile (".config/vornik/suite-settings.txt").exists());
    plugin->releaseResources();
}
