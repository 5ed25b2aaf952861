// Every sample rate a host may run at, from 22.05 to 192 kHz, and block sizes
// from 1 to 8192: the bypassed path stays exactly six samples late across
// switches, and the loudness matching still brings the output to the input's
// loudness.
#include "../engine/EngineSignals.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace
{
const double sampleRates[] { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };

std::string rateName (double rate) { return std::to_string ((int) rate) + " Hz"; }

/** Streams a mono signal through both channels of the processor in
        blocks of the given size, processed or bypassed; returns channel 0. */
std::vector<float> stream (PreparedProcessor& fixture, const std::vector<float>& in, int blockSize,
                           bool bypassed)
{
    std::vector<float> out (in.size());
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (size_t start = 0; start < in.size(); start += (size_t) blockSize)
    {
        const auto n = (int) std::min ((size_t) blockSize, in.size() - start);
        buffer.setSize (2, n, false, false, true);

        for (int c = 0; c < 2; ++c)
            std::copy_n (in.begin() + (long) start, n, buffer.getWritePointer (c));

        if (bypassed)
            fixture.bypass (buffer);
        else
            fixture.process (buffer);

        std::copy_n (buffer.getReadPointer (0), n, out.begin() + (long) start);
    }

    return out;
}
}

TEST (RatesAndBlocks, BypassedPathIsSixSamplesLateAtEveryRateAndBlockSize)
{
    std::mt19937 random (3);
    std::uniform_real_distribution<float> noise (-0.8f, 0.8f);

    for (const auto rate : sampleRates)
    {
        for (const int blockSize : { 1, 2, 5, 6, 7, 64, 441, 4096, 8192 })
        {
            SCOPED_TRACE (rateName (rate) + ", blocks of " + std::to_string (blockSize));
            PreparedProcessor fixture (rate, blockSize);

            // Processed, then bypassed, then processed and bypassed again: the
            // delay line is fed while processing, so each switch is seamless.
            const auto length = (size_t) std::max (3 * blockSize, 40);
            std::vector<float> signal (4 * length);

            for (auto& x : signal)
                x = noise (random);

            const std::vector<float> parts[] { { signal.begin(), signal.begin() + (long) length },
                                               { signal.begin() + (long) length, signal.begin() + (long) (2 * length) },
                                               { signal.begin() + (long) (2 * length), signal.begin() + (long) (3 * length) },
                                               { signal.begin() + (long) (3 * length), signal.end() } };

            for (int part = 0; part < 4; ++part)
            {
                const auto bypassed = part % 2 == 1;
                const auto out = stream (fixture, parts[part], blockSize, bypassed);

                if (! bypassed)
                    continue;

                const auto start = (size_t) part * length;

                for (size_t i = 0; i < length; ++i)
                    ASSERT_EQ (out[i], signal[start + i - 6]) << "sample " << i << " of bypassed part " << part;
            }
        }
    }
}

TEST (RatesAndBlocks, LoudnessMatchingSettlesAtEveryRateWhateverTheBlockSize)
{
    // The engine runs sample by sample, so single samples and the largest
    // blocks must give the very same output; and that output, after a few
    // seconds, is as loud as the input.
    using namespace vesk::testing;
    constexpr double seconds = 8.0;
    constexpr double measuredSeconds = 2.0;

    for (const auto rate : sampleRates)
    {
        SCOPED_TRACE (rateName (rate));
        const auto loop = drumLoop (rate, seconds);
        vesk::CompressorEngine weighting;
        weighting.prepare (rate, 2);
        const auto from = loop.size() - (size_t) (measuredSeconds * rate);

        std::vector<float> outputs[2];

        for (const int blockSize : { 1, 8192 })
        {
            PreparedProcessor fixture (rate, blockSize);
            fixture.setKnob (80.0f);
            outputs[blockSize == 1 ? 0 : 1] = stream (fixture, loop, blockSize, false);
        }

        EXPECT_TRUE (outputs[0] == outputs[1]) << "blocks of 1 and of 8192 sound different";
        EXPECT_NEAR (powerDb (kWeightedPower (weighting, outputs[1], from)),
                     powerDb (kWeightedPower (weighting, loop, from)), 0.5);
    }
}
