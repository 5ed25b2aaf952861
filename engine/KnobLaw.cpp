// The knob law: knob value and part level to circuit values.
//
// NOT YET BUILT: until the knob law lands, every knob setting yields a neutral
// circuit (unity gains), so the engine passes the signal through.
#include "engine/CompressorEngine.h"

namespace vesk
{
CircuitSettings circuitForKnob (double, double)
{
    return {};
}

void CompressorEngine::applyCircuit (const CircuitSettings&)
{
    settingsChanged = true;
}

void CompressorEngine::prepareBreakpoints() {}

void CompressorEngine::shiftSidechainForKnob (double, double) {}

} // namespace vesk
