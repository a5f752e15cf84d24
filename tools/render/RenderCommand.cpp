#include "RenderCommand.h"

#include "base/EditorDisplay.h"
#include "base/FilePaths.h"
#include "base/Interruption.h"
#include "base/MemoryHeadroom.h"
#include "base/StandardStreams.h"
#include "base/SystemError.h"
#include "cli/ParameterSettings.h"
#include "demo/DemoSignals.h"
#include "demo/DemoSummary.h"
#include "engine/ParameterIds.h"
#include "engine/VornikGougeProcessor.h"
#include "engine/dsp/DspConstants.h"
#include "io/AudioInput.h"
#include "io/PendingOutputs.h"
#include "io/SoundFileReader.h"
#include "report/CutMapPainter.h"
#include "report/CutStatistics.h"
#include "report/EditorSnapshot.h"
#include "report/RenderProvenance.h"
#include "run/FileRenderInput.h"
#include "run/OfflineRenderer.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <ostream>
#include <system_error>

namespace gouge::render
{
namespace
{
constexpr const char* programName = "gouge-render";
constexpr double progressAboveSeconds = 5.0; // shorter renders finish before a progress line would help

/** A failure with its one-line message and exit status. */
struct Failure
{
    juce::String message;
    int exitCode = exitFailure;

    bool failed() const { return message.isNotEmpty(); }
};

Failure usageError (const juce::String& message) { return {message, exitUsage}; }
Failure fileError (const juce::String& message) { return {message, exitFailure}; }

juce::String quoted (const std::filesystem::path& path) { return "'" + describePath (path) + "'"; }

/** The same file on disk: one inode through links, or the same path once
 * resolved. */
bool isSameFile (const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::error_code error;
    if (std::filesystem::equivalent (a, b, error) && ! error)
        return true;

    std::error_code errorA, errorB;
    const auto canonicalA = std::filesystem::weakly_canonical (a, errorA);
    const auto canonicalB = std::filesystem::weakly_canonical (b, errorB);
    return a == b || (! errorA && ! errorB && canonicalA == canonicalB);
}

struct NamedFile
{
    juce::String option;
    std::filesystem::path file;
};

/** Every output checked before anything is read or written: not an input, not
   another output, and a name that may be written (OutputFile::checkTarget). */
Failure checkOutputs (const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs, bool force)
{
    for (size_t i = 0; i < outputs.size(); ++i)
    {
        const auto& [option, target] = outputs[i];

        for (const auto& input : inputs)
            if (isSameFile (target, input.file))
                return usageError (option + " " + quoted (target) + " is the same file as " + input.option +
                                   "; choose another output path");

        for (size_t j = 0; j < i; ++j)
            if (isSameFile (target, outputs[j].file))
                return usageError (option + " and " + outputs[j].option + " name the same file " + quoted (target));

        if (const auto error = OutputFile::checkTarget (target, force); error.isNotEmpty())
            return fileError (option + ": " + error);
    }

    return {};
}

/** The progress line on standard error: percent and speed, at most a few times
   a second while a terminal shows it, then one closing line with the speed. */
class ProgressLine
{
public:
    ProgressLine (std::ostream& stream, bool enabled, double audioSeconds)
        : err (stream)
        , shown (enabled && audioSeconds > progressAboveSeconds)
        , totalSeconds (audioSeconds)
        , updating (shown && standardErrorIsTerminal())
    {
    }

    void update (double doneSeconds, double elapsedSeconds)
    {
        if (! updating || elapsedSeconds - lastShownSeconds < 0.2)
            return;

        lastShownSeconds = elapsedSeconds;
        err << "\r" << programName << ": rendering " << juce::roundToInt (100.0 * doneSeconds / totalSeconds) << "% ("
            << speed (doneSeconds, elapsedSeconds) << "x real time)" << std::flush;
    }

    void finish (double elapsedSeconds)
    {
        if (shown)
            err << (updating ? "\r" : "") << programName << ": rendered " << juce::String (totalSeconds, 1)
                << " s of audio in " << juce::String (elapsedSeconds, 2) << " s ("
                << speed (totalSeconds, elapsedSeconds) << "x real time)\n"
                << std::flush;
    }

