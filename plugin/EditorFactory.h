#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VeskProcessor;

/** Makes the editor for a processor. The editor is built on top of the
    processor, so the processor only declares this and the editor's own code
    defines it: the processor's code never needs to see the editor's headers. */
juce::AudioProcessorEditor* createVeskEditor (VeskProcessor& processor);
