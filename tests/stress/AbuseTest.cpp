// Eight processors on eight threads, each fed a minute of audio the way a
// careless host would: random block sizes (empty and single-sample blocks
// included), parameter changes between blocks, bypass switched on and off, and
// bursts of NaN and infinity. Processed output must stay finite, bypassed
// output must be the input delayed by exactly six samples, and no block call
// may allocate.
#include "support/AllocationCounter.h"

#include "plugin/VeskProcessor.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double secondsOfAudio = 60.0;

bool sameSample (float a, float b) { return (std::isnan (a) && std::isnan (b)) || a == b; }

/** What one abused processor saw. Written by its own thread only. */
struct Outcome
{
    std::size_t blocks = 0, bursts = 0, bypassedBlocks = 0, emptyBlocks = 0;
    std::size_t allocations = 0;
    std::string firstFault;
};

void abuse (unsigned seed, int numChannels, double sampleRate, Outcome& outcome)
{
    constexpr int maxBlock = 8192;
    constexpr int delay = VeskProcessor::latencySamples;

    const auto layout = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    VeskProcessor processor;
    processor.setBusesLayout ({ { layout }, { layout } });
    processor.setRateAndBufferSizeDetails (sampleRate, maxBlock);
    processor.prepareToPlay (sampleRate, maxBlock);
    auto* knob = processor.parameterState.getParameter ("vesk");

    std::mt19937 random (seed);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    const float badValues[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity() };

    std::vector<std::vector<float>> storage ((size_t) numChannels, std::vector<float> (maxBlock));
    std::array<float*, 2> channels {};
    // The last six input samples of each channel, oldest first: the bypassed
    // path must give them back before the block's own samples.
    std::vector<std::vector<float>> history ((size_t) numChannels, std::vector<float> (delay, 0.0f));
    std::vector<std::vector<float>> input ((size_t) numChannels, std::vector<float> (maxBlock));

    for (int c = 0; c < numChannels; ++c)
        channels[(size_t) c] = storage[(size_t) c].data();

    juce::MidiBuffer midi;
    double phase = 0.0;
    bool bypassed = false;
    const auto totalSamples = (long long) (secondsOfAudio * sampleRate);
    long long streamed = 0;

    auto pickBlockSize = [&] {
        const auto roll = unit (random);

        if (roll < 0.05f)
            return 0;
        if (roll < 0.10f)
            return 1;
        if (roll < 0.40f)
            return 2 + (int) (unit (random) * 62.0f);
        if (roll < 0.90f)
            return 64 + (int) (unit (random) * 960.0f);
        return std::min (maxBlock, 1024 + (int) (unit (random) * 7168.0f));
    };

    while (streamed < totalSamples && outcome.firstFault.empty())
    {
        const auto numSamples = pickBlockSize();

        if (unit (random) < 0.1f)
            knob->setValueNotifyingHost (unit (random));

        if (unit (random) < 0.05f)
            bypassed = ! bypassed;

        const auto burst = unit (random) < 0.03f;
        const auto level = 0.02f + 0.9f * unit (random);

        for (int i = 0; i < numSamples; ++i)
        {
            phase += 0.01 + 0.2 * (double) unit (random) * (double) unit (random);

            for (int c = 0; c < numChannels; ++c)
            {
                auto x = level * (float) std::sin (phase + c) + 0.1f * (unit (random) - 0.5f);

                if (burst && unit (random) < 0.3f)
                    x = badValues[(size_t) (unit (random) * 2.99f)];

                channels[(size_t) c][i] = x;
                input[(size_t) c][(size_t) i] = x;
            }
        }

        juce::AudioBuffer<float> buffer (channels.data(), numChannels, numSamples);

        {
            ScopedAllocationCounter counter;

            if (bypassed)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);

            // The first blocks may build the framework's lazily made state.
            if (outcome.blocks > 2)
                outcome.allocations += counter.count();
        }

        for (int c = 0; c < numChannels && outcome.firstFault.empty(); ++c)
        {
            auto& past = history[(size_t) c];

            for (int i = 0; i < numSamples; ++i)
            {
                const auto out = channels[(size_t) c][i];

                if (bypassed)
                {
                    const auto expected = i < delay ? past[(size_t) i] : input[(size_t) c][(size_t) (i - delay)];

                    if (! sameSample (out, expected))
                    {
                        outcome.firstFault = "bypassed output is not the input delayed by six samples at block "
                                             + std::to_string (outcome.blocks);
                        break;
                    }
                }
                else if (! std::isfinite (out))
                {
                    outcome.firstFault = "non-finite processed output at block " + std::to_string (outcome.blocks)
                                         + (burst ? " (a burst block)" : " (after a burst)");
                    break;
                }
            }

            // Keep the newest six samples: the tail of this block after
            // whatever of the old history it does not replace.
            std::vector<float> joined (past);
            joined.insert (joined.end(), input[(size_t) c].begin(), input[(size_t) c].begin() + numSamples);
            std::copy (joined.end() - delay, joined.end(), past.begin());
        }

        ++outcome.blocks;
        outcome.bursts += burst ? 1 : 0;
        outcome.bypassedBlocks += bypassed ? 1 : 0;
        outcome.emptyBlocks += numSamples == 0 ? 1 : 0;
        streamed += numSamples;
    }
}
}

TEST (Abuse, EightProcessorsOnEightThreadsStayFiniteExactAndAllocationFree)
{
    constexpr int numProcessors = 8;
    std::vector<Outcome> outcomes (numProcessors);
    std::vector<std::thread> threads;

    for (int p = 0; p < numProcessors; ++p)
        threads.emplace_back ([p, &outcomes] {
            abuse (1000u + (unsigned) p, p < 6 ? 2 : 1, p % 2 == 0 ? 44100.0 : 48000.0, outcomes[(size_t) p]);
        });

    for (auto& thread : threads)
        thread.join();

    for (int p = 0; p < numProcessors; ++p)
    {
        const auto& outcome = outcomes[(size_t) p];
        SCOPED_TRACE ("processor " + std::to_string (p));
        EXPECT_EQ (outcome.firstFault, "");
        EXPECT_EQ (outcome.allocations, 0u);
        // The random walk did visit what it was meant to.
        EXPECT_GT (outcome.bursts, 0u);
        EXPECT_GT (outcome.bypassedBlocks, 0u);
        EXPECT_GT (outcome.emptyBlocks, 0u);
    }
}
