#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace gouge::render::test
{
/** build/test-output/render/<name>, emptied first. */
juce::File freshOutputFolder (const juce::String& name);

/** Writes samples as a WAV file (bitsPerSample 32 means float). */
void writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate,
               int bitsPerSample = 32);

/** Reads a whole audio file; empty buffer if it cannot be read. */
juce::AudioBuffer<float> readAudio (const juce::File& file, double* sampleRate = nullptr);

/** numChannels channels of a signal given per channel and sample index. */
juce::AudioBuffer<float> makeSignal (int numChannels, int numSamples, const std::function<float (int, int)>& sampleAt);

/** A bass-like main signal: a few low partials with slow movement. */
juce::AudioBuffer<float> makeBass (int numChannels, int numSamples, double sampleRate);

/** A kick-like sidechain: decaying low thumps every half second. */
juce::AudioBuffer<float> makeKicks (int numChannels, int numSamples, double sampleRate);

/** The outcome of running the gouge-render executable. */
struct RunResult
{
    int exitCode = -1;   // -1 when it did not exit by itself (a crash, a timeout): see output
    juce::String output; // the captured stream
};

enum class Capture
{
    standardOutput,
    standardError
};

/** Runs gouge-render with the arguments, capturing one of its streams; asNobody runs it
    as an unprivileged user (so file permissions apply even when the tests run as root). */
RunResult runRenderer (const juce::StringArray& arguments, Capture capture = Capture::standardError,
                       bool asNobody = false);

/** True when runRenderer can run as an unprivileged user, or the tests already are one. */
bool canTestPermissions();

/** Names of the files in folder, hidden ones included, sorted. */
juce::StringArray fileNamesIn (const juce::File& folder);

/** The text with each "\r\n" as "\n": what the renderer writes to a text-mode stream on Windows,
    compared with the text the tests expect. */
juce::String normaliseLineEnds (const juce::String& text);

/** A path as a juce::File and back, through UTF-8 (a name that is not UTF-8 does not survive). */
juce::File asFile (const std::filesystem::path& path);
std::filesystem::path asPath (const juce::File& file);

/** How runRendererWords runs gouge-render. */
struct WordsRun
{
    std::filesystem::path workingFolder;      // empty: the tests' own
    int workingFolderDescriptor = -1;         // an open folder to work in instead (fchdir), for a folder whose
                                              // path is too long to name; Linux and macOS only
    std::string standardOutput = "/dev/null"; // where its standard output goes (on Windows "/dev/null" is NUL)
    long long fileSizeLimitBytes = -1;        // RLIMIT_FSIZE, -1 for none (SIGXFSZ ignored: writes fail instead);
                                              // Windows has none, and refuses the run
    long long addressSpaceLimitBytes = -1;    // RLIMIT_AS (ulimit -v), -1 for none; Windows refuses the run
};

/** Runs gouge-render with arguments that are the user's bytes, capturing its standard error: on Linux
    and macOS raw bytes (names that are not UTF-8 too), on Windows UTF-8 handed over as the wide
    command line, each word arriving exactly as given. Build a path's word with pathBytes. */
RunResult runRendererWords (const std::vector<std::string>& arguments, const WordsRun& settings = {});

/** Every name in folder (hidden ones included) as pathBytes gives it, sorted. */
std::vector<std::string> entriesIn (const std::filesystem::path& folder);

// Linux and macOS only, as are the tests that use them: a renderer watched while it runs.

/** A gouge-render started by startRendererCapturing: its process and the read end of its standard error. */
struct StartedRenderer
{
    int pid = -1; // -1 when it could not be started
    int standardError = -1;
};

/** Starts gouge-render as runRendererWords does and returns at once, so a test can act while it runs. */
StartedRenderer startRendererCapturing (const std::vector<std::string>& arguments, const WordsRun& settings = {});

/** Reads what the started renderer says on standard error until it ends, and its exit. */
RunResult finishRenderer (const StartedRenderer& started);

/** Starts gouge-render with raw-byte arguments, its output streams to /dev/null; the child's id. */
int startRendererWords (const std::vector<std::string>& arguments);

/** Waits until the running renderer pid holds a file open for writing in folder (its unfinished
    output, named or not); false if it ended first. named, when given, tells whether that file has a
    (temporary) name. */
bool waitUntilWritingInto (int pid, const std::filesystem::path& folder, bool* named = nullptr);

/** Reads a whole file through the renderer's own reader (libsndfile); empty if it cannot be read.
    format: libsndfile's format of the file, when given. */
juce::AudioBuffer<float> readSoundFile (const std::filesystem::path& file, double* sampleRate = nullptr,
                                        int* format = nullptr);

/** Writes samples through libsndfile in a format of its own (SF_FORMAT_* container | encoding). */
bool writeSoundFile (const std::filesystem::path& file, const juce::AudioBuffer<float>& samples, double sampleRate,
                     int format);

} // namespace gouge::render::test
