#pragma once

#include "engine/CircuitSettings.h"

namespace vesk
{
/** Everything one step of the calibrator's simulations reads besides the
    breakpoint records themselves. */
struct SimulationStep
{
    double peak = 0.0;            // input peak of this sample, before any gain
    double powerSum = 0.0;        // K-weighted input power, summed over the channels
    double powerWeight = 0.0;     // averaging weight of the output power
    double slowPowerWeight = 0.0; // weight of its second average
    bool gateOpen = false;        // the averages move only while the input is above the gate
    double peakAttackCoeff = 0.0; // peak stage at the base rate
    double peakReleaseFactor = 0.0;
    double peakSlope = 1.0;
    double gainElementRest = 0.0;
    double shaperK = 1.0;
    double driveGain = 1.0; // the drive ahead of every simulated circuit
};

/** The stages of one step of the simulations, to be run in this order with
    the same SimulationStep. The engine runs its circuit's sub-steps between
    them: the two chains of dependent operations do not wait on each other,
    and interleaved the processor works on both at once. */
enum class SimulationStage
{
    sideChains, // the side chains and the peak stages
    gainLaws,   // the gain element's law
    outputs     // the output shaper and the power averages
};

inline constexpr int simulationStages = 3;

/** Steps the simulation of every breakpoint by one input sample, portably. */
void stepSimulations (BreakpointBank& bank, const SimulationStep& step) noexcept;

/** One stage of that step. */
void stepSimulations (BreakpointBank& bank, const SimulationStep& step, SimulationStage stage) noexcept;

/** The same with AVX2 and FMA; call only where wideSimulationAvailable(). */
void stepSimulationsWide (BreakpointBank& bank, const SimulationStep& step) noexcept;
void stepSimulationsWide (BreakpointBank& bank, const SimulationStep& step, SimulationStage stage) noexcept;

/** Whether this build and this processor can run stepSimulationsWide. */
bool wideSimulationAvailable() noexcept;

/** The same with AVX-512; call only where widestSimulationAvailable(). */
void stepSimulationsWidest (BreakpointBank& bank, const SimulationStep& step) noexcept;
void stepSimulationsWidest (BreakpointBank& bank, const SimulationStep& step, SimulationStage stage) noexcept;

/** Whether this build and this processor can run stepSimulationsWidest. */
bool widestSimulationAvailable() noexcept;

/** Whether stepSimulationsWidest is also the faster of the two wide builds
    on this processor, as the engine's default takes it. */
bool widestSimulationFaster() noexcept;

/** r^1.062 for r > 0 by a short log2/exp2 series, accurate to about 1e-7
    relative; the simulations' gain law. */
double fastPow1062 (double r) noexcept;

} // namespace vesk
