// Arbitrary bytes as a saved state: the processor must take them without a
// crash, a hang or a sanitizer report, run audio afterwards, and whatever it
// then saves must load back to itself.
#include "FuzzEntry.h"
#include "plugin/VeskProcessor.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
struct Harness
{
    Harness()
    {
        processor.prepareToPlay (48000.0, 64);
    }

    juce::ScopedJuceInitialiser_GUI framework;
    VeskProcessor processor;
    juce::AudioBuffer<float> buffer { 2, 64 };
    juce::MidiBuffer midi;
};

Harness& harness()
{
    static Harness instance;
    return instance;
}

juce::MemoryBlock save (VeskProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void processOneBlock (Harness& h)
{
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < h.buffer.getNumSamples(); ++i)
            h.buffer.setSample (c, i, 0.25f * (float) std::sin (0.1 * i));

    // The audio thread takes a restored part on its next block.
    h.processor.processBlock (h.buffer, h.midi);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < h.buffer.getNumSamples(); ++i)
            if (! std::isfinite (h.buffer.getSample (c, i)))
                std::abort();
}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& h = harness();

    h.processor.setStateInformation (data, (int) size);
    processOneBlock (h);

    // A state this processor wrote reads back to the same state. (No audio in
    // between: the part goes on learning from it.)
    const auto first = save (h.processor);
    h.processor.setStateInformation (first.getData(), (int) first.getSize());
    const auto second = save (h.processor);

    if (first != second)
        std::abort();

    processOneBlock (h);
    return 0;
}
