/*
 * Implements the effect's audio side. A restored part level is handed over by applyRestoredPart at
 * prepare and at the start of every block. Each processed block feeds the delay ring and the band
 * meter from the dry input before the engine overwrites the buffer in place. Afterwards the
 * engine's part level and seconds go to atomics for saving, and meter peaks go to atomics that
 * only ever rise until the editor takes them. Bypass keeps the same delay so the reported latency
 * holds either way.
 */
#include "plugin/VeskProcessor.h"

#include "plugin/EditorFactory.h"

#include <algorithm>

VeskProcessor::VeskProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , parameterState (*this, nullptr, "STATE", createParameterLayout())
{
    // Every block reads the knob through this cached pointer rather than through the parameter
    // store's copy.
    knobParameter = dynamic_cast<juce::AudioParameterFloat*> (parameterState.getParameter (parameterId));
    jassert (knobParameter != nullptr);
    setLatencySamples (latencySamples);
}

VeskProcessor::~VeskProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout VeskProcessor::createParameterLayout()
{
    // The framework writes a double with zero requested decimals in the
    // classic stream format: six significant digits, no trailing zeros.
    auto valueToText = [] (float value, int) { return juce::String (value, 0); };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { parameterId, 1 },
        "Vesk",
        juce::NormalisableRange<float> (0.0f, 100.0f, 0.1f, 1.0f, false),
        defaultKnob,
        juce::String(),
        juce::AudioProcessorParameter::genericParameter,
        valueToText));
    return layout;
}

const juce::String VeskProcessor::getName() const { return "Vesk"; }

void VeskProcessor::prepareToPlay (double sampleRate, int)
{
    bandMeter.prepare (sampleRate);
    // The engine is given at least one channel, even when the layout reports none.
    engine.prepare (sampleRate, std::max (1, getTotalNumOutputChannels()));
    engine.setKnob (knobParameter->get());
    // Runs after setKnob because it builds the restored part's circuit from engine.knob; a state
    // loaded before prepare is applied here, so a save before any block still writes it.
    applyRestoredPart();
    setLatencySamples (latencySamples);
    // The next block that holds audio will jump to the knob instead of gliding.
    processedSincePrepare = false;
}

void VeskProcessor::releaseResources() {}

void VeskProcessor::clearOutputsWithoutInput (juce::AudioBuffer<float>& buffer)
{
    const auto numSamples = buffer.getNumSamples();

    // Channels from the input count up to the output count have no source and would otherwise pass
    // on whatever the buffer held; the guard skips any the buffer lacks.
    for (auto c = getTotalNumInputChannels(); c < getTotalNumOutputChannels(); ++c)
        if (c < buffer.getNumChannels())
            buffer.clear (c, 0, numSamples);
}

void VeskProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    clearOutputsWithoutInput (buffer);

    const auto n = std::min (buffer.getNumChannels(), getTotalNumOutputChannels());
    const auto numSamples = buffer.getNumSamples();

    // A state loaded since the last block takes effect before this block is processed.
    applyRestoredPart();

    engine.feedDelayRing (buffer.getArrayOfReadPointers(), n, numSamples);

    float low = 0.0f, mid = 0.0f, high = 0.0f;
    bandMeter.process (buffer.getArrayOfReadPointers(), n, numSamples, low, mid, high);

    // Nothing has been heard at the knob that prepare found, so a value that
    // arrived since (a host restoring its project after preparing) starts at
    // once, as on a fresh start, instead of gliding there.
    if (processedSincePrepare)
        engine.setKnob (knobParameter->get());
    else
        engine.jumpKnob (knobParameter->get());

    engine.process (buffer.getArrayOfWritePointers(), n, numSamples);
    // A block with no channels or no samples is not counted as heard, so the jump stays armed.
    processedSincePrepare = processedSincePrepare || (n > 0 && numSamples > 0);

    partLevelDb.store (engine.partLevelDb, std::memory_order_relaxed);
    partSeconds.store (engine.partSeconds, std::memory_order_relaxed);

    // Peaks only rise here; e.g. stored 3 dB and this block 5 dB leaves 5 until the editor
    // exchanges it with 0.
    fetchMax (grMaxDb, engine.blockMaxGrDb);
    fetchMax (lowPeak, low);
    fetchMax (midPeak, mid);
    fetchMax (highPeak, high);
    blockCount.fetch_add (1);
}

void VeskProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    clearOutputsWithoutInput (buffer);

    const auto n = std::min (buffer.getNumChannels(), getTotalNumOutputChannels());
    // The dry signal is still delayed by latencySamples, so bypassing does not shift timing.
    engine.processDelayOnly (buffer.getArrayOfWritePointers(), n, buffer.getNumSamples());

    // While bypassed, the meter shows no gain reduction.
    grMaxDb.store (0.0f);
    blockCount.fetch_add (1);
}

void VeskProcessor::fetchMax (std::atomic<float>& target, float value) noexcept
{
    auto current = target.load();

    // A failed exchange reloads current; the loop ends once the store succeeds or current already
    // holds at least value (another writer stored 6 while we tried 5).
    while (value > current && ! target.compare_exchange_weak (current, value))
    {
    }
}

double VeskProcessor::getTailLengthSeconds() const { return 0.0; }
bool VeskProcessor::acceptsMidi() const { return false; }
bool VeskProcessor::producesMidi() const { return false; }
bool VeskProcessor::hasEditor() const { return true; }
int VeskProcessor::getNumPrograms() { return 1; }
int VeskProcessor::getCurrentProgram() { return 0; }
void VeskProcessor::setCurrentProgram (int) {}
const juce::String VeskProcessor::getProgramName (int) { return {}; }
void VeskProcessor::changeProgramName (int, const juce::String&) {}

juce::AudioProcessorEditor* VeskProcessor::createEditor()
{
    return createVeskEditor (*this);
}

bool VeskProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    // With mono or stereo out and a matching input, in and out always have equal channel counts.
    return layouts.getMainInputChannelSet() == out;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VeskProcessor();
}
