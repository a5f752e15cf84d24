#include "EditorTestSupport.h"

#include "editor/VornikTooltips.h"
#include "support/SoftwareImage.h"

#include <gtest/gtest.h>

#include <memory>

#if JUCE_WINDOWS
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace
{
const juce::String switchEnglish = "Language of these hover tips: English / Spanish";
const juce::String switchSpanish = juce::String::fromUTF8 ("Idioma de estos textos de ayuda: inglés / español");

// A window holding a VornikTooltips, its switch and two registered controls, on the desktop.
class TipsWindow
{
public:
    TipsWindow()
    {
        window.setBounds (100, 100, 200, 80);
        tips = std::make_unique<VornikTooltips> (window);
        window.addAndMakeVisible (tips->langSwitch);
        tips->langSwitch.setBounds (70, 60, 60, 17);
        window.addAndMakeVisible (slider);
        tips->add (slider, "slider tip", juce::String::fromUTF8 ("ayuda del control deslizante"));
        window.addAndMakeVisible (toggle);
        tips->add (toggle, "toggle tip", {});
        window.addToDesktop (0);
        window.setVisible (true);
    }

    ~TipsWindow()
    {
        tips.reset();
        window.removeFromDesktop();
    }

    juce::Component window;
    juce::Slider slider;
    juce::ToggleButton toggle;
    std::unique_ptr<VornikTooltips> tips;
};

class TooltipsTest : public ::testing::Test
{
protected:
    void writeSettings (const juce::MemoryBlock& bytes)
    {
        settings.getSettingsFile().getParentDirectory().createDirectory();
        ASSERT_TRUE (settings.getSettingsFile().replaceWithData (bytes.getData(), bytes.getSize()));
    }

    void writeSettings (const char* text) { writeSettings (juce::MemoryBlock (text, strlen (text))); }

    juce::MemoryBlock readSettings() const
    {
        juce::MemoryBlock content;
        settings.getSettingsFile().loadFileAsData (content);
        return content;
    }

    editortest::ScopedSettingsFolder settings;
};

#if JUCE_WINDOWS
/** JUCE's File::setLastModificationTime cannot give a folder a time on Windows: it opens the name
    without FILE_FLAG_BACKUP_SEMANTICS, which a folder needs. */
bool setFolderModificationTime (const juce::File& folder, juce::Time time)
{
    const auto handle = CreateFileW (folder.getFullPathName().toWideCharPointer(), FILE_WRITE_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;

    // 100-nanosecond steps since 1601, as JUCE counts them.
    const auto steps = (ULONGLONG)(time.toMilliseconds() + 11644473600000LL) * 10000;
    const FILETIME modified{(DWORD)steps, (DWORD)(steps >> 32)};
    const bool set = SetFileTime (handle, nullptr, nullptr, &modified) != 0;
    CloseHandle (handle);
    return set;
}
#else
bool setFolderModificationTime (const juce::File& folder, juce::Time time)
{
    return folder.setLastModificationTime (time);
}
#endif

void expectLanguage (TipsWindow& tipsWindow, int language)
{
    EXPECT_EQ (tipsWindow.tips->getLanguage(), language);
    EXPECT_EQ (tipsWindow.tips->langSwitch.getLanguage(), language);
    EXPECT_EQ (tipsWindow.tips->langSwitch.getTooltip(), language == 1 ? switchSpanish : switchEnglish);
    EXPECT_EQ (tipsWindow.slider.getTooltip(),
               language == 1 ? juce::String::fromUTF8 ("ayuda del control deslizante") : juce::String ("slider tip"));
    // An empty Spanish text falls back to the English one.
    EXPECT_EQ (tipsWindow.toggle.getTooltip(), "toggle tip");
}
} // namespace

TEST_F (TooltipsTest, TheSettingsFileLivesInTheVornikFolderOfTheApplicationDataFolder)
{
    EXPECT_EQ (VornikTooltips::getSettingsFileLocation(), settings.getSettingsFile());

    VornikTooltips::setApplicationDataFolder ({});
    EXPECT_EQ (VornikTooltips::getSettingsFileLocation(),
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                   .getChildFile ("vornik/suite-settings.txt"));
    VornikTooltips::setApplicationDataFolder (settings.getFolder());
}

TEST_F (TooltipsTest, WithoutAFileTheTipsAreEnglishAndTheFirstClickWritesSpanishInThirteenBytes)
{
    TipsWindow tipsWindow;
    expectLanguage (tipsWindow, 0);
    EXPECT_FALSE (settings.getSettingsFile().getParentDirectory().exists());

    editortest::clickAt (tipsWindow.tips->langSwitch, {45.0f, 8.0f});

    expectLanguage (tipsWindow, 1);
    EXPECT_EQ (readSettings(), juce::MemoryBlock ("tooltips=es\r\n", 13));

    editortest::clickAt (tipsWindow.tips->langSwitch, {15.0f, 8.0f});

    expectLanguage (tipsWindow, 0);
    EXPECT_EQ (readSettings(), juce::MemoryBlock ("tooltips=en\r\n", 13));
    EXPECT_EQ (settings.getSettingsFile().getParentDirectory().getNumberOfChildFiles (
                   juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles),
               1);
}

TEST_F (TooltipsTest, EveryPointOfTheSwitchFlipsTheLanguageAlsoTheSelectedHalf)
{
    // EN half while English, ES half while Spanish, the border, the far corner.
    const juce::Point<float> points[] = {{10.0f, 8.0f}, {50.0f, 8.0f}, {0.5f, 0.5f}, {59.0f, 16.0f}};
    TipsWindow tipsWindow;
    int expected = 0;

    for (const auto& point : points)
    {
        editortest::clickAt (tipsWindow.tips->langSwitch, point);
        expected = 1 - expected;
        SCOPED_TRACE (point.toString());
        expectLanguage (tipsWindow, expected);
    }
}

TEST_F (TooltipsTest, AMarkerInsideOtherTextCountsAsSpanishAndTheNextClickLeavesTheSingleLine)
{
    writeSettings ("theme=dark\nsomething tooltips=es trailing\nvolume=3\n");
    TipsWindow tipsWindow;
    expectLanguage (tipsWindow, 1);

    editortest::clickAt (tipsWindow.tips->langSwitch, {20.0f, 8.0f});

    expectLanguage (tipsWindow, 0);
    EXPECT_EQ (readSettings(), juce::MemoryBlock ("tooltips=en\r\n", 13));
}

TEST_F (TooltipsTest, AnotherWindowStartsWithTheLanguageTheLastClickSaved)
{
    TipsWindow first;
    editortest::clickAt (first.tips->langSwitch, {20.0f, 8.0f});

    TipsWindow second;
    expectLanguage (second, 1);
    // Two open windows keep their own languages.
    editortest::clickAt (second.tips->langSwitch, {20.0f, 8.0f});
    expectLanguage (second, 0);
    expectLanguage (first, 1);
}

TEST_F (TooltipsTest, BadSettingsContentMeansEnglishUnlessTheMarkerIsThere)
{
    juce::Random random (1234);
    juce::MemoryBlock garbage (4096);
    random.fillBitsRandomly (garbage.getData(), garbage.getSize());

    juce::MemoryBlock garbageWithMarker (garbage);
    garbageWithMarker.append ("\0tooltips=es\0", 13);
    garbageWithMarker.append (garbage.getData(), garbage.getSize());

    juce::MemoryBlock severalMegabytes (8 * 1024 * 1024);
    severalMegabytes.fillWith ('x');
    juce::MemoryBlock severalMegabytesWithMarkerAtTheEnd (severalMegabytes);
    severalMegabytesWithMarkerAtTheEnd.append ("tooltips=es", 11);

    const struct
    {
        const char* name;
        juce::MemoryBlock content;
        int expectedLanguage;
    } cases[] = {
        {"empty file", {}, 0},
        {"English line", juce::MemoryBlock ("tooltips=en\r\n", 13), 0},
        {"marker cut short", juce::MemoryBlock ("tooltips=e", 10), 0},
        {"upper case", juce::MemoryBlock ("TOOLTIPS=ES", 11), 0},
        {"binary garbage", garbage, 0},
        {"marker between NUL bytes in garbage", garbageWithMarker, 1},
        {"several megabytes", severalMegabytes, 0},
        {"several megabytes, marker at the end", severalMegabytesWithMarkerAtTheEnd, 1},
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        writeSettings (testCase.content);
        TipsWindow tipsWindow;
        expectLanguage (tipsWindow, testCase.expectedLanguage);
    }
}

TEST_F (TooltipsTest, ASettingsFileThatCannotBeReadAsAFileMeansEnglish)
{
    const auto file = settings.getSettingsFile();
    file.getParentDirectory().createDirectory();

    {
        SCOPED_TRACE ("a folder in its place");
        ASSERT_TRUE (file.createDirectory());
        file.getChildFile ("tooltips=es").create();
        TipsWindow tipsWindow;
        expectLanguage (tipsWindow, 0);

        // A click still flips the language, leaves the folder as it is, and does not hold the window
        // while a replacement is retried (which sleeps 400 ms in all before it gives up): no
        // replacement is tried, so no temporary file comes and goes beside the settings file, and
        // the settings folder keeps the old modification time given to it here.
        const auto settingsFolder = file.getParentDirectory();
        const juce::Time longAgo (2001, 0, 1, 12, 0);
        ASSERT_TRUE (setFolderModificationTime (settingsFolder, longAgo));
        editortest::clickAt (tipsWindow.tips->langSwitch, {20.0f, 8.0f});
        EXPECT_EQ (settingsFolder.getLastModificationTime(), longAgo) << "a replacement of the file was tried";
        expectLanguage (tipsWindow, 1);
        EXPECT_TRUE (file.isDirectory());
        EXPECT_TRUE (file.getChildFile ("tooltips=es").existsAsFile());
        ASSERT_TRUE (file.deleteRecursively());
    }
    {
        SCOPED_TRACE ("a link that points to itself");
        ASSERT_TRUE (file.createSymbolicLink (file, true));
        TipsWindow tipsWindow;
        expectLanguage (tipsWindow, 0);
        ASSERT_TRUE (file.deleteFile());
    }
#if ! JUCE_WINDOWS
    {
        // Whoever runs the test, root included, cannot read these as a settings file.
        SCOPED_TRACE ("a FIFO in its place that nobody writes to");
        ASSERT_EQ (mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
        TipsWindow tipsWindow; // reading it would block here for ever
        expectLanguage (tipsWindow, 0);
        ASSERT_TRUE (file.deleteFile());
    }
    {
        SCOPED_TRACE ("a link to a device that never ends");
        ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (file, true));
        TipsWindow tipsWindow;
        expectLanguage (tipsWindow, 0);
        ASSERT_TRUE (file.deleteFile());
    }
#endif
    {
        SCOPED_TRACE ("no read permission");
        writeSettings ("tooltips=es");
        ASSERT_TRUE (file.setReadOnly (true));
        ASSERT_EQ (chmod (file.getFullPathName().toRawUTF8(), 0), 0);
        // A superuser still reads it; then the content counts as for any file.
        const int expected = file.hasReadAccess() ? 1 : 0;
        TipsWindow tipsWindow;
        expectLanguage (tipsWindow, expected);
    }
}

TEST_F (TooltipsTest, AnUnwritableSettingsFolderStillChangesTheLanguageInTheOpenWindow)
{
    // A plain file where the "vornik" folder should be: neither the folder nor the
    // settings file can be created, whoever runs the test.
    const auto blocker = settings.getFolder().getChildFile ("vornik");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));

    TipsWindow tipsWindow;
    editortest::clickAt (tipsWindow.tips->langSwitch, {20.0f, 8.0f});
    expectLanguage (tipsWindow, 1);
    editortest::clickAt (tipsWindow.tips->langSwitch, {20.0f, 8.0f});
    expectLanguage (tipsWindow, 0);

    EXPECT_TRUE (blocker.existsAsFile());
    EXPECT_EQ (blocker.loadFileAsString(), "not a folder");
}

TEST_F (TooltipsTest, TheSwitchLightensUnderTheMouseAndMarksTheSelectedHalf)
{
    TipsWindow tipsWindow;
    auto& langSwitch = tipsWindow.tips->langSwitch;
    // A point of the unselected ES half that no letter reaches.
    const auto backgroundAt = [&langSwitch] {
        return gouge::test::softwareSnapshot (langSwitch, {0, 0, 60, 17}).getPixelAt (32, 3);
    };

    editortest::hoverAt (tipsWindow.window, {5.0f, 5.0f});
    EXPECT_EQ (backgroundAt().getARGB(), 0xff0d0f18u);

    editortest::hoverAt (langSwitch, {45.0f, 8.0f});
    EXPECT_EQ (backgroundAt().getARGB(), 0xff2c2e36u);

    // The selected EN half carries the accent pill; the ES half does not.
    const auto image = gouge::test::softwareSnapshot (langSwitch, {0, 0, 60, 17});
    EXPECT_NE (image.getPixelAt (4, 4).getARGB(), image.getPixelAt (33, 4).getARGB());
}
