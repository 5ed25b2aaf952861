// The calibrator's simulations four records at a time with AVX2 and FMA. This
// file alone is compiled for those instructions and is reached only through
// the run-time check, so the shipped binary still runs on any x86-64. It
// must not define anything with external linkage except stepSimulationsWide.
#include "engine/CalibratorKernel.h"

#include <immintrin.h>

namespace vesk
{
namespace
{
    struct WideLanes
    {
        struct V
        {
            __m256d v;
        };

        using Mask = V;
        static constexpr int width = 4;

        static V load (const double* p) noexcept { return { _mm256_load_pd (p) }; }
        static void store (double* p, V a) noexcept { _mm256_store_pd (p, a.v); }
        static V broadcast (double x) noexcept { return { _mm256_set1_pd (x) }; }
        static V min (V a, V b) noexcept { return { _mm256_min_pd (a.v, b.v) }; }
        static V max (V a, V b) noexcept { return { _mm256_max_pd (a.v, b.v) }; }
        static V abs (V a) noexcept { return { _mm256_andnot_pd (_mm256_set1_pd (-0.0), a.v) }; }
        static V sqrt (V a) noexcept { return { _mm256_sqrt_pd (a.v) }; }
        static V floor (V a) noexcept { return { _mm256_floor_pd (a.v) }; }
        static Mask greater (V a, V b) noexcept { return { _mm256_cmp_pd (a.v, b.v, _CMP_GT_OQ) }; }
        static Mask lessEqual (V a, V b) noexcept { return { _mm256_cmp_pd (a.v, b.v, _CMP_LE_OQ) }; }
        static V select (Mask m, V a, V b) noexcept { return { _mm256_blendv_pd (b.v, a.v, m.v) }; }

        static void splitExponent (V r, V& mantissa, V& exponent) noexcept
        {
            const auto bits = _mm256_castpd_si256 (r.v);

            // The exponent field dropped into the mantissa of 2^52 turns into
            // a double without an integer conversion.
            const auto field = _mm256_or_si256 (_mm256_srli_epi64 (bits, 52),
                                                _mm256_set1_epi64x (0x4330000000000000ll));
            exponent.v = _mm256_sub_pd (_mm256_castsi256_pd (field), _mm256_set1_pd (4503599627370496.0 + 1023.0));

            const auto fraction = _mm256_and_si256 (bits, _mm256_set1_epi64x (0x000fffffffffffffll));
            mantissa.v = _mm256_castsi256_pd (_mm256_or_si256 (fraction, _mm256_set1_epi64x (0x3ff0000000000000ll)));
        }

        // n is a whole number in [-1000, 1000]; 2^52 + n + 1023 holds the
        // biased exponent in its low bits, which move up into place.
        static V timesPowerOfTwo (V p, V n) noexcept
        {
            const auto biased = _mm256_add_pd (n.v, _mm256_set1_pd (4503599627370496.0 + 1023.0));
            const auto scale = _mm256_castsi256_pd (_mm256_slli_epi64 (_mm256_castpd_si256 (biased), 52));
            return { _mm256_mul_pd (p.v, scale) };
        }
    };

    inline WideLanes::V operator+ (WideLanes::V a, WideLanes::V b) noexcept { return { _mm256_add_pd (a.v, b.v) }; }
    inline WideLanes::V operator- (WideLanes::V a, WideLanes::V b) noexcept { return { _mm256_sub_pd (a.v, b.v) }; }
    inline WideLanes::V operator* (WideLanes::V a, WideLanes::V b) noexcept { return { _mm256_mul_pd (a.v, b.v) }; }
    inline WideLanes::V operator/ (WideLanes::V a, WideLanes::V b) noexcept { return { _mm256_div_pd (a.v, b.v) }; }
}

void stepSimulationsWide (BreakpointBank& bank, const SimulationStep& step) noexcept
{
    kernel::stepBank<WideLanes> (bank, step);
}

} // namespace vesk
