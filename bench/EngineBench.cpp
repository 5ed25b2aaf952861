// How fast the compressor engine runs, as a real-time factor: seconds of
// stereo audio processed per second of CPU time, on a drum-like loop, with
// the knob resting and with the knob automated on every block.
//
//   build-bench/bench/VeskBench --benchmark_counters_tabular=true
#include "EngineSignals.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace
{
// CPU seconds used by this thread: the clock the benchmark's own CPU time
// reads.
double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

enum class Knob
{
    still,
    automated
};
// portable: plain x86-64 throughout; wide: the calibrator's simulations, the
// live sub-steps and the oversampler take their AVX2 (and FMA) builds;
// widest: the simulations take AVX-512 instead.
enum class Simulation
{
    portable,
    wide,
    widest
};

void engineRealTime (benchmark::State& state, double sampleRate, Knob knobMode, Simulation simulation)
{
    constexpr int blockSize = 512;
    const auto loop = vesk::testing::drumLoop (sampleRate, 8.0);
    const auto loopBlocks = loop.size() / blockSize;

    // The processor's block calls run the engine with denormals off, and so
    // does this.
    const juce::ScopedNoDenormals noDenormals;
    vesk::CompressorEngine engine;

    const auto wide = simulation != Simulation::portable;

    if (wide && ! (vesk::wideSimulationAvailable() && vesk::CompressorEngine::fusedSubStepsAvailable() && vesk::CompressorEngine::wideOversamplerAvailable()))
    {
        state.SkipWithError ("this processor has no AVX2 and FMA");
        return;
    }

    if (simulation == Simulation::widest && ! vesk::widestSimulationAvailable())
    {
        state.SkipWithError ("this processor has no AVX-512");
        return;
    }

    engine.useWideSimulation = wide;
    engine.useWidestSimulation = simulation == Simulation::widest;
    engine.useFusedSubSteps = wide;
    engine.useWideOversampler = wide;
    engine.prepare (sampleRate, 2);
    engine.setKnob (35.0);

    std::vector<float> left (blockSize), right (blockSize);
    float* io[] { left.data(), right.data() };
    size_t block = 0;
    std::int64_t samples = 0;
    const auto cpuStart = threadCpuSeconds();

    for (auto _ : state)
    {
        const auto* source = loop.data() + (block % loopBlocks) * blockSize;
        std::copy (source, source + blockSize, left.begin());
        std::copy (source, source + blockSize, right.begin());

        // A slow triangle sweep over the whole range, a new value per block,
        // so the knob glides all the time.
        if (knobMode == Knob::automated)
        {
            const auto phase = (double) (block % 400) / 400.0;
            engine.setKnob (100.0 * (phase < 0.5 ? 2.0 * phase : 2.0 - 2.0 * phase));
        }

        engine.process (io, 2, blockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        ++block;
        samples += blockSize;
    }

    // Seconds of audio per CPU second, a plain number: the benchmark's own
    // rates would print it as a count per second ("88.2/s").
    const auto cpuSeconds = threadCpuSeconds() - cpuStart;
    state.counters["realTime"] = cpuSeconds > 0.0 ? (double) samples / sampleRate / cpuSeconds : 0.0;
}

void registerAll()
{
    for (const auto simulation : { Simulation::widest, Simulation::wide, Simulation::portable })
        for (const auto rate : { 44100.0, 48000.0 })
            for (const auto knob : { Knob::still, Knob::automated })
            {
                const auto name = std::string ("Engine/stereo/") + (rate == 44100.0 ? "44k1" : "48k")
                                  + (knob == Knob::still ? "/knobStill" : "/knobAutomated")
                                  + (simulation == Simulation::widest ? "/widest"
                                     : simulation == Simulation::wide ? "/wide"
                                                                      : "/portable");
                benchmark::RegisterBenchmark (name.c_str(), engineRealTime, rate, knob, simulation);
            }
}
} // namespace

int main (int argc, char** argv)
{
    registerAll();
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
