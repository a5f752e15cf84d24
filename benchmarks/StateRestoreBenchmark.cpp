// Restore times of hostile states: every input the state fuzzer once failed on
// (tests/fuzz/regressions/StateRestoreFuzzer) and, when GOUGE_FUZZ_CORPUS names a folder, every input
// of that corpus under 64 KiB, each against restoring a real saved state in the same run:
//   build/benchmarks/gouge_state_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//   GOUGE_FUZZ_CORPUS=build-fuzz/corpus/gouge_fuzz_staterestorefuzzer build/benchmarks/gouge_state_bench
// The fuzzing build's sanitizer and coverage make every restore several times slower, so restore
// times are judged here, in a normal build. The last line names the slowest input and its time as a
// multiple of the real state's.

#include "engine/ParameterIds.h"
#include "engine/VornikGougeProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace
{
juce::MemoryBlock realState()
{
    VornikGougeProcessor processor;
    auto* amount = processor.parameters.getParameter (ParameterIds::amount);
    amount->setValueNotifyingHost (amount->convertTo0to1 (17.0f));
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

/** Restores one state, then the real one again, so every iteration starts from the same values. */
void restoreState (benchmark::State& state, juce::MemoryBlock bytes, juce::MemoryBlock baseline)
{
    VornikGougeProcessor processor;
    for (auto _ : state)
    {
        processor.setStateInformation (bytes.getData(), (int)bytes.getSize());
        state.PauseTiming();
        processor.setStateInformation (baseline.getData(), (int)baseline.getSize());
        state.ResumeTiming();
    }
}

juce::Array<juce::File> hostileInputs()
{
    auto inputs = juce::File (GOUGE_FUZZ_REGRESSIONS_DIR)
                      .getChildFile ("StateRestoreFuzzer")
                      .findChildFiles (juce::File::findFiles, false);
    if (const char* corpus = std::getenv ("GOUGE_FUZZ_CORPUS"))
        inputs.addArray (juce::File (corpus).findChildFiles (juce::File::findFiles, false));
    return inputs;
}

/** Mean time per restore of each benchmark in microseconds (their unit), by name, for the closing line. */
class SlowestRestoreReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && ! run.error_occurred)
                meanNs[run.run_name.function_name] = run.GetAdjustedRealTime();
    }

    void printSlowest() const
    {
        const auto baseline = meanNs.find ("restore/real state");
        if (baseline == meanNs.end() || meanNs.size() < 2)
            return;

        auto slowest = meanNs.end();
        for (auto it = meanNs.begin(); it != meanNs.end(); ++it)
            if (it != baseline && (slowest == meanNs.end() || it->second > slowest->second))
                slowest = it;
        std::printf ("slowest hostile state: %s, %.1f us, %.1f x the real state's restore\n", slowest->first.c_str(),
                     slowest->second, slowest->second / baseline->second);
    }

private:
    std::map<std::string, double> meanNs;
};
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto baseline = realState();
    benchmark::RegisterBenchmark ("restore/real state", restoreState, baseline, baseline)
        ->Unit (benchmark::kMicrosecond);

    for (const auto& input : hostileInputs())
    {
        juce::MemoryBlock bytes;
        if (input.loadFileAsData (bytes) && bytes.getSize() < 64 * 1024)
        {
            const auto name = ("restore/" + input.getFileName()).toStdString();
            benchmark::RegisterBenchmark (name.c_str(), restoreState, bytes, baseline)->Unit (benchmark::kMicrosecond);
        }
    }

    benchmark::Initialize (&argc, argv);
    SlowestRestoreReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    reporter.printSlowest();
    benchmark::Shutdown();
    return 0;
}
