/*
 * Holds the part of writing an output file that does not depend on the system: checking the
 * target's name, starting the file, wording the errors and deciding how the finished file gets its
 * name. create() runs checkTarget() and then open(); the caller writes and flushes, and commit()
 * hands over to placeUnderName(), which looks at the name again and picks moveUnderName() or
 * replaceTarget(). Messages travel as strings, where empty means success. The system calls report
 * a SystemError, and the committed flag tells whether a failure came before or after the file got
 * its name.
 */
#include "io/OutputFile.h"

#include "base/FilePaths.h"
#include "io/OutputFileNames.h"

#include <random>
#include <utility>

namespace gouge::render
{
namespace outputfile
{
namespace fs = std::filesystem;

juce::String quotedPath (const fs::path& path) { return "'" + describePath (path) + "'"; }

// A bare name has no parent path, so "out.wav" gives "." and "takes/out.wav" gives "takes"; an
// empty path could not be opened as a folder.
fs::path folderOf (const fs::path& target) { return target.has_parent_path() ? target.parent_path() : fs::path ("."); }

fs::path newTemporaryName()
{
    static std::mt19937_64 random (std::random_device{}());
    // The remainder has at most 12 digits, so the name is at most 14 + 12 + 5 = 31 characters.
    // Nothing here checks that it is free: open() creates it exclusively and draws another on a
    // clash.
    return ".gouge-render-" + std::to_string (random() % 1000000000000ull) + ".part";
}

fs::path temporaryNameBeside (const fs::path& target) { return folderOf (target) / newTemporaryName(); }
} // namespace outputfile

using namespace outputfile;
using Kind = SystemError::Kind;

juce::String OutputFile::checkTarget (const fs::path& target, bool replace)
{
    const auto name = quotedPath (target);
    // Tested first, because folderOf() would turn "takes/" into "takes" and the later checks would
    // no longer see that the file name is missing.
    if (endsInSeparator (target))
        return name + " ends in a separator: name the file, not a folder (for example " +
               quotedPath (target / "out.wav") + ")";

    const auto folder = folderOf (target);
    // standingAt() looks through links, so a link to a folder passes as a folder.
    const auto folderStanding = standingAt (folder);
    switch (folderStanding.standing)
    {
        case Standing::folder:
            break;
        case Standing::nothing:
        case Standing::danglingLink:
            return "the folder " + quotedPath (folder) + " does not exist";
        case Standing::unusable:
            return "the folder " + quotedPath (folder) + " cannot be used: " + folderStanding.error.describe();
        case Standing::regularFile:
        case Standing::other:
            return quotedPath (folder) + " is not a folder";
    }

    if (! mayCreateIn (folder))
        return "the folder " + quotedPath (folder) + " is not writable";

    const auto at = standingAt (target);
    switch (at.standing)
    {
        case Standing::nothing:
            return {};
        case Standing::regularFile:
            // Comes before the replace test, so a link that must not be followed is refused with
            // or without --force.
            if (at.isLink)
                if (auto refused = describeRefusedLink (target); refused.isNotEmpty())
                    return refused;
            return replace ? juce::String() : name + " already exists (use --force to replace it)";
        case Standing::folder:
            return name + " is a folder";
        case Standing::other:
            return name + (at.isLink ? " is a link to " : " is ") + describeOther (target) +
                   ", not a regular file; gouge-render writes only regular files";
        case Standing::danglingLink:
            return name + " is a link to nothing; remove it or name another file";
        case Standing::unusable:
            return at.error.kind() == Kind::nameTooLong ? name + ": the name is longer than the file system allows"
                                                        : name + " cannot be used: " + at.error.describe();
    }

    return {};
}

OutputFile::OutputFile (fs::path targetPath, bool replaceExisting)
    : target (std::move (targetPath))
    , replace (replaceExisting)
{
}

std::unique_ptr<OutputFile> OutputFile::create (const fs::path& target, bool replace, juce::String& error)
{
    // The assignment also clears an old message: after success, error is empty.
    if (error = checkTarget (target, replace); error.isNotEmpty())
        return nullptr;

    std::unique_ptr<OutputFile> file (new OutputFile (target, replace));
    // On failure the unique_ptr destroys the object, and its destructor releases whatever open()
    // had already acquired.
    if (const auto failure = file->open(); failure.kind() != Kind::none)
    {
        // Where the system cannot tell beforehand (Windows), the refusal to create says it.
        error = failure.kind() == Kind::accessDenied
                    ? "the folder " + quotedPath (folderOf (target)) + " is not writable"
                    : "cannot write " + quotedPath (target) + ": " + failure.describe();
        return nullptr;
    }

    return file;
}

// Reads lastError, which write() and a failed system flush set, so it has a reason to give only
// after one of those has failed.
juce::String OutputFile::describeWriteFailure() const
{
    return "cannot write " + quotedPath (target) + ": " +
           (lastError.kind() == Kind::diskFull ? "the disk refused the data (" + lastError.describe() + ")"
                                               : lastError.describe());
}

// Call once, after flush(): nothing from here on flushes the data.
juce::String OutputFile::commit()
{
    jassert (! committed);
    return placeUnderName();
}

juce::String OutputFile::placeUnderName()
{
    const auto alreadyExists = [this] { return quotedPath (target) + " already exists (use --force to replace it)"; };

    // The name is looked at afresh, since it may have changed since create() checked it.
    const auto at = standingAt (target);
    if (at.standing != Standing::nothing)
    {
        if (at.standing != Standing::regularFile)
            return checkTarget (target, replace);
        if (! replace)
            return alreadyExists();

        // A link to a regular file: the file it names is replaced, the link stays; unless the link
        // is one nobody should follow.
        if (at.isLink)
            if (auto refused = describeRefusedLink (target); refused.isNotEmpty())
                return refused;
        return describePlacingFailure (replaceTarget());
    }

    // Fails if the name appeared meanwhile: of two runs racing for one name, one wins.
    const auto failure = moveUnderName();
    // With replace, a name that appeared after the look above sends this round again, now to
    // replaceTarget(). Once committed is set there is no unfinished file left to place, so a late
    // error must not retry.
    if (failure.kind() == Kind::alreadyExists && ! committed)
        return replace ? placeUnderName() : alreadyExists();
    if (failure.kind() == Kind::nameTooLong && ! committed)
        return quotedPath (target) + ": the name is longer than the file system allows";
    return describePlacingFailure (failure);
}

// Callers run the placing call first, so committed already shows its outcome here.
juce::String OutputFile::describePlacingFailure (const SystemError& failure) const
{
    if (failure.kind() == Kind::none)
        return {};
    if (committed) // in place, but closing it failed: its data may not all be there
        return "cannot write " + quotedPath (target) + ": " + failure.describe();
    return "cannot write " + quotedPath (target) + ": the finished file could not be put in place (" +
           failure.describe() + ")";
}
} // namespace gouge::render
