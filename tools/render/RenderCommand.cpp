#include "RenderCommand.h"

#include "AudioInput.h"
#include "CutMapPainter.h"
#include "CutStatistics.h"
#include "DemoSignals.h"
#include "DemoSummary.h"
#include "EditorSnapshot.h"
#include "FileRenderInput.h"
#include "Interruption.h"
#include "OfflineRenderer.h"
#include "ParameterSettings.h"
#include "PendingOutputs.h"
#include "engine/ParameterIds.h"
#include "engine/VornikGougeProcessor.h"
#include "engine/dsp/DspConstants.h"

#include <cstdio>
#include <filesystem>
#include <ostream>

#if JUCE_WINDOWS
#include <io.h>
#else
#include <unistd.h>
#endif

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

std::filesystem::path toPath (const juce::File& file)
{
    return std::filesystem::path (file.getFullPathName().toWideCharPointer());
}

/** The same file on disk: one inode through links, or the same path once resolved. */
bool isSameFile (const juce::File& a, const juce::File& b)
{
    std::error_code error;
    if (a.exists() && b.exists())
        return std::filesystem::equivalent (toPath (a), toPath (b), error);

    const auto canonicalA = std::filesystem::weakly_canonical (toPath (a), error);
    const auto canonicalB = std::filesystem::weakly_canonical (toPath (b), error);
    return a == b || (! error && canonicalA == canonicalB);
}

struct NamedFile
{
    juce::String option;
    juce::File file;
};

Failure checkOutputs (const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs, bool force)
{
    for (size_t i = 0; i < outputs.size(); ++i)
    {
        const auto& [option, target] = outputs[i];

        for (const auto& input : inputs)
            if (isSameFile (target, input.file))
                return usageError (option + " '" + target.getFullPathName() + "' is the same file as " + input.option +
                                   "; choose another output path");

        for (size_t j = 0; j < i; ++j)
            if (isSameFile (target, outputs[j].file))
                return usageError (option + " and " + outputs[j].option + " name the same file '" +
                                   target.getFullPathName() + "'");

        const auto folder = target.getParentDirectory();
        if (! folder.isDirectory())
            return fileError ("the folder of " + option + " '" + folder.getFullPathName() + "' does not exist");
        if (! folder.hasWriteAccess())
            return fileError ("the folder of " + option + " '" + folder.getFullPathName() + "' is not writable");
        if (target.isDirectory())
            return fileError (option + " '" + target.getFullPathName() + "' is a folder");
        if (target.exists() && ! force)
            return fileError (option + " '" + target.getFullPathName() +
                              "' already exists (use --force to replace it)");
    }

    return {};
}

bool standardErrorIsTerminal()
{
#if JUCE_WINDOWS
    return _isatty (_fileno (stderr)) != 0;
#else
    return isatty (fileno (stderr)) != 0;
#endif
}

/** The progress line on standard error: percent and speed, at most a few times a second
    while a terminal shows it, then one closing line with the speed. */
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

/** The end of the snapshot's moment: the given time, or the block of the largest cut. */
std::int64_t snapshotEndSample (const RenderOptions& options, const CutStatistics& statistics, double sampleRate,
                                std::int64_t length)
{
    if (options.snapshotSeconds.has_value())
        return juce::jmin (length, (std::int64_t) (*options.snapshotSeconds * sampleRate) + 1);

    return statistics.largestCutStart() + 1;
}

/** Both input files opened and checked, streamed block by block. */
Failure openInputs (const RenderOptions& options, std::unique_ptr<FileRenderInput>& input)
{
    std::unique_ptr<juce::AudioFormatReader> main, sidechain;
    if (const auto error = openAudioFile (options.mainFile, "main file", 2, main); error.isNotEmpty())
        return fileError (error);
    if (const auto error = openAudioFile (options.sidechainFile, "sidechain file", 2, sidechain); error.isNotEmpty())
        return fileError (error);

    input = std::make_unique<FileRenderInput> (std::move (main), std::move (sidechain));
    return {};
}

Failure interrupted()
{
    const int signalNumber = InterruptionWatch::caughtSignal();
    return {"interrupted (signal " + juce::String (signalNumber) + "); no output was written", 128 + signalNumber};
}

/** The render itself: stream the inputs through the processor into the output file, gather the
    pictures' and the summary's figures as it goes, then picture and move everything into place. */
