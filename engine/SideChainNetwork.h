#pragma once

// The side chain's two-capacitor network, one trapezoidal step of a given
// period: C1 charged through the attack conductance (while the diode
// conducts) and drained through the release resistor, C2 coupled to C1
// through the coupling resistor. The step is the linear map
//   (1 + a) V1' - b V2' = (1 - a) V1 + b V2 + driveTerm u
//   -c V1' + (1 + c) V2' = c V1 + (1 - c) V2
// and these are its terms; the live circuit and the knob law's breakpoints
// each solve it for their own use.
#include "engine/CircuitConstants.h"

namespace vesk::network
{
struct Terms
{
    double a, b, c, det, driveTerm; // det is that of the left-hand side
};

inline Terms termsFor (double attackConductance, double releaseConductance, double period) noexcept
{
    using namespace circuit;

    const auto h = 0.5 * period;
    const auto b = h * couplingConductance / c1Farad;
    const auto c = h * couplingConductance / c2Farad;
    const auto g = attackConductance + releaseConductance + couplingConductance;
    const auto a = h * g / c1Farad;
    return { a, b, c, (1.0 + a) * (1.0 + c) - b * c, period * attackConductance / c1Farad };
}
} // namespace vesk::network
