// The calibrator's simulations one record at a time, the portable path, and
// the choice between it and the wide path.
#include "engine/CalibratorKernel.h"
#include "engine/ScalarLanes.h"

#include <cmath>
#include <cstdint>

// Every x86-64 processor has SSE2; elsewhere the records go one at a time.
#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#define VESK_SIMULATION_PAIRS 1
#else
#define VESK_SIMULATION_PAIRS 0
#endif

namespace vesk
{
#if VESK_SIMULATION_PAIRS
namespace
{
    // All twelve records at once as six SSE2 registers of two: the portable
    // path's own vectors, to the same bits as one record at a time (the same
    // operations, none of them fused), with six independent chains to
    // interleave.
    struct PairLanes
    {
        struct V
        {
            __m128d r[6];
        };

        using Mask = V;
        static constexpr int width = 12;

        template <typename Op>
        static V each (Op op) noexcept
        {
            return { { op (0), op (1), op (2), op (3), op (4), op (5) } };
        }

        static V load (const double* p) noexcept
        {
            return each ([p] (int i) { return _mm_load_pd (p + 2 * i); });
        }

        static void store (double* p, V a) noexcept
        {
            for (int i = 0; i < 6; ++i)
                _mm_store_pd (p + 2 * i, a.r[i]);
        }

        // clang-format off
        static V broadcast (double x) noexcept { const auto v = _mm_set1_pd (x); return { { v, v, v, v, v, v } }; }
        // As std::min (a, b) and std::max (a, b): b when it is smaller (larger), else a.
        static V min (V a, V b) noexcept { return each ([&] (int i) { return _mm_min_pd (b.r[i], a.r[i]); }); }
        static V max (V a, V b) noexcept { return each ([&] (int i) { return _mm_max_pd (b.r[i], a.r[i]); }); }
        static V abs (V a) noexcept { return each ([&] (int i) { return _mm_andnot_pd (_mm_set1_pd (-0.0), a.r[i]); }); }
        static V sqrt (V a) noexcept { return each ([&] (int i) { return _mm_sqrt_pd (a.r[i]); }); }
        static Mask greater (V a, V b) noexcept { return each ([&] (int i) { return _mm_cmpgt_pd (a.r[i], b.r[i]); }); }
        static V select (Mask m, V a, V b) noexcept { return each ([&] (int i) { return _mm_or_pd (_mm_and_pd (m.r[i], a.r[i]), _mm_andnot_pd (m.r[i], b.r[i])); }); }
        // clang-format on

        static bool any (Mask m) noexcept
        {
            auto all = m.r[0];

            for (int i = 1; i < 6; ++i)
                all = _mm_or_pd (all, m.r[i]);

            return _mm_movemask_pd (all) != 0;
        }

        // The kernel floors only whole-number exponents' sums within
        // [-1000, 1000]: truncated through a 32-bit integer, one less where
        // that went up.
        static V floor (V a) noexcept
        {
            return each ([&] (int i) {
                const auto truncated = _mm_cvtepi32_pd (_mm_cvttpd_epi32 (a.r[i]));
                return _mm_sub_pd (truncated, _mm_and_pd (_mm_cmpgt_pd (truncated, a.r[i]), _mm_set1_pd (1.0)));
            });
        }

        // r = m 2^e with m in (0.707, 1.414]: see ExponentSplit.h. The
        // exponent field dropped into the mantissa of 2^52 turns into a
        // double without an integer conversion.
        static void splitExponent (V r, V& mantissa, V& exponent) noexcept
        {
            for (int i = 0; i < 6; ++i)
            {
                const auto bits = _mm_castpd_si128 (r.r[i]);
                const auto biased = _mm_srli_epi64 (_mm_add_epi64 (bits, _mm_set1_epi64x ((long long) exponentsplit::carry)), 52);
                const auto field = _mm_or_si128 (biased, _mm_set1_epi64x (0x4330000000000000ll));
                exponent.r[i] = _mm_sub_pd (_mm_castsi128_pd (field), _mm_set1_pd (4503599627370496.0 + 1023.0));
                mantissa.r[i] = _mm_castsi128_pd (_mm_add_epi64 (_mm_sub_epi64 (bits, _mm_slli_epi64 (biased, 52)),
                                                                 _mm_set1_epi64x ((long long) exponentsplit::oneBits)));
            }
        }

        // n is a whole number in [-1000, 1000]; 2^52 + n + 1023 holds the
        // biased exponent in its low bits, which move up into place.
        static V timesPowerOfTwo (V p, V n) noexcept
        {
            return each ([&] (int i) {
                const auto biased = _mm_add_pd (n.r[i], _mm_set1_pd (4503599627370496.0 + 1023.0));
                const auto scale = _mm_castsi128_pd (_mm_slli_epi64 (_mm_castpd_si128 (biased), 52));
                return _mm_mul_pd (p.r[i], scale);
            });
        }
    };

    using V = PairLanes::V;

    // clang-format off
    inline V operator+ (V a, V b) noexcept { return PairLanes::each ([&] (int i) { return _mm_add_pd (a.r[i], b.r[i]); }); }
    inline V operator- (V a, V b) noexcept { return PairLanes::each ([&] (int i) { return _mm_sub_pd (a.r[i], b.r[i]); }); }
    inline V operator* (V a, V b) noexcept { return PairLanes::each ([&] (int i) { return _mm_mul_pd (a.r[i], b.r[i]); }); }
    inline V operator/ (V a, V b) noexcept { return PairLanes::each ([&] (int i) { return _mm_div_pd (a.r[i], b.r[i]); }); }
    // clang-format on
}
#endif

#if VESK_SIMULATION_PAIRS
using SimulationLanes = PairLanes;
#else
using SimulationLanes = ScalarLanes;
#endif

void stepSimulations (BreakpointBank& bank, const SimulationStep& step) noexcept
{
    kernel::stepBank<SimulationLanes> (bank, step);
}

void stepSimulations (BreakpointBank& bank, const SimulationStep& step, SimulationStage stage) noexcept
{
    kernel::stepStage<SimulationLanes> (bank, step, stage);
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

bool widestSimulationFaster() noexcept
{
#if ! VESK_WIDE_SIMULATION
    return false;
#elif defined(__GNUC__) || defined(__clang__)
    // AMD's processors run a 512-bit operation on 512-bit units, or as two
    // 256-bit halves, beside whatever else is in flight. Intel's fuse two of
    // their vector ports into one for it, and while such operations are in
    // flight, the 256-bit and 128-bit ones of the sub-steps and the
    // oversampler, which the simulations' stages are interleaved with, have
    // a port fewer: on an Intel Xeon with AVX-512 the whole engine ran about
    // 15 % faster with the AVX2 build.
    __builtin_cpu_init();
    return widestSimulationAvailable() && __builtin_cpu_is ("amd");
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

void stepSimulationsWide (BreakpointBank& bank, const SimulationStep& step, SimulationStage stage) noexcept
{
    stepSimulations (bank, step, stage);
}

void stepSimulationsWidest (BreakpointBank& bank, const SimulationStep& step, SimulationStage stage) noexcept
{
    stepSimulations (bank, step, stage);
}
#endif

} // namespace vesk
