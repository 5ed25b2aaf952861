#pragma once

#include "engine/BandMeter.h"
#include "engine/CompressorEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** The effect as the framework sees it: buses, the one parameter "vesk", the
    engine and the input band meter, the saved state, and the meter values
    that the editor takes. */
class VeskProcessor : public juce::AudioProcessor
{
public:
    VeskProcessor();
    ~VeskProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout&) const override;

    static constexpr int latencySamples = vesk::CompressorEngine::bypassDelaySamples;

    // The one parameter: its id in the parameter store and saved states, and
    // where the knob sits by default.
    static constexpr char parameterId[] = "vesk";
    static constexpr float defaultKnob = 35.0f;

    juce::AudioProcessorValueTreeState parameterState;

    // Meter road to the editor: raised here, taken there by exchange with 0.
    std::atomic<float> grMaxDb { 0.0f };
    std::atomic<float> lowPeak { 0.0f };
    std::atomic<float> midPeak { 0.0f };
    std::atomic<float> highPeak { 0.0f };
    std::atomic<std::int32_t> blockCount { 0 };

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    static void fetchMax (std::atomic<float>& target, float value) noexcept;
    void clearOutputsWithoutInput (juce::AudioBuffer<float>&);
    void applyRestoredPart();

    // The knob's own parameter: every writer sets its value before telling
    // anyone, so a wrapper can set it on the audio thread without the
    // listeners' locks and still be heard in the same block. The parameter
    // store's copy of the value follows only when the listeners are told.
    juce::AudioParameterFloat* knobParameter = nullptr;
    vesk::CompressorEngine engine;
    std::atomic<double> partLevelDb { 0.0 };
    std::atomic<double> partSeconds { 0.0 };
    std::atomic<double> restoredPartLevelDb { 0.0 };
    std::atomic<double> restoredPartSeconds { 0.0 };
    std::atomic<bool> restorePending { false };
    vesk::BandMeter bandMeter;
    bool processedSincePrepare = false; // audio thread only

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskProcessor)
};
