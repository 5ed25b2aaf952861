// The input band meter: its filters, its band peaks and how it sums channels.
#include "engine/BandMeter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using vesk::BandMeter;

namespace
{
struct Peaks
{
    float low = 0, mid = 0, high = 0;
};

/** Meters `seconds` of the given channels' signals and returns the peaks of
        the last block, after the filters have settled. */
template <typename Signal>
Peaks meterSettled (BandMeter& meter, int numChannels, Signal signal)
{
    // Each block is 441 samples, 10 ms at 44100 Hz, so the 100 blocks below meter one second of
    // signal.
    constexpr int blockSize = 441;
    std::vector<std::vector<float>> data ((size_t) numChannels, std::vector<float> (blockSize));
    std::vector<const float*> pointers;

    for (auto& channel : data)
        pointers.push_back (channel.data());

    Peaks peaks;
    // t counts samples across all blocks, so the signal runs on without a break at each block
    // boundary.
    int t = 0;

    for (int block = 0; block < 100; ++block)
    {
        for (int i = 0; i < blockSize; ++i, ++t)
            for (int c = 0; c < numChannels; ++c)
                data[(size_t) c][(size_t) i] = signal (c, t);

        // process only raises the peaks it is handed, so they are cleared here and the result
        // holds the last block's peaks alone.
        peaks = {};
        meter.process (pointers.data(), numChannels, blockSize, peaks.low, peaks.mid, peaks.high);
    }

    return peaks;
}

// The sample rate is fixed at 44100 Hz and t is a sample index, so sine (1000.0, t) repeats every
// 44.1 samples.
float sine (double hz, int t) { return (float) std::sin (2.0 * M_PI * hz * t / 44100.0); }
}

// Each coefficient is 1 - exp(-2π·f/rate) for its corner frequency: 753.98 is 2π·120, giving 1 -
// exp(-0.017097) ≈ 0.016952 at 44100 Hz.
TEST (BandMeter, CoefficientsAt44100)
{
    BandMeter meter;
    meter.prepare (44100.0);
    EXPECT_NEAR (meter.coeff120, 0.016952f, 1e-6f);
    EXPECT_NEAR (meter.coeff150, 0.021145f, 1e-6f);
    EXPECT_NEAR (meter.coeff1500, 0.192421f, 1e-6f);
    EXPECT_NEAR (meter.coeff5000, 0.509524f, 1e-6f);
    // An exact match requires the meter to compute the coefficient in double and round it to float
    // once.
    EXPECT_EQ (meter.coeff120, (float) (1.0 - std::exp (-753.9822368615503 / 44100.0)));
}

TEST (BandMeter, SteadySinesSettleToTheirBandPeaks)
{
    struct Case
    {
        double hz;
        float low, mid, high;
    };
    // clang-format off
    const Case cases[] { {    60.0, 0.894f, 0.334f, 0.008f },
                         {  1000.0, 0.119f, 0.741f, 0.135f },
                         { 10000.0, 0.013f, 0.145f, 0.612f } };
    // clang-format on

    for (const auto& c : cases)
    {
        // A fresh meter per case keeps one frequency's filter state from leaking into the next.
        BandMeter meter;
        meter.prepare (44100.0);
        const auto peaks = meterSettled (meter, 1, [&] (int, int t) { return sine (c.hz, t); });
        EXPECT_NEAR (peaks.low, c.low, 0.003f) << c.hz;
        EXPECT_NEAR (peaks.mid, c.mid, 0.003f) << c.hz;
        EXPECT_NEAR (peaks.high, c.high, 0.003f) << c.hz;
    }
}

TEST (BandMeter, OppositePhaseStereoCancels)
{
    BandMeter meter;
    meter.prepare (44100.0);
    // The meter averages the channels before filtering, so equal and opposite channels give an
    // input of exactly zero; the filters then never leave zero and every band reads 0.
    const auto peaks = meterSettled (meter, 2, [] (int c, int t) { return (c == 0 ? 1.0f : -1.0f) * sine (1000.0, t); });
    EXPECT_EQ (peaks.low, 0.0f);
    EXPECT_EQ (peaks.mid, 0.0f);
    EXPECT_EQ (peaks.high, 0.0f);
}

TEST (BandMeter, MonoReadsTwiceOneSidedStereo)
{
    BandMeter mono, stereo;
    mono.prepare (44100.0);
    stereo.prepare (44100.0);

    // One channel at 0.5 averaged with a silent channel gives 0.25, half the mono input, so every
    // band of the stereo meter reads half the mono one.
    const auto monoPeaks = meterSettled (mono, 1, [] (int, int t) { return 0.5f * sine (1000.0, t); });
    const auto stereoPeaks = meterSettled (stereo, 2, [] (int c, int t) { return c == 0 ? 0.5f * sine (1000.0, t) : 0.0f; });

    EXPECT_NEAR (monoPeaks.mid, 2.0f * stereoPeaks.mid, 1e-5f);
    EXPECT_NEAR (monoPeaks.high, 2.0f * stereoPeaks.high, 1e-5f);
}

