// The calibrator's simulations, all records at once with AVX-512. This file
// alone is compiled for those instructions and is reached only through the
// run-time check, so the shipped binary still runs on any x86-64. It must not
// define anything with external linkage except the overloads of
// stepSimulationsWidest.
#include "engine/CalibratorKernel.h"

#include "engine/Avx512Intrinsics.h"

namespace vesk
{
namespace
{
    // All twelve lanes at once as one 512-bit register (lanes 0 to 7) and one
    // 256-bit register (lanes 8 to 11): two dependency chains to interleave,
    // and two instructions per operation instead of three.
    struct WidestLanes
    {
        struct V
        {
            __m512d lo;
            __m256d hi;
        };

        struct Mask
        {
            __mmask8 lo, hi;
        };

        static constexpr int width = 12;

        static V load (const double* p) noexcept { return { _mm512_load_pd (p), _mm256_load_pd (p + 8) }; }

        static void store (double* p, V a) noexcept
        {
            _mm512_store_pd (p, a.lo);
            _mm256_store_pd (p + 8, a.hi);
        }

        // clang-format off
        static V broadcast (double x) noexcept { return { _mm512_set1_pd (x), _mm256_set1_pd (x) }; }
        static V min (V a, V b) noexcept { return { _mm512_min_pd (a.lo, b.lo), _mm256_min_pd (a.hi, b.hi) }; }
        static V max (V a, V b) noexcept { return { _mm512_max_pd (a.lo, b.lo), _mm256_max_pd (a.hi, b.hi) }; }
        // clang-format on

        static V abs (V a) noexcept
        {
            return { _mm512_abs_pd (a.lo), _mm256_andnot_pd (_mm256_set1_pd (-0.0), a.hi) };
        }

        static V sqrt (V a) noexcept { return { _mm512_sqrt_pd (a.lo), _mm256_sqrt_pd (a.hi) }; }

        static V floor (V a) noexcept
        {
            return { _mm512_roundscale_pd (a.lo, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC), _mm256_floor_pd (a.hi) };
        }

        static Mask greater (V a, V b) noexcept
        {
            return { _mm512_cmp_pd_mask (a.lo, b.lo, _CMP_GT_OQ), _mm256_cmp_pd_mask (a.hi, b.hi, _CMP_GT_OQ) };
        }

        static V select (Mask m, V a, V b) noexcept
        {
            return { _mm512_mask_blend_pd (m.lo, b.lo, a.lo), _mm256_mask_blend_pd (m.hi, b.hi, a.hi) };
        }

        static bool any (Mask m) noexcept { return (m.lo | m.hi) != 0; }

        // r = m 2^e with m in (0.707, 1.414]: see ExponentSplit.h. The
        // exponent field dropped into the mantissa of 2^52 turns into a
        // double without an integer conversion.
        static void splitExponent (V r, V& mantissa, V& exponent) noexcept
        {
            constexpr long long twoTo52Bits = 0x4330000000000000ll;
            constexpr double bias = 4503599627370496.0 + 1023.0;
            constexpr auto carry = (long long) exponentsplit::carry;
            constexpr auto oneBits = (long long) exponentsplit::oneBits;

            const auto lo = _mm512_castpd_si512 (r.lo);
            const auto loBiased = _mm512_srli_epi64 (_mm512_add_epi64 (lo, _mm512_set1_epi64 (carry)), 52);
            exponent.lo = _mm512_sub_pd (_mm512_castsi512_pd (_mm512_or_si512 (loBiased, _mm512_set1_epi64 (twoTo52Bits))), _mm512_set1_pd (bias));
            mantissa.lo = _mm512_castsi512_pd (_mm512_add_epi64 (_mm512_sub_epi64 (lo, _mm512_slli_epi64 (loBiased, 52)), _mm512_set1_epi64 (oneBits)));

            const auto hi = _mm256_castpd_si256 (r.hi);
            const auto hiBiased = _mm256_srli_epi64 (_mm256_add_epi64 (hi, _mm256_set1_epi64x (carry)), 52);
            exponent.hi = _mm256_sub_pd (_mm256_castsi256_pd (_mm256_or_si256 (hiBiased, _mm256_set1_epi64x (twoTo52Bits))), _mm256_set1_pd (bias));
            mantissa.hi = _mm256_castsi256_pd (_mm256_add_epi64 (_mm256_sub_epi64 (hi, _mm256_slli_epi64 (hiBiased, 52)), _mm256_set1_epi64x (oneBits)));
        }

        // n is a whole number in [-1000, 1000]; 2^52 + n + 1023 holds the
        // biased exponent in its low bits, which move up into place.
        static V timesPowerOfTwo (V p, V n) noexcept
        {
            constexpr double bias = 4503599627370496.0 + 1023.0;
            const auto lo = _mm512_castpd_si512 (_mm512_add_pd (n.lo, _mm512_set1_pd (bias)));
            const auto hi = _mm256_castpd_si256 (_mm256_add_pd (n.hi, _mm256_set1_pd (bias)));
            return { _mm512_mul_pd (p.lo, _mm512_castsi512_pd (_mm512_slli_epi64 (lo, 52))),
                     _mm256_mul_pd (p.hi, _mm256_castsi256_pd (_mm256_slli_epi64 (hi, 52))) };
        }
    };

    using V = WidestLanes::V;

    // clang-format off
    inline V operator+ (V a, V b) noexcept { return { _mm512_add_pd (a.lo, b.lo), _mm256_add_pd (a.hi, b.hi) }; }
    inline V operator- (V a, V b) noexcept { return { _mm512_sub_pd (a.lo, b.lo), _mm256_sub_pd (a.hi, b.hi) }; }
    inline V operator* (V a, V b) noexcept { return { _mm512_mul_pd (a.lo, b.lo), _mm256_mul_pd (a.hi, b.hi) }; }
    inline V operator/ (V a, V b) noexcept { return { _mm512_div_pd (a.lo, b.lo), _mm256_div_pd (a.hi, b.hi) }; }
    // clang-format on
}

void stepSimulationsWidest (BreakpointBank& bank, const SimulationStep& step) noexcept
{
    kernel::stepBank<WidestLanes> (bank, step);
}

void stepSimulationsWidest (BreakpointBank& bank, const SimulationStep& step, SimulationStage stage) noexcept
{
    kernel::stepStage<WidestLanes> (bank, step, stage);
}
} // namespace vesk
