// Measures what a user feels of the editor: how long the built VST3 bundle takes to
// load and prepare, how long its editor takes to open, and how much of one core the
// message thread spends (refresh timer and painting) with the editor open at
// 1000 x 560 while audio with a live sidechain runs at real-time pace. The same host
// measures JUCE's generic editor on the same plug-in, and an empty window, for comparison.
//
//     ninja -C build gouge_editor_load
//     xvfb-run -a -s "-screen 0 1920x1080x24" build/tools/editor-load/gouge_editor_load [seconds] [--cold-host]
//         [--sidechain kick|tone|both] [--bundle path/to/Other.vst3]
//
// Two sidechains, both by default: the demo's kick pattern with noise (the display changes at
// every refresh) and a steady 120 Hz tone (once settled, the display has almost nothing to repaint).
//
// Like a DAW, the host shows a window of its own before it loads the plug-in, so the
// host's one-time windowing set-up (its X connection and libraries) is not counted as the
// plug-in's. --cold-host skips that window, as a host with no window yet would.
//
// The plug-in runs with a temporary home folder, so the user's settings stay untouched.

#include <juce_audio_processors/juce_audio_processors.h>

#include "BareXServer.h"
#include "LoopPlayer.h"
#include "MachineSpeed.h"
#include "SidechainCases.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string_view>
#include <thread>
#include <vector>

