#pragma once

// What the engine benchmarks share: the per-frame counters and a reporter that keeps each
// run's time per frame, so that a program can print ratios measured in the same run.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace gougebench
{
/** Sets time_per_frame (CPU time per frame, e.g. "61.6ns") and realtime_factor (seconds of audio per CPU second). */
inline void countFrames (benchmark::State& state, int blockSize, double rate)
{
    const double frames = (double)state.iterations() * blockSize;
    state.SetItemsProcessed ((std::int64_t)frames);
    state.counters["time_per_frame"] =
        benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_factor"] = benchmark::Counter (frames / rate, benchmark::Counter::kIsRate);
}

/** Shows the usual table and keeps each run's time per frame in ns (the median when repeated). */
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
        {
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const auto counter = run.counters.find ("time_per_frame");
            if ((single || median) && counter != run.counters.end() && ! run.error_occurred)
                nsPerFrame[run.run_name.str()] = counter->second.value * 1.0e9;
        }
    }

    std::map<std::string, double> nsPerFrame;
};
} // namespace gougebench