Failure renderFiles (const RenderOptions& options, std::ostream& err, RenderOutcome& outcome)
{
    std::vector<NamedFile> outputs{{"--out", options.outputFile}};
    if (options.wantsCutMap())
        outputs.push_back ({"--cut-map", options.cutMapFile});
    if (options.wantsSnapshot())
        outputs.push_back ({"--snapshot", options.snapshotFile});
    if (options.wantsStats())
        outputs.push_back ({"--stats", options.statsFile});

    if (auto failure = checkOutputs ({{"--main", options.mainFile}, {"--sidechain", options.sidechainFile}}, outputs,
                                     options.force);
        failure.failed())
        return failure;

    Failure failure;
    auto processor = makeProcessor (options, failure);
    if (failure.failed())
        return failure;

    std::unique_ptr<FileRenderInput> input;
    if (failure = openInputs (options, input); failure.failed())
        return failure;

    const double rate = input->getSampleRate();
    const auto length = input->getLength();
    const double durationSeconds = (double)length / rate;
    if (options.snapshotSeconds.has_value() && *options.snapshotSeconds > durationSeconds)
        return usageError ("--at " + formatNumber (*options.snapshotSeconds) +
                           " is outside the main file's length 0.." + formatNumber (durationSeconds) + " s");

    const auto longestPreRoll = (std::int64_t) (maxPreRollSeconds * rate);
    if (options.preRollSamples > longestPreRoll)
        return usageError ("--pre-roll " + juce::String ((juce::int64)options.preRollSamples) +
                           " is more than a minute at the main file's rate (at most " + juce::String (longestPreRoll) +
                           " samples at " + formatNumber (rate) + " Hz)");

    const InterruptionWatch interruptions; // from before the first temporary file
    PendingOutputs pending;
    if (const auto error = pending.startWav (options.outputFile, input->getMainChannels(), rate, options.floatOutput);
        error.isNotEmpty())
        return fileError (error);

    const auto numFrames = (length + OfflineRenderer::blockSize - 1) / OfflineRenderer::blockSize;
    auto columns = CutMapPainter::makeColumns (numFrames, OfflineRenderer::blockSize / rate);
    CutStatistics statistics;
    outcome.sampleRate = rate;
    if (options.keepWholeRender)
    {
        outcome.output.setSize (2, (int)length);
        outcome.history = CutHistory{OfflineRenderer::blockSize / rate, {}};
    }

    ProgressLine progress (err, ! options.quiet, durationSeconds);
    const auto startTicks = juce::Time::getHighResolutionTicks();
    const auto elapsed = [startTicks]
    { return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks); };

    const auto preRoll = (int)options.preRollSamples;
    OfflineRenderer renderer (*processor, rate, *input, preRoll);
    for (std::int64_t start = 0, blocks = 1; renderer.renderNextBlock(); start = renderer.getPosition(), ++blocks)
    {
        const auto& block = renderer.getBlockOutput();
        const int numSamples = block.getNumSamples();
        if (! pending.writeWav (block, numSamples))
            return fileError ("cannot write '" + options.outputFile.getFullPathName() + "': the disk refused the data");

        columns.add (renderer.getBlockCuts());
        statistics.add (renderer.getBlockCuts(), start, numSamples);
        if (options.keepWholeRender)
            renderer.appendLastBlockTo (outcome.output, &outcome.history);

        if (blocks % 64 == 0)
        {
            if (InterruptionWatch::caughtSignal() != 0)
                return interrupted();
            progress.update ((double)renderer.getPosition() / rate, elapsed());
        }
    }

    if (renderer.hasFailed())
        return fileError ("the main file '" + options.mainFile.getFullPathName() + "' or the sidechain file '" +
                          options.sidechainFile.getFullPathName() + "' could not be read to its end");
    if (const auto error = pending.finishWav(); error.isNotEmpty())
        return fileError (error);

    outcome.realTimeMultiple = durationSeconds / juce::jmax (elapsed(), 1.0e-6);
    progress.finish (elapsed());

    if (options.wantsCutMap())
    {
        const float amount = processor->parameters.getRawParameterValue (ParameterIds::amount)->load();
        const auto title = options.mainFile.getFileName() + " against " + options.sidechainFile.getFileName() + " (" +
                           describeSettings (*processor) + ")";
        const auto picture = CutMapPainter (columns, gouge::fullCutDb * amount * 0.01f, title).paint();
        if (const auto error = pending.addPng (options.cutMapFile, picture); error.isNotEmpty())
            return fileError (error);
    }

    if (options.wantsStats())
        if (const auto error = pending.addText (options.statsFile, statistics.toCsv()); error.isNotEmpty())
            return fileError (error);

    if (options.wantsSnapshot())
    {
        // A second processor, same settings, replays the render up to the moment with the editor open.
        auto snapshotProcessor = makeProcessor (options, failure);
        std::unique_ptr<FileRenderInput> snapshotInput;
        if (failure = openInputs (options, snapshotInput); failure.failed())
            return failure;

        OfflineRenderer snapshotRenderer (*snapshotProcessor, rate, *snapshotInput, preRoll);
        EditorSnapshot snapshot (*snapshotProcessor, snapshotRenderer,
                                 snapshotEndSample (options, statistics, rate, length));
        const auto picture = snapshot.capture();
        if (InterruptionWatch::caughtSignal() != 0)
            return interrupted();
        if (! picture.isValid())
            return fileError ("the editor could not be pictured");
        if (const auto error = pending.addPng (options.snapshotFile, picture); error.isNotEmpty())
            return fileError (error);
    }

    if (InterruptionWatch::caughtSignal() != 0)
        return interrupted();
    if (const auto error = pending.commit(); error.isNotEmpty())
        return fileError (error);

    return {};
}