    static juce::String speed (double audioSeconds, double elapsedSeconds)
    {
        return juce::String (audioSeconds / juce::jmax (elapsedSeconds, 1.0e-6), 1);
    }

private:
    std::ostream& err;
    bool shown;
    double totalSeconds;
    bool updating;
    double lastShownSeconds = -1.0;
};

/** A processor set up the way the command line asks. */
std::unique_ptr<VornikGougeProcessor> makeProcessor (const RenderOptions& options, Failure& failure)
{
    auto processor = std::make_unique<VornikGougeProcessor>();
    if (const auto error = applyParameterSettings (*processor, options); error.isNotEmpty())
        failure = usageError (error);

    return processor;
}

juce::String describeSettings (const VornikGougeProcessor& processor)
{
    juce::String text;
    for (const auto* id : {ParameterIds::amount, ParameterIds::attack, ParameterIds::release, ParameterIds::smooth})
    {
        const auto* parameter = processor.parameters.getParameter (id);
        text << (text.isEmpty() ? "" : ", ") << parameter->getName (32).toLowerCase() << " "
             << formatNumber (processor.parameters.getRawParameterValue (id)->load()) << " " << parameter->getLabel();
    }

    return text;
}

/** The end of the snapshot's moment when --at gives it: the picture shows the processor after the
    block holding the sample before it. Without --at the moment is the block of the largest cut,
    known only as the render goes (snapshotMomentIn). */
std::optional<std::int64_t> snapshotEndSample (const RenderOptions& options, double sampleRate, std::int64_t length)
{
    if (! options.snapshotSeconds.has_value())
        return std::nullopt;
    return juce::jlimit ((std::int64_t)1, length, (std::int64_t) (*options.snapshotSeconds * sampleRate) + 1);
}

/** Both input files opened and checked, streamed block by block; their warnings
 * go to err. */
Failure openInputs (const RenderOptions& options, std::unique_ptr<FileRenderInput>& input, std::ostream* err)
{
    juce::String error;
    auto main = SoundFileReader::open (options.mainFile, "main file", 2, error);
    if (main == nullptr)
        return fileError (error);
    auto sidechain = SoundFileReader::open (options.sidechainFile, "sidechain file", 2, error);
    if (sidechain == nullptr)
        return fileError (error);

    if (err != nullptr)
        for (const auto* reader : {main.get(), sidechain.get()})
            if (reader->getLengthWarning().isNotEmpty())
                *err << programName << ": warning: " << reader->getLengthWarning() << "\n" << std::flush;

    input = std::make_unique<FileRenderInput> (std::move (main), std::move (sidechain));
    return {};
}

/** Whether both inputs still are what the render read: same size, times and file. */
Failure checkInputsUnchanged (const FileRenderInput& input)
{
    for (const auto* reader : {&input.getMainReader(), &input.getSidechainReader()})
        if (const auto error = reader->checkUnchanged(); error.isNotEmpty())
            return fileError (error);
    return {};
}

Failure interrupted()
{
    const int signalNumber = InterruptionWatch::caughtSignal();
    return {"interrupted (signal " + juce::String (signalNumber) + "); no output was written", 128 + signalNumber};
}

/** The outputs a render writes, in the order they are checked. */
std::vector<NamedFile> renderOutputs (const RenderOptions& options)
{
    std::vector<NamedFile> outputs{{"--out", options.outputFile}};
    if (options.wantsCutMap())
        outputs.push_back ({"--cut-map", options.cutMapFile});
    if (options.wantsSnapshot())
        outputs.push_back ({"--snapshot", options.snapshotFile});
    if (options.wantsStats())
        outputs.push_back ({"--stats", options.statsFile});
    return outputs;
}

/** The options that depend on the main file: the snapshot's moment and the
 * pre-roll's length. */
Failure checkAgainstMainFile (const RenderOptions& options, const FileRenderInput& input)
{
    const double rate = input.getSampleRate();
    const double durationSeconds = (double)input.getLength() / rate;
    if (options.snapshotSeconds.has_value() && *options.snapshotSeconds > durationSeconds)
    {
        // As many decimals as show the time beyond the length: "5.0001 ... 0..5", never "5 ... 0..5".
        for (int decimals = 3;; ++decimals)
            if (const auto at = formatNumber (*options.snapshotSeconds, decimals),
                length = formatNumber (durationSeconds, decimals);
                decimals >= 17 || at.getDoubleValue() > length.getDoubleValue())
                return usageError ("--at " + at + " is outside the main file's length 0.." + length + " s");
    }

    const auto longestPreRoll = (std::int64_t) (maxPreRollSeconds * rate);
    if (options.preRollSamples > longestPreRoll)
        return usageError ("--pre-roll " + juce::String ((juce::int64)options.preRollSamples) +
                           " is more than a minute at the main file's rate (at most " + juce::String (longestPreRoll) +
                           " samples at " + formatNumber (rate) + " Hz)");
    return {};
}

/** What the streamed render gathers for the pictures and the summary; for --snapshot, the display
    frames before the moment. */
struct RenderFigures
{
    CutColumns columns;
    CutStatistics statistics;
    std::optional<DisplayFrameTrail> displayFrames;
    std::optional<std::int64_t> snapshotEnd; // --at's moment; otherwise the largest cut's block
};

/** Whether the block from start to end is the snapshot's moment: the one holding --at's moment, or
    the first block of a new largest cut (the statistics hold it already). */
bool snapshotMomentIn (const RenderFigures& figures, std::int64_t start, std::int64_t end)
{
    if (figures.snapshotEnd.has_value())
        return start < *figures.snapshotEnd && *figures.snapshotEnd <= end;
    return figures.statistics.largestCutStart() == start;
}

/** Streams the inputs through the processor into the audio output, gathering
 * the figures. */
Failure streamRender (const RenderOptions& options, VornikGougeProcessor& processor, FileRenderInput& input,
                      PendingOutputs& pending, RenderFigures& figures, RenderOutcome& outcome, std::ostream& err)
{
    const double rate = input.getSampleRate();
    const auto length = input.getLength();
    const double durationSeconds = (double)length / rate;
    if (options.keepWholeRender)
    {
        outcome.output.setSize (2, (int)length);
        outcome.history = CutHistory{OfflineRenderer::blockSize / rate, {}};
    }

    ProgressLine progress (err, ! options.quiet, durationSeconds);
    const auto startTicks = juce::Time::getHighResolutionTicks();
    const auto elapsed = [startTicks]
    { return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks); };

