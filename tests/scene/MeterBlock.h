#pragma once

#include "plugin/VeskProcessor.h"

namespace vesk::test
{

// What one audio block leaves for the editor: its three band peaks (dBFS)
// and its largest gain reduction (dB), and one more block counted.
inline void meterBlock (VeskProcessor& processor, float lowDb, float midDb, float highDb, float grDb)
{
    const auto peak = [] (float db) { return juce::Decibels::decibelsToGain (db, -100.0f); };
    processor.lowPeak = peak (lowDb);
    processor.midPeak = peak (midDb);
    processor.highPeak = peak (highDb);
    processor.grMaxDb = grDb;
    ++processor.blockCount;
}

} // namespace vesk::test
