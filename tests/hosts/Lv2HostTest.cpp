// Loads the built LV2 bundle through the framework's own LV2 hosting and runs
// audio through it as a host would.
#include "Lv2Loading.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <cmath>

namespace
{
std::unique_ptr<juce::AudioPluginInstance> loadVesk (double sampleRate, int blockSize)
{
    // The instance comes back already prepared at this rate and block size, or null if the bundle
    // or the instance could not be made.
    return vesk::test::loadVeskLv2 (sampleRate, blockSize);
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    // The first parameter whose name, cut to 64 characters, equals name wins. The function returns
    // null when no parameter matches.
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (64) == name)
            return parameter;

    return nullptr;
}
}

TEST (Lv2Host, FindsVeskWithItsLatencyAndParameter)
{
    auto vesk = loadVesk (48000.0, 256);
    ASSERT_NE (vesk, nullptr);

    // The plug-in reports its latency through its latency port, which the
    // host reads after a run.
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    // Latency is checked only after this one silent block has run through the plug-in.
    vesk->processBlock (buffer, midi);

    EXPECT_EQ (vesk->getName(), "Vesk");
    // Six samples, the same figure the processor itself reports and that the bypass delay uses.
    EXPECT_EQ (vesk->getLatencySamples(), 6);
    EXPECT_EQ (vesk->getTotalNumInputChannels(), 2);
    EXPECT_EQ (vesk->getTotalNumOutputChannels(), 2);
    EXPECT_TRUE (vesk->hasEditor());

    auto* knob = findParameter (*vesk, "Vesk");
    ASSERT_NE (knob, nullptr);
    // 0.35 normalised is 35 on the knob's 0–100 range, which is the processor's default.
    EXPECT_NEAR (knob->getValue(), 0.35f, 1e-6f);
    EXPECT_NE (vesk->getBypassParameter(), nullptr);
}

TEST (Lv2Host, BypassedAudioIsTheInputDelayedBySixSamples)
{
    constexpr int blockSize = 64;
    auto vesk = loadVesk (44100.0, blockSize);
    ASSERT_NE (vesk, nullptr);
    vesk->getBypassParameter()->setValueNotifyingHost (1.0f);

    juce::MidiBuffer midi;
    std::vector<float> input, output;

    for (int block = 0; block < 8; ++block)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int i = 0; i < blockSize; ++i)
        {
            // The sample index runs across blocks, so the sine continues without a break at block
            // edges. Writing -x on the right lets the check below catch swapped or mixed channels.
            const auto x = (float) std::sin (0.37 * (double) (block * blockSize + i));
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, -x);
            input.push_back (x);
        }

        vesk->processBlockBypassed (buffer, midi);

        for (int i = 0; i < blockSize; ++i)
        {
            output.push_back (buffer.getSample (0, i));
            ASSERT_EQ (buffer.getSample (1, i), -buffer.getSample (0, i));
        }
    }

    // The first 6 outputs precede any input and are skipped. Every later output must equal the
    // input from exactly 6 samples earlier, even across the 7 block edges.
    for (size_t i = 6; i < output.size(); ++i)
        ASSERT_EQ (output[i], input[i - 6]) << i;
}

TEST (Lv2Host, ProcessedAudioIsDelayedByAboutTheReportedLatency)
{
    constexpr int blockSize = 512;
    auto vesk = loadVesk (44100.0, blockSize);
    ASSERT_NE (vesk, nullptr);

    // A quiet 1 kHz tone: find the lag that best lines the output up with the input.
    juce::MidiBuffer midi;
    std::vector<double> input, output;

    for (int block = 0; block < 40; ++block)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int i = 0; i < blockSize; ++i)
        {
            // 40 blocks of 512 samples give 20480 samples of a 0.05 amplitude tone. At 44.1 kHz,
            // one period of 1 kHz is about 44.1 samples.
            const auto x = 0.05f * (float) std::sin (2.0 * M_PI * 1000.0 * (block * blockSize + i) / 44100.0);
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
            input.push_back (x);
        }

        vesk->processBlock (buffer, midi);

        for (int i = 0; i < blockSize; ++i)
        {
            ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)));
            output.push_back (buffer.getSample (0, i));
        }
    }

    int bestLag = -1;
    // Any real correlation is larger than this, so lag 0 always becomes the first best.
    double bestCorrelation = -1.0e9;

    // The tone's correlation peaks once every 44.1 samples, so lags 0–19 hold a single peak and it
    // is the delay: a 6-sample delay peaks at 6, and the next peak would fall near 50.
    for (int lag = 0; lag < 20; ++lag)
    {
        double sum = 0.0;

        // Only the second half is summed, so any settling at the start is left out. Starting at
        // index 10240 also keeps i - lag from going below zero.
        for (size_t i = output.size() / 2; i < output.size(); ++i)
            sum += output[i] * input[i - (size_t) lag];

        if (sum > bestCorrelation)
        {
            bestCorrelation = sum;
            bestLag = lag;
        }
    }

    EXPECT_EQ (bestLag, 6);
    EXPECT_GT (bestCorrelation, 0.0);
}
