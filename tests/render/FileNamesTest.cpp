// Every option that names a file takes any name the file system takes: letters of any script,
// emoji, spaces, a leading dash, and on Linux bytes that are not UTF-8 at all.
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

#if JUCE_LINUX
namespace gouge::render
{
namespace
{
namespace fs = std::filesystem;

/** One way of naming files: the file's name for a role, and the words that give it to an option. */
struct Naming
{
    const char* what;
    std::string (*fileName) (const std::string& role);
    bool dashAfterDoubleDash; // "--out -- -name": otherwise the name is given as it is
    bool dotSlash;            // "--out ./-name"
};

const Naming namings[] = {
    {"letters of another script", [] (const std::string& role) { return "Canción " + role + ".wav"; }, false, false},
    {"emoji", [] (const std::string& role) { return "\xf0\x9f\xa5\x81" + role + ".wav"; }, false, false},
    {"spaces", [] (const std::string& role) { return "  a name  with spaces " + role + ".wav"; }, false, false},
    {"a leading dash after --", [] (const std::string& role) { return "-" + role + ".wav"; }, true, false},
    {"a leading dash as ./", [] (const std::string& role) { return "-" + role + ".wav"; }, false, true},
    {"bytes that are not UTF-8", [] (const std::string& role) { return "caf\xe9 " + role + "\xff.wav"; }, false, false},
};

test::WordsRun inFolder (const fs::path& workingFolder)
{
    test::WordsRun settings;
    settings.workingFolder = workingFolder;
    return settings;
}

void addOption (std::vector<std::string>& words, const char* option, const Naming& naming, const std::string& name)
{
    words.push_back (option);
    if (naming.dashAfterDoubleDash)
        words.push_back ("--");
    words.push_back (naming.dotSlash ? "./" + name : name);
}

constexpr double rate = 48000.0;
} // namespace

TEST (RenderFileNames, EveryPathOptionTakesTheNameAsItsBytes)
{
    const auto root = fs::path (test::freshOutputFolder ("names").getFullPathName().toStdString());
    const auto mainSource = root / "main-source.wav";
    const auto kickSource = root / "kick-source.wav";
    test::writeWav (juce::File (mainSource.native()), test::makeBass (2, 9600, rate), rate);
    test::writeWav (juce::File (kickSource.native()), test::makeKicks (1, 9600, rate), rate);

    for (const auto& naming : namings)
    {
        SCOPED_TRACE (naming.what);
        const auto folder = root / naming.what;
        fs::create_directory (folder);
        const auto name = [&naming] (const char* role) { return naming.fileName (role); };
        fs::copy_file (mainSource, folder / name ("main"));
        fs::copy_file (kickSource, folder / name ("kick"));

        // Every path option of a render in one run, relative to the working folder.
        std::vector<std::string> words{"--quiet"};
        addOption (words, "--main", naming, name ("main"));
        addOption (words, "--sidechain", naming, name ("kick"));
        addOption (words, "--out", naming, name ("out"));
        addOption (words, "--stats", naming, name ("stats"));
        addOption (words, "--cut-map", naming, name ("map"));
        addOption (words, "--snapshot", naming, name ("snapshot"));
        const auto run = test::runRendererWords (words, inFolder (folder));
        ASSERT_EQ (run.exitCode, 0) << run.output;

        std::vector<std::string> expected;
        for (const auto* role : {"main", "kick", "out", "stats", "map", "snapshot"})
            expected.push_back (name (role));
        std::sort (expected.begin(), expected.end());
        EXPECT_EQ (test::entriesIn (folder), expected);
        EXPECT_EQ (test::readSoundFile (folder / name ("out")).getNumSamples(), 9600);

        // The demo's folder, by the same kind of name.
        std::vector<std::string> demoWords{"--quiet"};
        addOption (demoWords, "--demo", naming, name ("demo"));
        const auto demo = test::runRendererWords (demoWords, inFolder (folder));
        ASSERT_EQ (demo.exitCode, 0) << demo.output;
        EXPECT_EQ (test::entriesIn (folder / name ("demo")),
                   (std::vector<std::string>{"bass-ducked.wav", "bass.wav", "cut-map.png", "editor.png", "kick.wav"}));
    }
}
} // namespace gouge::render
#endif