namespace juce::detail
{
// JUCE's Linux message loop: dispatches the next message, waiting for one when asked (juce_events).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace
{
using gouge::editorload::LoopPlayer;
using gouge::editorload::SidechainCase;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

rusage threadUsage()
{
    rusage usage{};
    getrusage (RUSAGE_THREAD, &usage);
    return usage;
}

double threadCpuSeconds()
{
    const auto usage = threadUsage();
    return (double)usage.ru_utime.tv_sec + (double)usage.ru_utime.tv_usec * 1.0e-6 + (double)usage.ru_stime.tv_sec +
           (double)usage.ru_stime.tv_usec * 1.0e-6;
}

/** How often the calling thread has gone to sleep and been woken again. */
long threadWakeUps() { return threadUsage().ru_nvcsw; }

double millisecondsSince (juce::int64 startTicks)
{
    return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks) * 1000.0;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

/** Raises a flag after the given time, from the message loop. */
class Deadline final : private juce::Timer
{
public:
    explicit Deadline (int milliseconds) { startTimer (milliseconds); }
    ~Deadline() override { stopTimer(); }

    bool hasPassed() const noexcept { return passed; }

private:
    void timerCallback() override
    {
        stopTimer();
        passed = true;
    }

    bool passed = false;
};

struct MessageThreadLoad
{
    double cpuSeconds = 0.0, wallSeconds = 0.0;
    long wakeUps = 0;
    double medianSpanPercent = 0.0; // of the one-second spans: a burst of noise from the machine moves it least

    double percentOfOneCore() const { return 100.0 * cpuSeconds / wallSeconds; }
    double wakeUpsPerSecond() const { return (double)wakeUps / wallSeconds; }
};

/** Message-thread CPU seconds, wall seconds and wake-ups over a span of the blocking message loop. */
MessageThreadLoad measureSpan (double seconds)
{
    Deadline deadline ((int)(seconds * 1000.0));
    const auto wakeUpsStart = threadWakeUps();
    const auto cpuStart = threadCpuSeconds();
    const auto wallStart = juce::Time::getHighResolutionTicks();

    // The loop a host runs: wait in poll until the next event arrives, dispatch it.
    while (! deadline.hasPassed())
        juce::detail::dispatchNextMessageOnSystemQueue (false);

    return {threadCpuSeconds() - cpuStart, millisecondsSince (wallStart) / 1000.0, threadWakeUps() - wakeUpsStart};
}

/** The message thread's load over consecutive one-second spans: totals and the median span. */
MessageThreadLoad measureMessageThread (double seconds)
{
    MessageThreadLoad total;
    std::vector<double> spanPercents;

    for (int span = 0; span < std::max (1, (int)std::lround (seconds)); ++span)
    {
        const auto load = measureSpan (1.0);
        total.cpuSeconds += load.cpuSeconds;
        total.wallSeconds += load.wallSeconds;
        total.wakeUps += load.wakeUps;
        spanPercents.push_back (load.percentOfOneCore());
    }

    total.medianSpanPercent = median (spanPercents);
    return total;
}

juce::String describe (const MessageThreadLoad& load)
{
    return juce::String (load.cpuSeconds, 3) + " s CPU in " + juce::String (load.wallSeconds, 1) +
           " s = " + juce::String (load.percentOfOneCore(), 2) + " % of one core (median second " +
           juce::String (load.medianSpanPercent, 2) + " %), " + juce::String (load.wakeUpsPerSecond(), 0) +
           " wake-ups/s";
}

std::unique_ptr<juce::AudioPluginInstance> loadAndPrepare (juce::AudioPluginFormatManager& formats,
                                                           const juce::PluginDescription& description, double& loadMs,
                                                           double& prepareMs)
{
    juce::String error;
    const auto loadStart = juce::Time::getHighResolutionTicks();
    auto plugin = formats.createPluginInstance (description, sampleRate, blockSize, error);
    loadMs = millisecondsSince (loadStart);

    if (plugin == nullptr)
    {
        std::cerr << "cannot load: " << error << "\n";
        return {};
    }

    const auto prepareStart = juce::Time::getHighResolutionTicks();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    plugin->setBusesLayout (layout);
    plugin->prepareToPlay (sampleRate, blockSize);
    prepareMs = millisecondsSince (prepareStart);
    return plugin;
}

/** An empty window of the host's, shown on the desktop and left to settle. */
std::unique_ptr<juce::Component> showEmptyWindow (juce::Rectangle<int> bounds, int settleMilliseconds)
{
    auto window = std::make_unique<juce::Component>();
    window->setBounds (bounds);
    window->setOpaque (true);
    window->addToDesktop (0);
    window->setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (settleMilliseconds);
    return window;
}

/** Shows an editor on the desktop, as a host opens a plug-in's window. */
void showEditor (juce::AudioProcessorEditor& editor)
{
    editor.setTopLeftPosition (20, 20);
    editor.addToDesktop (0);
    editor.setVisible (true);
}

/** The message thread's load in one sidechain case, with each kind of window open in turn. */
struct CaseLoads
{
    MessageThreadLoad noEditor, ourEditor, genericEditor, emptyWindow;
    juce::Rectangle<int> ourEditorBounds, genericEditorBounds;
};

CaseLoads measureCase (juce::AudioPluginInstance& plugin, double measureSeconds)
{
    auto* messageManager = juce::MessageManager::getInstance();
    CaseLoads loads;

    // Baseline: the same host and audio without the editor.
    messageManager->runDispatchLoopUntil (500);
    loads.noEditor = measureMessageThread (measureSeconds);

    // Let each window settle, then read the message thread's CPU time over the measured span.
    // The spans run the blocking loop a host runs (waiting in poll), not the polling one.
    {
        const std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
        showEditor (*editor);
        messageManager->runDispatchLoopUntil (1000);
        loads.ourEditor = measureMessageThread (measureSeconds);
        loads.ourEditorBounds = editor->getLocalBounds();
    }

    // JUCE's generic editor on the same hosted plug-in: a slider per parameter, no live view.
    {
        juce::GenericAudioProcessorEditor editor (plugin);
        showEditor (editor);
        messageManager->runDispatchLoopUntil (1000);
        loads.genericEditor = measureMessageThread (measureSeconds);
        loads.genericEditorBounds = editor.getLocalBounds();
    }

    // An empty window of the editor's size, as every host shows around an editor. Its own upkeep
    // (JUCE repaints a window's pending areas 100 times a second when the display reports no
    // refresh rate, as Xvfb does) is the host's, not the editor's.
    {
        const auto window = showEmptyWindow (loads.ourEditorBounds.withPosition (20, 20), 500);
        loads.emptyWindow = measureMessageThread (measureSeconds);
    }

    return loads;
}

juce::String sizeOf (juce::Rectangle<int> bounds)
{
    return juce::String (bounds.getWidth()) + " x " + juce::String (bounds.getHeight());
}

void reportCase (const SidechainCase& sidechain, const CaseLoads& loads)
{
    std::cout << "\nsidechain " << sidechain.name << ": " << sidechain.description << "\n"
              << "message thread, no editor        " << describe (loads.noEditor) << "\n"
              << "message thread, our editor       " << describe (loads.ourEditor) << " ("
              << sizeOf (loads.ourEditorBounds) << ")\n"
              << "message thread, generic editor   " << describe (loads.genericEditor) << " ("
              << sizeOf (loads.genericEditorBounds) << ")\n"
              << "message thread, empty window     " << describe (loads.emptyWindow) << "\n"
              << "our editor's share (medians)     "
              << loads.ourEditor.medianSpanPercent - loads.noEditor.medianSpanPercent
              << " % of one core over no editor, "
              << loads.ourEditor.medianSpanPercent - loads.emptyWindow.medianSpanPercent
              << " % over an empty window in its place\n"
              // One line per case to collect over runs: the whole message thread, in % of one core.
              << "whole message thread (" << sidechain.name << ")   our editor "
              << juce::String (loads.ourEditor.percentOfOneCore(), 2) << " %, generic editor "
              << juce::String (loads.genericEditor.percentOfOneCore(), 2) << " %, no editor "
              << juce::String (loads.noEditor.percentOfOneCore(), 2) << " %\n";
}

/** For a profiler: only our editor, open under the sidechain case for the given seconds. The line
    printed once it has settled tells a profiler attached from outside when to start. */
int holdEditorForProfiling (juce::AudioPluginInstance& plugin, const SidechainCase& sidechain, double seconds)
{
    const LoopPlayer audio (plugin, sidechain.loop, sampleRate, blockSize);
    const std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    showEditor (*editor);
    auto* messageManager = juce::MessageManager::getInstance();
    messageManager->runDispatchLoopUntil (1000);
    std::cout << "our editor open and settled, sidechain " << sidechain.name << ", for " << seconds << " s"
              << std::endl;
    const auto load = measureMessageThread (seconds);
    std::cout << "machine speed                    "
              << juce::String (gouge::editorload::dependentAdditionsPerNanosecond(), 2)
              << " dependent additions a nanosecond (about the clock in GHz)\n"
              << "message thread, our editor       " << describe (load) << std::endl;
    return 0;
}

int run (double measureSeconds, bool coldHost, bool profile, const juce::String& bundle,
         const std::vector<SidechainCase>& cases)
{
    // The host's own main window, shown before any plug-in loads.
    const auto hostWindow = coldHost ? nullptr : showEmptyWindow ({40, 40, 640, 400}, 200);

    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());
    juce::OwnedArray<juce::PluginDescription> found;
    formats.getFormat (0)->findAllTypesForFile (found, bundle);

    if (found.size() != 1)
    {
        std::cerr << "no plug-in in " << bundle << "\n";
        return 1;
    }

    // Load and prepare: the first time (the library is opened), then five more instances
    // while the first one lives on, as in a session that already uses the plug-in.
    std::vector<double> loadTimes, prepareTimes;
    double firstLoadMs = 0.0, firstPrepareMs = 0.0;
    auto firstInstance = loadAndPrepare (formats, *found[0], firstLoadMs, firstPrepareMs);
    if (firstInstance == nullptr)
        return 1;

    for (int round = 0; round < 5; ++round)
    {
        double instanceLoadMs = 0.0, instancePrepareMs = 0.0;
        if (loadAndPrepare (formats, *found[0], instanceLoadMs, instancePrepareMs) == nullptr)
            return 1;

        loadTimes.push_back (instanceLoadMs);
        prepareTimes.push_back (instancePrepareMs);
    }

    double loadMs = 0.0, prepareMs = 0.0;
    auto plugin = loadAndPrepare (formats, *found[0], loadMs, prepareMs);
    if (plugin == nullptr)
        return 1;

    if (profile)
        return holdEditorForProfiling (*plugin, cases.front(), measureSeconds);

    // Open the editor ten times, with the first case playing: construction, window creation and showing it.
    std::vector<double> openTimes, openCpuTimes;
    {
        const LoopPlayer audio (*plugin, cases.front().loop, sampleRate, blockSize);
        auto* messageManager = juce::MessageManager::getInstance();
        messageManager->runDispatchLoopUntil (500);

        std::unique_ptr<juce::AudioProcessorEditor> editor;
        for (int round = 0; round < 10; ++round)
        {
            editor.reset();
            messageManager->runDispatchLoopUntil (50);

            const auto openStart = juce::Time::getHighResolutionTicks();
            const auto openCpuStart = threadCpuSeconds();
            editor.reset (plugin->createEditorIfNeeded());
            showEditor (*editor);
            openTimes.push_back (millisecondsSince (openStart));
            openCpuTimes.push_back ((threadCpuSeconds() - openCpuStart) * 1000.0);
        }
    }

    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto refreshHz = display != nullptr ? display->verticalFrequencyHz.value_or (0.0) : 0.0;

    std::cout << "host                             "
              << (coldHost ? "no window of its own yet (--cold-host)" : "its own window shown first, as a DAW") << "\n"
              << "display refresh rate reported    " << refreshHz << " Hz (0: none, JUCE then repaints at 100 Hz)\n"
              << "load, first (opens the library)  " << firstLoadMs << " ms\n"
              << "prepare, first                   " << firstPrepareMs << " ms\n"
              << "load, median of 5 more instances " << median (loadTimes) << " ms\n"
              << "prepare, median of 5 more        " << median (prepareTimes) << " ms\n"
              << "editor open, first               " << openTimes.front() << " ms (CPU " << openCpuTimes.front()
              << " ms)\n"
              << "editor open, median of 10        " << median (openTimes) << " ms (CPU " << median (openCpuTimes)
              << " ms)\n"
              << "editor open, slowest of 10       " << *std::max_element (openTimes.begin(), openTimes.end())
              << " ms\n"
              << std::flush;

    for (const auto& sidechain : cases)
    {
        const LoopPlayer audio (*plugin, sidechain.loop, sampleRate, blockSize);
        const auto speedBefore = gouge::editorload::dependentAdditionsPerNanosecond();
        const auto loads = measureCase (*plugin, measureSeconds);
        const auto speedAfter = gouge::editorload::dependentAdditionsPerNanosecond();
        reportCase (sidechain, loads);
        std::cout << "machine speed, before and after  " << juce::String (speedBefore, 2) << " and "
                  << juce::String (speedAfter, 2) << " dependent additions a nanosecond (about the clock in GHz)\n"
                  << std::flush;
    }

    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    gouge::surviveBareXServerErrors();
    double measureSeconds = 5.0;
    bool coldHost = false;
    bool profile = false;
    std::string_view sidechainName = "both";
    juce::String bundle = GOUGE_VST3_BUNDLE; // another build's bundle can be given, to compare two builds
    for (int arg = 1; arg < argc; ++arg)
    {
        if (std::string_view (argv[arg]) == "--cold-host")
            coldHost = true;
        else if (std::string_view (argv[arg]) == "--profile")
            profile = true;
        else if (std::string_view (argv[arg]) == "--bundle" && arg + 1 < argc)
            bundle = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++arg]).getFullPathName();
        else if (std::string_view (argv[arg]) == "--sidechain" && arg + 1 < argc)
            sidechainName = argv[++arg];
        else
            measureSeconds = std::max (1.0, std::atof (argv[arg]));
    }

    const auto cases = gouge::editorload::sidechainCasesNamed (sidechainName);
    if (! cases.has_value())
    {
        std::cerr << "--sidechain takes kick, tone or both\n";
        return 2;
    }

    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("gouge-editor-load-home", "");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    int result = 1;
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        result = run (measureSeconds, coldHost, profile, bundle, *cases);
    }

    home.deleteRecursively();
    return result;
}