TEST (BandMeter, NonFiniteSamplesCountAsSilence)
{
    BandMeter meter;
    meter.prepare (44100.0);

    // After a burst of NaN, infinities and the largest float, the filter states must stay finite.
    // The settled 1 kHz reading must then be the 0.741 a fresh meter gives.
    const float bursts[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max() };
    const float* channels[] { bursts, bursts };
    Peaks peaks;
    meter.process (channels, 2, 4, peaks.low, peaks.mid, peaks.high);

    EXPECT_TRUE (std::isfinite (meter.low120));
    EXPECT_TRUE (std::isfinite (meter.low5000));

    const auto after = meterSettled (meter, 1, [] (int, int t) { return sine (1000.0, t); });
    EXPECT_NEAR (after.mid, 0.741f, 0.003f);
}

TEST (BandMeter, NoChannelsOrNoSamplesLeavePeaksAlone)
{
    BandMeter meter;
    meter.prepare (44100.0);
    // The peaks start non-zero so that any write to them shows.
    Peaks peaks { 0.25f, 0.5f, 0.75f };
    // Null channel pointers with samples, and zero channels with zero samples, must both leave the
    // peaks untouched.
    meter.process (nullptr, 2, 64, peaks.low, peaks.mid, peaks.high);
    meter.process (nullptr, 0, 0, peaks.low, peaks.mid, peaks.high);
    EXPECT_EQ (peaks.low, 0.25f);
    EXPECT_EQ (peaks.mid, 0.5f);
    EXPECT_EQ (peaks.high, 0.75f);
}

TEST (BandMeter, MatchesFourFiltersRunSampleBySample)
{
    BandMeter meter;
    meter.prepare (48000.0);
    float low120 = 0, low150 = 0, low1500 = 0, low5000 = 0;
    // One step of a one-pole low-pass: the state moves the coefficient's fraction of the way
    // toward the input.
    const auto step = [] (float& state, float x, float coefficient) { state += (x - state) * coefficient; };

    std::vector<float> left (97), right (97);
    const float* channels[] { left.data(), right.data() };
    std::uint32_t noise = 1;
    int t = 0;

    // Block sizes of 1, 0 and odd lengths check that state carries across blocks. A zero-length
    // block must change neither the peaks nor the filter states.
    for (const int blockSize : { 97, 1, 64, 33, 0, 97 })
    {
        for (int i = 0; i < blockSize; ++i, ++t)
        {
            // Linear congruential noise: the top 24 bits over 2^24 give a value in [0, 1), and
            // subtracting 0.5 centres it on zero.
            noise = noise * 1664525u + 1013904223u;
            left[(size_t) i] = sine (90.0, t) + (float) (int) (noise >> 8) / 16777216.0f - 0.5f;
            // The right channel holds 0.9 for the first 20 of every 500 samples and otherwise
            // carries a 3 kHz sine at -0.3.
            right[(size_t) i] = (t % 500 < 20) ? 0.9f : -0.3f * sine (3000.0, t);
        }

        // Both start at 0.01 so that the meter's peaks must be the larger of the value handed in
        // and the block's own peaks.
        Peaks peaks { 0.01f, 0.01f, 0.01f }, expected = peaks;

        for (int i = 0; i < blockSize; ++i)
        {
            const auto x = (left[(size_t) i] + right[(size_t) i]) * 0.5f;
            step (low120, x, meter.coeff120);
            step (low150, x, meter.coeff150);
            step (low1500, x, meter.coeff1500);
            step (low5000, x, meter.coeff5000);
            // Low is the 120 Hz low-pass. Mid is the 1500 Hz low-pass minus the 150 Hz one. High
            // is the input minus the 5000 Hz low-pass.
            expected.low = std::max (expected.low, std::abs (low120));
            expected.mid = std::max (expected.mid, std::abs (low1500 - low150));
            expected.high = std::max (expected.high, std::abs (x - low5000));
        }

        meter.process (channels, 2, blockSize, peaks.low, peaks.mid, peaks.high);
        EXPECT_EQ (peaks.low, expected.low) << "block of " << blockSize;
        EXPECT_EQ (peaks.mid, expected.mid) << "block of " << blockSize;
        EXPECT_EQ (peaks.high, expected.high) << "block of " << blockSize;
        // Exact equality of the states after every block requires the meter to run the same float
        // operations in the same order as this reference.
        EXPECT_EQ (meter.low150, low150);
        EXPECT_EQ (meter.low5000, low5000);
    }
}
