// Outputs are whole or not there, and never replace what is not a regular file.
#include "cli/RenderOptions.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <fstream>
#include <thread>

#if JUCE_LINUX
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace gouge::render
{
namespace
{
namespace fs = std::filesystem;
// Frames per second for every input here: the default 24000 frames last half a second, the 96000
// of the racing test two seconds.
constexpr double rate = 48000.0;

fs::path folderFor (const char* name)
{
    return fs::path (test::freshOutputFolder (name).getFullPathName().toStdString());
}

/** A folder with a short main file and sidechain. */
struct Inputs
{
    // The folder is set in the initialiser list because main() and kick(), which the body calls,
    // build their paths from it.
    explicit Inputs (const char* name, int length = 24000)
        : folder (folderFor (name))
    {
        test::writeSoundFile (main(), test::makeBass (2, length, rate), rate, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
        test::writeSoundFile (kick(), test::makeKicks (1, length, rate), rate, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    }

    fs::path main() const { return folder / "main.wav"; }
    fs::path kick() const { return folder / "kick.wav"; }

    // Builds the argument list for one run. There is no --force unless a test passes it in more,
    // so by default an output that exists already makes the run fail.
    std::vector<std::string> render (const fs::path& out, std::vector<std::string> more = {}) const
    {
        std::vector<std::string> words{"--main", main().native(), "--sidechain", kick().native(),
                                       "--out",  out.native(),    "--quiet"};
        words.insert (words.end(), more.begin(), more.end());
        return words;
    }

    fs::path folder;
};

mode_t modeOf (const fs::path& path)
{
    // The keyword struct is needed because a function named stat hides the type. The empty braces
    // zero the mode, so if lstat fails none of the S_IS checks holds.
    struct stat info
    {
    };
    // lstat looks at the name itself: for a link it gives the link's own mode, not that of the
    // file it leads to. The S_ISLNK checks depend on this.
    lstat (path.c_str(), &info);
    return info.st_mode;
}
} // namespace

TEST (RenderOutputSafety, NamesThatAreNoRegularFileAreNeverReplaced)
{
    const Inputs inputs ("irregular-outputs");
    const auto& folder = inputs.folder;
    // Opening a FIFO for writing blocks while nobody reads it, so a renderer that opened the
    // output before looking at its type would hang here instead of failing.
    ASSERT_EQ (mkfifo ((folder / "fifo.wav").c_str(), 0644), 0);
    fs::create_symlink (folder / "fifo.wav", folder / "link-to-fifo.wav");
    fs::create_symlink ("/dev/null", folder / "link-to-null.wav");
    // nothing.wav is never created. Writing through the link would create it, and the comparison
    // of the folder's entries would show the new name.
    fs::create_symlink (folder / "nothing.wav", folder / "dangling.wav");
    fs::create_directory (folder / "folder.wav");

    // Each message is only a part that the output must contain. The last name is 300 + 4 = 304
    // bytes, over the 255 that Linux file systems usually allow for one name.
    const std::pair<fs::path, const char*> cases[] = {
        {"/dev/null", "--out: '/dev/null' is a device, not a regular file; gouge-render writes only regular files"},
        {folder / "fifo.wav", "is a FIFO, not a regular file"},
        {folder / "link-to-fifo.wav", "is a link to a FIFO, not a regular file"},
        {folder / "link-to-null.wav", "is a link to a device, not a regular file"},
        {folder / "dangling.wav", "is a link to nothing"},
        {folder / "folder.wav", "is a folder"},
        {folder / "folder.wav/", "ends in a separator: name the file, not a folder"},
        {folder / "new-folder/", "ends in a separator"},
        {folder / "no-folder/out.wav", "does not exist"},
        {folder / (std::string (300, 'x') + ".wav"), "the name is longer than the file system allows"},
    };

    // Taken once, after the irregular names are made: no run may add or remove an entry, so the
    // same list holds for every case, with --force and without.
    const auto before = test::entriesIn (folder);
    for (const auto& [out, message] : cases)
        for (const bool force : {false, true})
        {
            const auto run = test::runRendererWords (
                inputs.render (out, force ? std::vector<std::string>{"--force"} : std::vector<std::string>{}));
            EXPECT_EQ (run.exitCode, exitFailure) << out;
            EXPECT_TRUE (run.output.contains (message)) << out << ": " << run.output;
            EXPECT_EQ (test::entriesIn (folder), before) << out;
        }

    // entriesIn compares names alone, so a FIFO or link replaced by a regular file of the same
    // name would go unnoticed above, and /dev/null lies outside the folder. Hence the types are
    // checked too.
    EXPECT_TRUE (S_ISCHR (modeOf ("/dev/null")));
    EXPECT_TRUE (S_ISFIFO (modeOf (folder / "fifo.wav")));
    EXPECT_TRUE (S_ISLNK (modeOf (folder / "link-to-null.wav")));
}

TEST (RenderOutputSafety, ReplacingAFileKeepsItsPermissionsAndItsLinks)
{
    const Inputs inputs ("replaced-outputs");
    const auto& folder = inputs.folder;

    // A name just under the file system's limit works: no temporary name is derived from it.
    const auto longName = folder / (std::string (250, 'n') + ".wav");
    // The name has 250 + 4 = 254 bytes. With a limit of 255, a temporary name made by adding two
    // or more characters to it could not be created.
    const auto longRun = test::runRendererWords (inputs.render (longName));
    EXPECT_EQ (longRun.exitCode, 0) << longRun.output;

    test::writeSoundFile (folder / "shared.wav", test::makeKicks (1, 10, rate), rate, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // Set explicitly, since the umask shapes the mode of a new file. Neither 0640 nor 0600 is the
    // 0644 a new file commonly gets, so a mode that was not carried over shows.
    ASSERT_EQ (chmod ((folder / "shared.wav").c_str(), 0640), 0);
    // The link's text is relative and is resolved from the folder that holds the link, so it leads
    // to the shared.wav beside it.
    fs::create_symlink ("shared.wav", folder / "link.wav");
    test::writeSoundFile (folder / "private.wav", test::makeKicks (1, 10, rate), rate,
                          SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    ASSERT_EQ (chmod ((folder / "private.wav").c_str(), 0600), 0);

    // out is the name given to --out, target the regular file that must receive the audio. The
    // mode is read at target, because modeOf on link.wav would report the link's own.
    for (const auto& [out, target, mode] : {std::tuple{folder / "private.wav", folder / "private.wav", 0600},
                                            std::tuple{folder / "link.wav", folder / "shared.wav", 0640}})
    {
        const auto run = test::runRendererWords (inputs.render (out, {"--force"}));
        ASSERT_EQ (run.exitCode, 0) << out << ": " << run.output;
        EXPECT_EQ (modeOf (target) & 07777, (mode_t)mode) << out;
        // The old files hold 10 frames and the inputs 24000, so the length proves that the
        // target's content was replaced.
        EXPECT_EQ (test::readSoundFile (target).getNumSamples(), 24000) << out;
    }
    EXPECT_TRUE (S_ISLNK (modeOf (folder / "link.wav")));
}

TEST (RenderOutputSafety, ForceNeverFollowsALinkAnotherUserLeftInASharedFolder)
{
    // In a folder like /tmp (sticky, everyone may write), another user links the output's name to a
    // file of the user's: --force must not write through that link, as the kernel's protected_symlinks
    // rule would not open it. A link of the user's own or of the folder's owner is followed.
    if (geteuid() != 0)
        GTEST_SKIP() << "making a link another user's takes root (lchown)";
    const Inputs inputs ("planted-links");
    const auto shared = inputs.folder / "shared";
    fs::create_directory (shared);
    // Plain numbers are enough for chown and lchown; no accounts need exist. The two must differ
    // from each other and from the user running the test, or the cases would merge.
    constexpr uid_t folderOwner = 23456, otherUser = 12345;
    ASSERT_EQ (chown (shared.c_str(), folderOwner, folderOwner), 0);
    ASSERT_EQ (chmod (shared.c_str(), 01777), 0);
    const auto ownFolder = inputs.folder / "own";
    fs::create_directory (ownFolder);

    struct Case
    {
        const char* what;
        uid_t linkOwner;
        bool followed;
        bool throughALinkOfTheUsers; // --out names a link of the user's own that leads to the one in shared
    };
    const Case cases[] = {
        {"another user's link", otherUser, false, false},
        {"another user's link, reached through the user's own", otherUser, false, true},
        {"the user's own link", geteuid(), true, false},
        {"the folder owner's link", folderOwner, true, false},
    };

    // Every round rebuilds the victim and the links, because a followed link leaves audio in
    // victim.txt and create_symlink fails on a name that exists.
    for (const auto& [what, linkOwner, followed, throughALinkOfTheUsers] : cases)
    {
        SCOPED_TRACE (what);
        const auto victim = inputs.folder / "victim.txt"; // a file of the user's, elsewhere
        std::ofstream (victim, std::ios::trunc) << "the user's own file";
        const auto planted = shared / "out.wav";
        fs::remove (planted);
        fs::create_symlink (victim, planted);
        // lchown changes the owner of the link itself; chown would follow it and give away
        // victim.txt instead.
        ASSERT_EQ (lchown (planted.c_str(), linkOwner, linkOwner), 0);
        // In the indirect case the chain is own/out.wav, shared/out.wav, victim.txt. The refusal
        // must still name the link in the shared folder, not the name given to --out.
        const auto out = throughALinkOfTheUsers ? ownFolder / "out.wav" : planted;
        if (throughALinkOfTheUsers)
        {
            fs::remove (out);
            fs::create_symlink (planted, out);
        }
        const auto sharedBefore = test::entriesIn (shared);
        const auto before = test::entriesIn (inputs.folder);

        const auto run = test::runRendererWords (inputs.render (out, {"--force"}));
        EXPECT_TRUE (S_ISLNK (modeOf (planted)));
        EXPECT_EQ (test::entriesIn (shared), sharedBefore);
        EXPECT_EQ (test::entriesIn (inputs.folder), before);
        if (followed)
        {
            EXPECT_EQ (run.exitCode, 0) << run.output;
            EXPECT_EQ (test::readSoundFile (victim).getNumSamples(), 24000);
            continue;
        }

        EXPECT_EQ (run.exitCode, exitFailure) << run.output;
        EXPECT_TRUE (run.output.contains ("--out: '" + planted.string() +
                                          "' is a link that another user (uid 12345) "
                                          "left in a shared folder"))
            << run.output;
        EXPECT_TRUE (run.output.contains ("protected_symlinks")) << run.output;
        EXPECT_EQ (juce::File (victim.native()).loadFileAsString(), "the user's own file");
    }
}

TEST (RenderOutputSafety, EveryOutputIsWholeOrAbsentOnAFullDisk)
{
    const Inputs inputs ("full-disk", 48000);
    const auto full = inputs.folder / "small-disk";
    fs::create_directory (full);
    // A small file system of its own where the tests may mount one, else a limit on file sizes.
    const bool mounted = mount ("tmpfs", full.c_str(), "tmpfs", 0, "size=64k") == 0;
    const long long sizeLimit = mounted ? -1 : 60000;

    struct Case
    {
        const char* what;
        std::vector<std::string> more; // the outputs beside --out
        bool outOnFullDisk;
    };
    const auto at = [&full] (const char* name) { return (full / name).native(); };
    const auto beside = [&inputs] (const char* name) { return (inputs.folder / name).native(); };
    // In the last case the audio and the cut map go to the roomy folder and only the statistics
    // fail, so outputs that could be written whole must be absent as well.
    const Case cases[] = {
        {"audio", {}, true},
        {"cut map", {"--cut-map", at ("map.png")}, false},
        {"snapshot", {"--snapshot", at ("editor.png")}, false},
        {"stats after a whole audio file", {"--stats", at ("stats.csv"), "--cut-map", beside ("map.png")}, false},
    };

    for (const auto& [what, more, outOnFullDisk] : cases)
    {
        SCOPED_TRACE (what);
        if (! mounted && ! outOnFullDisk)
            continue; // a limit on file sizes holds for every file: only the audio's case can be shown
        // What is left free is less than any of the outputs needs.
        if (mounted)
        {
            const auto filler = std::string (64 * 1024, 'f');
            // The stream truncates the filler each round. It is empty for the audio, which must
            // outgrow the 64 KiB by itself; otherwise its 65536 bytes take up the whole file
            // system.
            std::ofstream (full / "filler", std::ios::binary) << (outOnFullDisk ? std::string() : filler);
        }
        const auto before = test::entriesIn (full);
        const auto beforeBeside = test::entriesIn (inputs.folder);

        const auto out = outOnFullDisk ? full / "out.wav" : inputs.folder / "out.wav";
        test::WordsRun limited;
        limited.fileSizeLimitBytes = sizeLimit;
        const auto run = test::runRendererWords (inputs.render (out, more), limited);
        // The checks in this loop are EXPECT rather than ASSERT: a failed ASSERT returns from the
        // test at once and would skip the umount at the end.
        EXPECT_EQ (run.exitCode, exitFailure) << run.output;
        EXPECT_TRUE (run.output.contains ("cannot write '")) << run.output;
        EXPECT_TRUE (run.output.contains ("the disk refused the data")) << run.output;
        EXPECT_EQ (test::entriesIn (full), before);
        EXPECT_EQ (test::entriesIn (inputs.folder), beforeBeside);
    }

    if (mounted)
        umount (full.c_str());
}

TEST (RenderOutputSafety, OfTwoRunsRacingForOneNameOneWinsAndTheOtherLeavesNothing)
{
    const Inputs inputs ("racing", 96000);
    const auto out = inputs.folder / "out.wav";
    const auto before = test::entriesIn (inputs.folder);

    std::vector<test::RunResult> results (2);
    std::vector<std::thread> runs;
    // Each thread writes only its own element of results, which is sized beforehand and never
    // grows, so the references stay valid and no lock is needed. The results are read only after
    // both joins.
    for (auto& result : results)
        runs.emplace_back ([&] { result = test::runRendererWords (inputs.render (out)); });
    for (auto& run : runs)
        run.join();

    const int winners = (results[0].exitCode == 0) + (results[1].exitCode == 0);
    EXPECT_EQ (winners, 1) << results[0].output << results[1].output;
    for (const auto& result : results)
        if (result.exitCode != 0)
        {
            EXPECT_EQ (result.exitCode, exitFailure);
            EXPECT_TRUE (result.output.contains ("already exists (use --force to replace it)")) << result.output;
        }

    auto expected = before;
    expected.push_back ("out.wav");
    // The comparison depends on order, so the appended name must be sorted into place.
    std::sort (expected.begin(), expected.end());
    EXPECT_EQ (test::entriesIn (inputs.folder), expected);

    // The same race made certain: the name appears while the render runs, and stays as it was.
    const auto late = inputs.folder / "late.wav";
    const auto child = test::startRendererWords (inputs.render (late));
    // Waiting until the child writes puts the file's appearance after the start of the render, so
    // the refusal has to come when the output is put in place.
    ASSERT_TRUE (test::waitUntilWritingInto (child, inputs.folder));
    std::ofstream (late) << "keep me";
    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    // WEXITSTATUS means something only after a normal exit, so WIFEXITED comes first; a child
    // ended by a signal fails the check.
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == exitFailure);
    EXPECT_EQ (juce::File (late.native()).loadFileAsString(), "keep me");
}
} // namespace gouge::render
#endif
