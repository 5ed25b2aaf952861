// The circuit model: side chain, gain element and output shaper.
//
// NOT YET BUILT: until the circuit model lands, the gain element rests at 0
// and the shaper passes every sub-sample through unchanged.
#include "engine/CompressorEngine.h"

namespace vesk
{
void CompressorEngine::prepareCircuitConstants()
{
    gainElementRest = 0.0;
    shaperK = 1.0;
    peakAttackCoeff = 0.0;
    peakReleaseFactor = 0.0;
}

double CompressorEngine::computeGainElement (double)
{
    return gainElementRest;
}

double CompressorEngine::shapeOutput (double x, double) const noexcept
{
    return x;
}

} // namespace vesk
