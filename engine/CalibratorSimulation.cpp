// The calibrator's simulations one record at a time, the portable path, and
// the choice between it and the wide path.
#include "engine/CalibratorKernel.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#if VESK_WIDE_SIMULATION && defined(_MSC_VER) && ! defined(__clang__)
 #include <intrin.h>
#endif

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
            std::uint64_t bits;
            std::memcpy (&bits, &r, sizeof bits);
            exponent = (double) ((int) ((bits >> 52) & 0x7ff) - 1023);
            bits = (bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull;
            std::memcpy (&mantissa, &bits, sizeof bits);
        }

        // n is a whole number in [-1000, 1000]: written straight into the exponent.
        static V timesPowerOfTwo (V p, V n) noexcept
        {
            const auto bits = (std::uint64_t) ((std::int64_t) n + 1023) << 52;
            double scale;
            std::memcpy (&scale, &bits, sizeof bits);
            return p * scale;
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
#elif defined(_MSC_VER)
    int info[4] {};
    __cpuid (info, 0);

    if (info[0] < 7)
        return false;

    __cpuid (info, 1);
    const auto osSavesYmm = (info[2] & (1 << 27)) != 0;
    const auto hasFma = (info[2] & (1 << 12)) != 0;
    const auto hasAvx = (info[2] & (1 << 28)) != 0;

    if (! (osSavesYmm && hasFma && hasAvx) || (_xgetbv (0) & 6) != 6)
        return false;

    __cpuidex (info, 7, 0);
    return (info[1] & (1 << 5)) != 0;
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
#elif defined(_MSC_VER)
    if (! wideSimulationAvailable())
        return false;

    int info[4] {};
    __cpuidex (info, 7, 0);
    const auto hasF = (info[1] & (1 << 16)) != 0;
    const auto hasVl = (info[1] & (1 << 31)) != 0;
    constexpr unsigned long long zmmState = 0xe6;   // SSE, AVX and the three AVX-512 parts
    return hasF && hasVl && (_xgetbv (0) & zmmState) == zmmState;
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