    OfflineRenderer renderer (processor, rate, input, (int)options.preRollSamples);
    if (figures.displayFrames.has_value())
        renderer.setDisplayFrameTrail (&*figures.displayFrames);
    for (std::int64_t start = 0, blocks = 1; renderer.renderNextBlock(); start = renderer.getPosition(), ++blocks)
    {
        const auto& block = renderer.getBlockOutput();
        const int numSamples = block.getNumSamples();
        if (! pending.writeAudio (block, numSamples))
            return fileError (pending.describeAudioFailure());

        figures.columns.add (renderer.getBlockCuts());
        figures.statistics.add (renderer.getBlockCuts(), start, numSamples);
        if (figures.displayFrames.has_value() && snapshotMomentIn (figures, start, renderer.getPosition()))
            figures.displayFrames->keepMoment (renderer.getPosition());
        if (options.keepWholeRender)
            renderer.appendLastBlockTo (outcome.output, &outcome.history);

        if (blocks % 64 == 0)
        {
            if (InterruptionWatch::caughtSignal() != 0)
                return interrupted();
            progress.update ((double)renderer.getPosition() / rate, elapsed());
        }
    }

    // A file that changed under the render gave other audio than it holds now:
    // nothing is kept.
    if (auto failure = checkInputsUnchanged (input); failure.failed())
        return failure;
    if (renderer.hasFailed())
        return fileError ("the main file " + quoted (options.mainFile) + " or the sidechain file " +
                          quoted (options.sidechainFile) + " could not be read to its end");
    if (const auto error = pending.finishAudio(); error.isNotEmpty())
        return fileError (error);

