// Loudness make-up: the loudness table and the running calibrator.
//
// NOT YET BUILT: until the make-up lands, the output gain takes the drive out
// again and nothing else.
#include "engine/CompressorEngine.h"

#include <cmath>

namespace vesk
{
void CompressorEngine::prepareLoudness() {}

void CompressorEngine::resetLoudness() {}

void CompressorEngine::calibrate (const float* const*, int, int, double) {}

void CompressorEngine::updateCorrections (bool changed)
{
    if (changed)
        updateOutputGain();
}

void CompressorEngine::updateOutputGain()
{
    outputGainDb = -driveDb;
    outputGain = std::pow (10.0, outputGainDb / 20.0);
}

} // namespace vesk
