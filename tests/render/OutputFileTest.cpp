// An output file on every system: hidden while unfinished, visible under its name once committed,
// gone when it never is.
#include "io/OutputFile.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace gouge::render
{
namespace
{
namespace fs = std::filesystem;

std::unique_ptr<OutputFile> startFile (const fs::path& target, bool replace, const char* text)
{
    juce::String error;
    auto file = OutputFile::create (target, replace, error);
    EXPECT_NE (file, nullptr) << error;
    if (file != nullptr)
    {
        EXPECT_TRUE (file->write (text, strlen (text)));
        EXPECT_EQ (file->flush ((std::int64_t)strlen (text)), "");
    }
    return file;
}
} // namespace

TEST (RenderOutputFile, IsHiddenUntilCommittedAndThenVisibleUnderItsName)
{
    // The hidden attribute of Windows goes with a file that is moved: the output must not keep it.
    const struct
    {
        const char* name;
        bool somethingThereFirst; // a file takes the name before the commit, which replaces it
    } cases[] = {{"a new name", false}, {"a file replaced", true}};

    for (const auto& [name, somethingThereFirst] : cases)
    {
        SCOPED_TRACE (name);
        const auto folder = test::asPath (test::freshOutputFolder ("output-file-hidden"));
        const auto target = folder / "out.txt";
        auto file = startFile (target, true, "finished");
        ASSERT_NE (file, nullptr);

        for (const auto& entry : test::entriesIn (folder))
        {
            EXPECT_TRUE (test::asFile (folder / entry).isHidden()) << entry << " shows while unfinished";
        }
        if (somethingThereFirst)
        {
            ASSERT_TRUE (test::asFile (target).replaceWithText ("old"));
        }

        EXPECT_EQ (file->commit(), "");
        file.reset();
        EXPECT_EQ (test::entriesIn (folder), std::vector<std::string>{"out.txt"});
        EXPECT_FALSE (test::asFile (target).isHidden());
        EXPECT_EQ (test::asFile (target).loadFileAsString(), "finished");
    }
}

TEST (RenderOutputFile, LeavesNothingWhenNeverCommitted)
{
    const auto folder = test::asPath (test::freshOutputFolder ("output-file-dropped"));
    startFile (folder / "out.txt", false, "unfinished");
    EXPECT_TRUE (test::entriesIn (folder).empty());
}

TEST (RenderOutputFile, ANameTakenBeforeTheCommitIsKeptWithoutReplace)
{
    const auto folder = test::asPath (test::freshOutputFolder ("output-file-taken"));
    const auto target = folder / "out.txt";
    auto file = startFile (target, false, "mine");
    ASSERT_NE (file, nullptr);
    ASSERT_TRUE (test::asFile (target).replaceWithText ("theirs"));

    EXPECT_TRUE (file->commit().endsWith ("already exists (use --force to replace it)"));
    file.reset();
    EXPECT_EQ (test::entriesIn (folder), std::vector<std::string>{"out.txt"});
    EXPECT_EQ (test::asFile (target).loadFileAsString(), "theirs");
}
} // namespace gouge::render
