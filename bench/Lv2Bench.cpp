// The effect as an LV2 host runs it: the built bundle's binary loaded and
// driven through its descriptor, on the engine benchmark's drum loop, with
// the knob resting and with a patch:Set for the knob before every block. The
// figure is the real-time factor, the engine benchmark's measure, so the two
// programs' figures side by side show what the plug-in around the engine
// costs.
//
//   build-bench/bench/VeskLv2Bench --benchmark_counters_tabular=true
#include "EngineSignals.h"
#include "hosts/BareLv2Host.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>

namespace
{
double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

void lv2RealTime (benchmark::State& state, double sampleRate, bool automated)
{
    using Message = vesk::test::BareLv2Host::Message;
    constexpr int blockSize = 512;
    const auto loop = vesk::testing::drumLoop (sampleRate, 8.0);
    const auto loopBlocks = loop.size() / blockSize;

    vesk::test::BareLv2Host host (blockSize, sampleRate);

    if (! host.isRunning())
    {
        state.SkipWithError ("the LV2 binary did not load");
        return;
    }

    host.run (Message::setKnob, 35.0f);
    size_t block = 0;
    std::int64_t samples = 0;
    const auto cpuStart = threadCpuSeconds();

    for (auto _ : state)
    {
        const auto* source = loop.data() + (block % loopBlocks) * blockSize;
        std::copy (source, source + blockSize, host.input (0));
        std::copy (source, source + blockSize, host.input (1));

        // The engine benchmark's sweep: a slow triangle, a new value a block.
        if (automated)
        {
            const auto phase = (double) (block % 400) / 400.0;
            host.run (Message::setKnob, (float) (100.0 * (phase < 0.5 ? 2.0 * phase : 2.0 - 2.0 * phase)));
        }
        else
        {
            host.run();
        }

        benchmark::DoNotOptimize (host.output (0));
        ++block;
        samples += blockSize;
    }

    const auto cpuSeconds = threadCpuSeconds() - cpuStart;
    state.counters["realTime"] = cpuSeconds > 0.0 ? (double) samples / sampleRate / cpuSeconds : 0.0;
}

// Registered before main runs the benchmarks.
const bool registered = [] {
    for (const auto rate : { 44100.0, 48000.0 })
        for (const auto automated : { false, true })
        {
            const auto name = std::string ("Lv2/stereo/") + (rate == 44100.0 ? "44k1" : "48k")
                              + (automated ? "/knobAutomated" : "/knobStill");
            benchmark::RegisterBenchmark (name.c_str(), lv2RealTime, rate, automated);
        }

    return true;
}();
} // namespace

BENCHMARK_MAIN();
