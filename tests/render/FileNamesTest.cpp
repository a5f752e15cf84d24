// Every option that names a file takes any name the file system takes: letters of any script,
// emoji, spaces, a leading dash, and on Linux bytes that are not UTF-8 at all.
#include "cli/RenderOptions.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>

#if JUCE_LINUX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    bool dotSlash; // "--out ./-name": otherwise the name is given as it is
};

const Naming namings[] = {
    {"letters of another script", [] (const std::string& role) { return "Canción " + role + ".wav"; }, false},
    {"emoji", [] (const std::string& role) { return "\xf0\x9f\xa5\x81" + role + ".wav"; }, false},
    {"spaces", [] (const std::string& role) { return "  a name  with spaces " + role + ".wav"; }, false},
    {"a leading dash as ./", [] (const std::string& role) { return "-" + role + ".wav"; }, true},
    {"bytes that are not UTF-8", [] (const std::string& role) { return "caf\xe9 " + role + "\xff.wav"; }, false},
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

TEST (RenderFileNames, RelativeNamesWorkInAFolderDeeperThanTheLimitOnAPath)
{
    // A folder whose absolute name passes PATH_MAX, made and entered one step at a time (as cp and
    // the shell can work there): relative names must stay relative, never be made absolute.
    const auto root = fs::path (test::freshOutputFolder ("deep").getFullPathName().toStdString());
    test::writeWav (juce::File (root.native() + "/main.wav"), test::makeBass (2, 9600, rate), rate);
    test::writeWav (juce::File (root.native() + "/kick.wav"), test::makeKicks (1, 9600, rate), rate);

    const std::string step (200, 'd');
    std::vector<int> folders{open (root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    ASSERT_GE (folders.back(), 0);
    for (size_t depth = 0; depth * (step.size() + 1) <= PATH_MAX; ++depth)
    {
        ASSERT_EQ (mkdirat (folders.back(), step.c_str(), 0755), 0);
        folders.push_back (openat (folders.back(), step.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_GE (folders.back(), 0);
    }
    const int deep = folders.back();
    for (const auto* name : {"main.wav", "kick.wav"})
        ASSERT_EQ (linkat (folders.front(), name, deep, name, 0), 0);

    test::WordsRun there;
    there.workingFolderDescriptor = deep;
    const std::vector<std::string> words{"--main",  "main.wav",  "--sidechain", "kick.wav", "--out",  "out.wav",
                                         "--stats", "stats.csv", "--cut-map",   "map.png",  "--quiet"};
    const auto run = test::runRendererWords (words, there);
    EXPECT_EQ (run.exitCode, 0) << run.output;
    // Again over the outputs it wrote: the replacing path works there too.
    auto again = words;
    again.push_back ("--force");
    const auto replaced = test::runRendererWords (again, there);
    EXPECT_EQ (replaced.exitCode, 0) << replaced.output;

    // Read back through the descriptor's own short name.
    const auto deepByDescriptor = fs::path ("/proc/self/fd") / std::to_string (deep);
    EXPECT_EQ (test::entriesIn (deepByDescriptor),
               (std::vector<std::string>{"kick.wav", "main.wav", "map.png", "out.wav", "stats.csv"}));
    EXPECT_EQ (test::readSoundFile (deepByDescriptor / "out.wav").getNumSamples(), 9600);

    // fs::remove_all cannot name what lies that deep: each folder is removed from its parent.
    for (const auto& name : test::entriesIn (deepByDescriptor))
        unlinkat (deep, name.c_str(), 0);
    for (size_t level = folders.size() - 1; level > 0; --level)
    {
        close (folders[level]);
        EXPECT_EQ (unlinkat (folders[level - 1], step.c_str(), AT_REMOVEDIR), 0);
    }
    close (folders.front());
}

TEST (RenderFileNames, ControlCharactersInANameAreShownEscapedInMessages)
{
    // A name is the user's (or an attacker's) bytes: printed as they are, an escape sequence would
    // clear or recolour the terminal, a carriage return would write over the message, a newline
    // forge a line of its own. Text in any script stays as it is.
    const auto folder = fs::path (test::freshOutputFolder ("control-names").getFullPathName().toStdString());
    test::writeWav (juce::File (folder.native() + "/main.wav"), test::makeBass (2, 4800, rate), rate);
    test::writeWav (juce::File (folder.native() + "/kick.wav"), test::makeKicks (1, 4800, rate), rate);

    const struct
    {
        const char* what;
        std::string name;
        std::string shown;
    } names[] = {
        {"escape sequences", "x\x1b[2J\x1b[31m.wav", "x\\x1B[2J\\x1B[31m.wav"},
        {"a carriage return", "take\rover.wav", "take\\x0Dover.wav"},
        {"a bell", "ding\a.wav", "ding\\x07.wav"},
        {"a newline", "one\ntwo.wav", "one\\x0Atwo.wav"},
        {"delete", "rub\x7f.wav", "rub\\x7F.wav"},
        {"a C1 control (CSI)",
         "c1\xc2\x9b"
         "2J.wav",
         "c1\\xC2\\x9B"
         "2J.wav"},
        {"letters of other scripts", "Canci\xc3\xb3n \xe9\x9f\xb3.wav", "Canci\xc3\xb3n \xe9\x9f\xb3.wav"},
    };

    for (const auto& [what, name, shown] : names)
    {
        SCOPED_TRACE (what);
        // A main file that is not there, and an output that is (refused without --force).
        const auto missing =
            test::runRendererWords ({"--main", (folder / name).native(), "--sidechain", (folder / "kick.wav").native(),
                                     "--out", (folder / "out.wav").native(), "--quiet"});
        std::ofstream (folder / name) << "taken";
        const auto taken =
            test::runRendererWords ({"--main", (folder / "main.wav").native(), "--sidechain",
                                     (folder / "kick.wav").native(), "--out", (folder / name).native(), "--quiet"});
        fs::remove (folder / name);

        for (const auto* run : {&missing, &taken})
        {
            EXPECT_EQ (run->exitCode, exitFailure) << run->output;
            const auto bytes = run->output.toStdString();
            EXPECT_NE (bytes.find ("/" + shown + "'"), std::string::npos) << bytes;
            // One line, and no control character but its end.
            EXPECT_EQ (bytes.find_first_of (std::string ("\x1b\r\a\x7f", 4)), std::string::npos) << bytes;
            EXPECT_EQ (bytes.find ("\n"), bytes.size() - 1) << bytes;
            EXPECT_EQ (bytes.find ("\xc2\x9b"), std::string::npos) << bytes;
        }
    }
}
} // namespace gouge::render
#endif
