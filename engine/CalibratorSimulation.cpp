// The calibrator's simulations one record at a time, the portable path, and
// the choice between it and the wide path.
#include "engine/CalibratorKernel.h"
#include "engine/FastMath.h"

#include <cmath>
#include <cstdint>

namespace vesk
{
namespace
{
    struct ScalarLanes
    {
        using V = double;
        using Mask = bool;
        static constexpr int width = 1;

        static V load (const double* p) noexcept { return *p; }
        static void store (double* p, V v) noexcept { *p = v; }
        static V broadcast (double x) noexcept { return x; }
        static V min (V a, V b) noexcept { return b < a ? b : a; }
        static V max (V a, V b) noexcept { return a < b ? b : a; }
        static V abs (V a) noexcept { return std::abs (a); }
        static V sqrt (V a) noexcept { return std::sqrt (a); }
        static V floor (V a) noexcept { return std::floor (a); }
        static Mask greater (V a, V b) noexcept { return a > b; }
        static Mask lessEqual (V a, V b) noexcept { return a <= b; }
        static V select (Mask m, V a, V b) noexcept { return m ? a : b; }

        static void splitExponent (V r, V& mantissa, V& exponent) noexcept
        {
            const auto bits = fastmath::detail::bitsOf (r);
            exponent = (double) ((int) ((bits >> 52) & 0x7ff) - 1023);
            mantissa = fastmath::detail::fromBits ((bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull);
        }

        // n is a whole number in [-1000, 1000]: written straight into the exponent.
        static V timesPowerOfTwo (V p, V n) noexcept
        {
            return p * fastmath::detail::fromBits ((std::uint64_t) ((std::int64_t) n + 1023) << 52);
        }
    };
}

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
