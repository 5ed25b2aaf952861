#pragma once

// Signals and measurements shared by the compressor's tests (and its
// benchmark): steady sines, a drum-like loop, and K-weighted power.
#include "engine/CompressorEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vesk::testing
{
constexpr double twoPi = 6.283185307179586;

/** A sine of the given mean square level in dB (10 log10 of the mean square). */
inline std::vector<float> sine (double sampleRate, double seconds, double hz, double levelDb)
{
    const auto amplitude = std::sqrt (2.0 * std::pow (10.0, levelDb / 10.0));
    std::vector<float> out ((size_t) (sampleRate * seconds));

    for (size_t i = 0; i < out.size(); ++i)
        out[i] = (float) (amplitude * std::sin (twoPi * hz * (double) i / sampleRate));

    return out;
}

/** A loop of kick, snare and hi-hat at 120 bpm in eighths, peaking near
    gainDb, reproducible from the seed. */
inline std::vector<float> drumLoop (double sampleRate, double seconds, double gainDb = -6.0, std::uint32_t seed = 1)
{
    std::vector<float> out ((size_t) (sampleRate * seconds));
    const auto eighth = (size_t) std::lround (0.25 * sampleRate);
    const auto gain = std::pow (10.0, gainDb / 20.0);

    auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (double) (seed >> 8) / 8388608.0 - 1.0;
    };

    double previousNoise = 0.0;

    for (size_t i = 0; i < out.size(); ++i)
    {
        const auto step = (i / eighth) % 8;
        const auto t = (double) (i % eighth) / sampleRate;
        const auto n = noise();
        double x = 0.0;

        if (step == 0 || step == 4 || step == 5) // kick, pitch falling from 120 to 50 Hz
        {
            const auto phase = twoPi * (50.0 * t + 70.0 * 0.03 * (1.0 - std::exp (-t / 0.03)));
            x += 0.9 * std::exp (-t / 0.15) * std::sin (phase);
        }

        if (step == 2 || step == 6) // snare: tone and noise
            x += std::exp (-t / 0.06) * (0.35 * std::sin (twoPi * 185.0 * t) + 0.45 * n);

        // hi-hat on every eighth: differentiated noise, short
        x += 0.25 * std::exp (-t / 0.02) * (n - previousNoise) * 0.5;
        previousNoise = n;

        out[i] = (float) (gain * x);
    }

    return out;
}

/** Runs a mono signal through the engine as a block stream on every channel
    the engine has (each channel gets the same signal times its gain), and
    returns the output of channel 0 and, if there is one, channel 1. */
struct Rendered
{
    std::vector<float> left, right;
};

inline Rendered render (CompressorEngine& engine, const std::vector<float>& in,
                        double leftGain = 1.0, double rightGain = 1.0, int blockSize = 512)
{
    Rendered out { std::vector<float> (in.size()), std::vector<float> (in.size()) };

    for (size_t i = 0; i < in.size(); ++i)
    {
        out.left[i] = (float) (in[i] * leftGain);
        out.right[i] = (float) (in[i] * rightGain);
    }

    for (size_t start = 0; start < in.size(); start += (size_t) blockSize)
    {
        const auto n = (int) std::min ((size_t) blockSize, in.size() - start);
        float* io[] { out.left.data() + start, out.right.data() + start };
        engine.process (io, 2, n);
    }

    return out;
}

/** Mean K-weighted power of a signal from sample `from` on, using the
    engine's K-weighting coefficients for its sample rate. */
inline double kWeightedPower (const CompressorEngine& engine, const std::vector<float>& x, size_t from)
{
    const auto& s = engine.shelfCoeffs;
    const auto& h = engine.highPassCoeffs;
    double s1 = 0, s2 = 0, h1 = 0, h2 = 0, sum = 0;

    for (size_t i = 0; i < x.size(); ++i)
    {
        const double v = x[i];
        const auto y = s[0] * v + s1;
        s1 = s[1] * v - s[3] * y + s2;
        s2 = s[2] * v - s[4] * y;
        const auto z = h[0] * y + h1;
        h1 = h[1] * y - h[3] * z + h2;
        h2 = h[2] * y - h[4] * z;

        if (i >= from)
            sum += z * z;
    }

    return sum / (double) (x.size() - from);
}

inline double powerDb (double power) { return 10.0 * std::log10 (power + 1.0e-30); }

} // namespace vesk::testing
