// The engine's cost per sample frame, the production engine against the plain reference
// engine of the tests, measured in the same run:
//   build/benchmarks/gouge_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//   --benchmark_report_aggregates_only=true
// A frame is one sample of the stereo main input plus one of the stereo sidechain. The
// sidechain is noise, so every band is loud and every cut changes at every control tick.
// time_per_frame is CPU time per frame, realtime_factor seconds of audio per CPU second.
// "production_<path>" runs the production engine forced onto one kernel path (avx512, avx,
// sse2, portable; a path this CPU lacks is skipped), so every path is measured in one run;
// --benchmark_filter picks some (e.g. 'reference|avx512'). The last lines give each speed-up,
// from the medians when repeated.

#include "EngineBlocks.h"
#include "FrameReporting.h"
#include "engine/dsp/BandEngine.h"
#include "reference/ReferenceEngine.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <type_traits>

namespace
{
template <class Engine> void runEngine (benchmark::State& state, gouge::SimdPath path)
{
    const double rate = (double)state.range (0);
    const int blockSize = (int)state.range (1);

    if (! gouge::BandEngine::isSupported (path))
    {
        state.SkipWithError ("path not supported by this CPU");
        return;
    }

    const gougebench::NoiseSignals signals;
    Engine engine;
    if constexpr (std::is_same_v<Engine, gouge::BandEngine>)
        engine.setSimdPath (path);
    engine.prepare (rate);
    gougebench::timeEngineBlocks (state, engine, signals, blockSize, rate);
}

void reference (benchmark::State& state) { runEngine<gougetest::ReferenceEngine> (state, gouge::SimdPath::portable); }

/** The two settings measured: 48 kHz with 512-sample blocks and 44.1 kHz with 64. */
void settings (benchmark::internal::Benchmark* b)
{
    b->Args ({48000, 512})->Args ({44100, 64})->ArgNames ({"rate", "block"});
}

/** The reference, then the production engine on every path, the widest first. */
const bool registered = []
{
    benchmark::RegisterBenchmark ("reference", reference)->Apply (settings);
    for (const auto path :
         {gouge::SimdPath::avx512, gouge::SimdPath::avx, gouge::SimdPath::sse2, gouge::SimdPath::portable})
        benchmark::RegisterBenchmark ((std::string ("production_") + gouge::simdPathName (path)).c_str(),
                                      [path] (benchmark::State& state) { runEngine<gouge::BandEngine> (state, path); })
            ->Apply (settings);
    return true;
}();
} // namespace

namespace
{
void printRatios (const std::map<std::string, double>& nsPerFrame)
{
    std::printf ("\nSpeed-up of the production engine over the reference engine (reference time / production time):\n");
    for (const auto& [name, ns] : nsPerFrame)
    {
        if (name.rfind ("reference/", 0) != 0)
            continue;
        const std::string suffix = name.substr (std::string ("reference").size());
        for (const auto& [engine, productionNs] : nsPerFrame)
            if (engine.rfind ("production_", 0) == 0 && engine.size() > suffix.size() &&
                engine.compare (engine.size() - suffix.size(), suffix.size(), suffix) == 0 && productionNs > 0.0)
                std::printf ("  %-42s %8.1f ns/frame vs %8.1f ns/frame: %.2fx\n", engine.c_str(), productionNs, ns,
                             ns / productionNs);
    }
}
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    std::printf ("Path the engine chose on this CPU: %s\n",
                 gouge::simdPathName (gouge::BandEngine::fastestSupportedPath()));
    std::printf ("Size of the production engine: %zu bytes (fixed, no heap)\n", sizeof (gouge::BandEngine));
    gougebench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    printRatios (reporter.nsPerFrame);
    return 0;
}