    outcome.realTimeMultiple = durationSeconds / juce::jmax (elapsed(), 1.0e-6);
    progress.finish (elapsed());
    return {};
}

/** One line about NaN or infinite samples in the main file: the processor
   silences them, but the user should know that the file holds them. */
void reportNonFiniteSamples (const SoundFileReader& main, std::ostream& err)
{
    if (main.getNonFiniteCount() == 0)
        return;

    err << programName << ": warning: " << main.getDescription() << " holds " << main.getNonFiniteCount()
        << " samples that are not numbers (NaN or infinite), the first at "
        << formatNumber ((double)main.getFirstNonFiniteSample() / main.sampleRate, 6) << " s (sample "
        << main.getFirstNonFiniteSample() << ")\n"
        << std::flush;
}

Failure addCutMap (const RenderOptions& options, const VornikGougeProcessor& processor, const RenderFigures& figures,
                   PendingOutputs& pending)
{
    const float amount = processor.parameters.getRawParameterValue (ParameterIds::amount)->load();
    const auto title = describePath (options.mainFile.filename()) + " against " +
                       describePath (options.sidechainFile.filename()) + " (" + describeSettings (processor) + ")";
    const auto picture = CutMapPainter (figures.columns, gouge::fullCutDb * amount * 0.01f, title).paint();
    if (const auto error = pending.addPng (options.cutMapFile, picture); error.isNotEmpty())
        return fileError (error);
    return {};
}

/** The editor, made once after the render, shows the display frames the render kept before the
 * moment. */
Failure addSnapshot (const RenderOptions& options, VornikGougeProcessor& processor, const RenderFigures& figures,
                     PendingOutputs& pending)
{
    if (const auto display = checkEditorCanBeDrawn(); display.failed())
        return fileError ("--snapshot: " + display.getErrorMessage() + "; nothing was written");

    EditorSnapshot snapshot (processor);
    const auto picture = snapshot.capture (figures.displayFrames->getMomentFrames());
    if (InterruptionWatch::caughtSignal() != 0)
        return interrupted();
    if (! picture.isValid())
        return fileError ("the editor could not be pictured");
    if (const auto error = pending.addPng (options.snapshotFile, picture); error.isNotEmpty())
        return fileError (error);
    return {};
}

/** A picture drawn only where there is memory for it (JUCE's drawing does not check its allocations,
    hasMemoryHeadroom), and a refused allocation while drawing is a message too, never a crash. */
template <typename Draw>
Failure drawWithMemory (const char* option, const char* what, std::size_t headroom, Draw&& draw)
{
    const auto outOfMemory = [&]
    { return fileError (juce::String (option) + ": not enough memory to draw " + what + "; nothing was written"); };
    if (! hasMemoryHeadroom (headroom))
        return outOfMemory();
    try
    {
        return draw();
    }
    catch (const std::bad_alloc&)
    {
        return outOfMemory();
    }
}

/** The render: checks, the streamed audio, then the pictures and the summary,
   then every output put under its name together. */
Failure renderFiles (const RenderOptions& options, std::ostream& err, RenderOutcome& outcome)
{
    if (auto failure = checkOutputs ({{"--main", options.mainFile}, {"--sidechain", options.sidechainFile}},
                                     renderOutputs (options), options.force);
        failure.failed())
        return failure;
    juce::String error;
    const auto* format = findOutputFormat (options.outputFile, options.floatOutput, "--out", error);
    if (format == nullptr)
        return usageError (error);

    Failure failure;
    auto processor = makeProcessor (options, failure);
    if (failure.failed())
        return failure;
    if (const auto warning = describeEmptyCutRange (*processor); warning.isNotEmpty())
        err << programName << ": warning: " << warning << "\n" << std::flush;

    std::unique_ptr<FileRenderInput> input;
    if (failure = openInputs (options, input, &err); failure.failed())
        return failure;
    if (failure = checkAgainstMainFile (options, *input); failure.failed())
        return failure;

    const double rate = input->getSampleRate();
    const auto length = input->getLength();
    const InterruptionWatch interruptions; // from before the first output file
    PendingOutputs pending (options.force);
    if (error = pending.startAudio (options.outputFile, *format, input->getMainChannels(), length, rate,
                                    options.floatOutput);
        error.isNotEmpty())
        return fileError (error);

    const auto numFrames = (length + OfflineRenderer::blockSize - 1) / OfflineRenderer::blockSize;
    RenderFigures figures{CutMapPainter::makeColumns (numFrames, OfflineRenderer::blockSize / rate), {}, {}, {}};
    if (options.wantsSnapshot())
    {
        figures.displayFrames.emplace (*processor, rate);
        figures.snapshotEnd = snapshotEndSample (options, rate, length);
    }
    outcome.sampleRate = rate;
    if (failure = streamRender (options, *processor, *input, pending, figures, outcome, err); failure.failed())
        return failure;
    reportNonFiniteSamples (input->getMainReader(), err);

    if (options.wantsCutMap())
        if (failure = drawWithMemory ("--cut-map", "the cut map", cutMapHeadroomBytes,
                                      [&] { return addCutMap (options, *processor, figures, pending); });
            failure.failed())
            return failure;
    if (options.wantsStats())
        if (error = pending.addText (options.statsFile,
                                     describeProvenance (options, *input, *processor) + figures.statistics.toCsv());
            error.isNotEmpty())
            return fileError (error);
    if (options.wantsSnapshot())
        if (failure = drawWithMemory ("--snapshot", "the editor's picture", snapshotHeadroomBytes,
                                      [&] { return addSnapshot (options, *processor, figures, pending); });
            failure.failed())
            return failure;

    if (InterruptionWatch::caughtSignal() != 0)
        return interrupted();
    // The inputs once more just before the outputs are put in place: a file written during the render
    // (even with its time put back) or replaced under its name gave other audio than it holds now.
    if (failure = checkInputsUnchanged (*input); failure.failed())
        return failure;
    if (error = pending.commit(); error.isNotEmpty())
        return fileError (error);

    return {};
}

Failure runDemo (const RenderOptions& demoOptions, std::ostream& out, std::ostream& err)
{
    const auto folder = demoOptions.demoFolder;
    std::error_code code;
    if (std::filesystem::exists (folder, code) && ! std::filesystem::is_directory (folder, code))
        return fileError ("--demo " + quoted (folder) + " is a file, not a folder");
    if (! std::filesystem::is_directory (folder, code) && ! std::filesystem::create_directory (folder, code))
        return fileError ("cannot create the demo folder " + quoted (folder) + ": " +
                          SystemError::fromErrorCode (code).describe());

    auto options = demoOptions;
    options.mainFile = folder / "bass.wav";
    options.sidechainFile = folder / "kick.wav";
    options.outputFile = folder / "bass-ducked.wav";
    options.cutMapFile = folder / "cut-map.png";
    options.snapshotFile = folder / "editor.png";

    // Every file the demo writes, checked before any is written; the user gave
    // only --demo.
    if (auto failure = checkOutputs ({},
                                     {{"--demo", options.mainFile},
                                      {"--demo", options.sidechainFile},
                                      {"--demo", options.outputFile},
                                      {"--demo", options.cutMapFile},
                                      {"--demo", options.snapshotFile}},
                                     options.force);
        failure.failed())
        return failure;

    Failure failure;
    makeProcessor (options,
                   failure); // refuses out-of-range values before anything is written
    if (failure.failed())
        return failure;

    const auto demo = synthesiseDemo();
    PendingOutputs inputs (options.force);
    for (const auto& [file, samples] :
         {std::pair{options.mainFile, &demo.bass}, std::pair{options.sidechainFile, &demo.kick}})
        if (const auto error = inputs.addAudio (file, *samples, DemoSignals::sampleRate, false); error.isNotEmpty())
            return fileError (error);
    if (const auto error = inputs.commit(); error.isNotEmpty())
        return fileError (error);

    options.force = true;           // the demo replaces its own earlier outputs, checked above
    options.keepWholeRender = true; // ten seconds, for the summary
    RenderOutcome outcome;
    if (auto renderFailure = renderFiles (options, err, outcome); renderFailure.failed())
        return renderFailure;

    LoadedAudio bassIn;
    if (const auto error = loadAudioFile (options.mainFile, "demo bass", 2, bassIn); error.isNotEmpty())
        return fileError (error);

    const auto summary = summariseDemo (demo, bassIn.samples, outcome.output, outcome.history);
    out << "Demo written to " << describePath (folder) << ":\n"
        << "  bass.wav and kick.wav (the inputs), bass-ducked.wav (the bass "
           "after the plug-in),\n"
        << "  cut-map.png (the cuts over time), editor.png (the editor at the "
           "largest cut)\n"
        << "Rendered at " << juce::String (outcome.realTimeMultiple, 1) << "x real time.\n"
        << summary.describe() << std::flush;
    return {};
}

/** Text for standard output; a refused write (a full disk, a closed pipe) is an
 * error. */
bool writeAll (std::ostream& out, const juce::String& text)
{
    out << text << std::flush;
    return out.good();
}
} // namespace

int runCommand (const std::vector<std::string>& arguments, const std::filesystem::path& workingFolder,
                std::ostream& out, std::ostream& err)
{
    if (arguments.empty())
    {
        err << helpText();
        return exitUsage;
    }

    const auto parsed = parseCommandLine (arguments, workingFolder);
    if (parsed.error.isNotEmpty())
    {
        err << programName << ": " << parsed.error << "\n";
        return exitUsage;
    }

    if (parsed.options.showHelp || parsed.options.showVersion)
    {
        if (writeAll (out, parsed.options.showHelp ? helpText() : versionText()))
            return exitSuccess;
        err << programName << ": write error: " << SystemError::fromErrno (errno).describe() << "\n";
        return exitFailure;
    }

    RenderOutcome outcome;
    const auto failure =
        parsed.options.isDemo() ? runDemo (parsed.options, out, err) : renderFiles (parsed.options, err, outcome);
    if (failure.failed())
    {
        err << programName << ": " << failure.message << "\n";
        return failure.exitCode;
    }

    if (! out.flush().good())
    {
        err << programName << ": write error: " << SystemError::fromErrno (errno).describe() << "\n";
        return exitFailure;
    }
    return exitSuccess;
}
} // namespace gouge::render
