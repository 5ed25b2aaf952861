/*
 * Wraps one VeskProcessor whose buses, rate and block size are set before prepareToPlay, so a test
 * can hand it buffers at once. Every helper shares one empty MidiBuffer. processSignal keeps a
 * running sample position across calls, so a generated signal carries on from block to block
 * instead of restarting.
 */
#pragma once

#include "plugin/VeskProcessor.h"

#include <functional>

/** A VeskProcessor prepared as a host would prepare it, with helpers to set
    the knob, run blocks and move state in and out. */
struct PreparedProcessor
{
    explicit PreparedProcessor (double sampleRate = 44100.0, int blockSize = 512,
                                juce::AudioChannelSet layout = juce::AudioChannelSet::stereo())
    {
        /* The layout is set before prepareToPlay, so the processor prepares for the channel count
           the tests will send; the same set serves input and output. */
        processor.setBusesLayout ({ { layout }, { layout } });
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    void setKnob (float value)
    {
        auto* parameter = processor.parameterState.getParameter ("vesk");
        /* The value is in the parameter's own units; convertTo0to1 maps it to the normalised range
           that setValueNotifyingHost expects. */
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    void process (juce::AudioBuffer<float>& buffer) { processor.processBlock (buffer, midi); }
    void bypass (juce::AudioBuffer<float>& buffer) { processor.processBlockBypassed (buffer, midi); }

    juce::MemoryBlock saveState()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    void loadState (const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }

    std::unique_ptr<juce::XmlElement> savedXml()
    {
        const auto block = saveState();
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }

    /** Fills a block from signal(channel, sampleIndexInStream) and processes it. */
    void processSignal (int numChannels, int numSamples, const std::function<float (int, int)>& signal)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        /* streamPosition advances once per sample, so two calls of 64 samples give signal the
           indices 0 to 63 and then 64 to 127, as one stream. */
        for (int i = 0; i < numSamples; ++i, ++streamPosition)
            for (int c = 0; c < numChannels; ++c)
                buffer.setSample (c, i, signal (c, streamPosition));

        process (buffer);
    }

    VeskProcessor processor;
    juce::MidiBuffer midi;
    int streamPosition = 0;
};