Failure runDemo (const RenderOptions& demoOptions, std::ostream& out, std::ostream& err)
{
    const auto folder = demoOptions.demoFolder;
    if (folder.existsAsFile())
        return fileError ("--demo '" + folder.getFullPathName() + "' is a file, not a folder");
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return fileError ("cannot create the demo folder '" + folder.getFullPathName() + "'");

    auto options = demoOptions;
    options.mainFile = folder.getChildFile ("bass.wav");
    options.sidechainFile = folder.getChildFile ("kick.wav");
    options.outputFile = folder.getChildFile ("bass-ducked.wav");
    options.cutMapFile = folder.getChildFile ("cut-map.png");
    options.snapshotFile = folder.getChildFile ("editor.png");

    std::vector<NamedFile> outputs{{"--main", options.mainFile}, {"--sidechain", options.sidechainFile}};
    if (auto failure = checkOutputs ({}, outputs, options.force); failure.failed())
        return failure;

    Failure failure;
    makeProcessor (options, failure); // refuses out-of-range values before anything is written
    if (failure.failed())
        return failure;

    const auto demo = synthesiseDemo();
    PendingOutputs inputs;
    for (const auto& [file, samples] :
         {std::pair{options.mainFile, &demo.bass}, std::pair{options.sidechainFile, &demo.kick}})
        if (const auto error = inputs.addWav (file, *samples, DemoSignals::sampleRate, false); error.isNotEmpty())
            return fileError (error);

    // The inputs are written only if the render's own outputs may be written too.
    if (auto outputFailure = checkOutputs (
            {},
            {{"--out", options.outputFile}, {"--cut-map", options.cutMapFile}, {"--snapshot", options.snapshotFile}},
            options.force);
        outputFailure.failed())
        return outputFailure;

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
    out << "Demo written to " << folder.getFullPathName() << ":\n"
        << "  bass.wav and kick.wav (the inputs), bass-ducked.wav (the bass after the plug-in),\n"
        << "  cut-map.png (the cuts over time), editor.png (the editor at the largest cut)\n"
        << "Rendered at " << juce::String (outcome.realTimeMultiple, 1) << "x real time.\n"
        << summary.describe() << std::flush;
    return {};
}
} // namespace

int runCommand (const juce::StringArray& arguments, const juce::File& workingFolder, std::ostream& out,
                std::ostream& err)
{
    if (arguments.isEmpty())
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

    if (parsed.options.showHelp)
    {
        out << helpText();
        return exitSuccess;
    }

    if (parsed.options.showVersion)
    {
        out << versionLine();
        return exitSuccess;
    }

    RenderOutcome outcome;
    const auto failure =
        parsed.options.isDemo() ? runDemo (parsed.options, out, err) : renderFiles (parsed.options, err, outcome);
    if (failure.failed())
    {
        err << programName << ": " << failure.message << "\n";
        return failure.exitCode;
    }

    return exitSuccess;
}
} // namespace gouge::render
