// The calibrator's simulations one record at a time, the portable path, and
// the choice between it and the wide path.
#include "engine/CalibratorKernel.h"
#include "engine/ScalarLanes.h"

#include <cmath>
#include <cstdint>

namespace vesk
{
void stepSimulations (BreakpointBank& bank, const SimulationStep& step) noexcept
{
    kernel::stepBank<ScalarLanes> (bank, step);
}

double fastPow1062 (double r) noexcept
{
    return kernel::fastPow1062<ScalarLanes> (r);
}

bool wideSimulationAvailable() noexcept
{
#if ! VESK_WIDE_SIMULATION
    return false;
#elif defined(__GNUC__) || defined(__clang__)
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#else
    return false;
#endif
}

bool widestSimulationAvailable() noexcept
{
#if ! VESK_WIDE_SIMULATION
    return false;
#elif defined(__GNUC__) || defined(__clang__)
    // The check also asks whether the system saves the 512-bit registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512vl");
#else
    return false;
#endif
}

#if ! VESK_WIDE_SIMULATION
void stepSimulationsWide (BreakpointBank& bank, const SimulationStep& step) noexcept
{
    stepSimulations (bank, step);
}

void stepSimulationsWidest (BreakpointBank& bank, const SimulationStep& step) noexcept
{
    stepSimulations (bank, step);
}
#endif

} // namespace vesk
