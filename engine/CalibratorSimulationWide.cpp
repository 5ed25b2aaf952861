// The calibrator's simulations, all records at once with AVX2 and FMA. This
// file alone is compiled for those instructions and is reached only through
// the run-time check, so the shipped binary still runs on any x86-64. It
// must not define anything with external linkage except the overloads of
// stepSimulationsWide.
#include "engine/CalibratorKernel.h"

#include <immintrin.h>

namespace vesk
{
namespace
{
    // All twelve lanes at once, as three AVX registers side by side: the
    // three independent dependency chains interleave, so the long chain of the
    // gain law is paid once per sample rather than three times.
    struct WideLanes
    {
        struct V
        {
            __m256d r[3];
        };

        // Masks as the vector types' own comparisons give them, each lane
        // all ones or all zeros as GCC knows: from the intrinsics' compares
        // and blends (which read only the sign) it formed whole masks again
        // with an integer compare wherever a select became a bitwise and.
        struct Mask
        {
            __v4di r[3];
        };
        static constexpr int width = 12;

        template <typename Op>
        static V each (Op op) noexcept
        {
            return { { op (0), op (1), op (2) } };
        }

        static V load (const double* p) noexcept
        {
            return each ([p] (int i) { return _mm256_load_pd (p + 4 * i); });
        }

        static void store (double* p, V a) noexcept
        {
            for (int i = 0; i < 3; ++i)
                _mm256_store_pd (p + 4 * i, a.r[i]);
        }

        // clang-format off
        static V broadcast (double x) noexcept { const auto v = _mm256_set1_pd (x); return { { v, v, v } }; }
        static V min (V a, V b) noexcept { return each ([&] (int i) { return _mm256_min_pd (a.r[i], b.r[i]); }); }
        static V max (V a, V b) noexcept { return each ([&] (int i) { return _mm256_max_pd (a.r[i], b.r[i]); }); }
        static V abs (V a) noexcept { return each ([&] (int i) { return _mm256_andnot_pd (_mm256_set1_pd (-0.0), a.r[i]); }); }
        static V sqrt (V a) noexcept { return each ([&] (int i) { return _mm256_sqrt_pd (a.r[i]); }); }
        static V floor (V a) noexcept { return each ([&] (int i) { return _mm256_floor_pd (a.r[i]); }); }
        static Mask greater (V a, V b) noexcept { return { { a.r[0] > b.r[0], a.r[1] > b.r[1], a.r[2] > b.r[2] } }; }
        static V select (Mask m, V a, V b) noexcept { return each ([&] (int i) { return m.r[i] ? a.r[i] : b.r[i]; }); }
        static bool any (Mask m) noexcept { const auto all = (__m256i) (m.r[0] | m.r[1] | m.r[2]); return ! _mm256_testz_si256 (all, all); }
        // clang-format on

        // r = m 2^e with m in (0.707, 1.414]: see ExponentSplit.h. The
        // exponent field dropped into the mantissa of 2^52 turns into a
        // double without an integer conversion.
        static void splitExponent (V r, V& mantissa, V& exponent) noexcept
        {
            for (int i = 0; i < 3; ++i)
            {
                const auto bits = _mm256_castpd_si256 (r.r[i]);
                const auto biased = _mm256_srli_epi64 (_mm256_add_epi64 (bits, _mm256_set1_epi64x ((long long) exponentsplit::carry)), 52);
                const auto field = _mm256_or_si256 (biased, _mm256_set1_epi64x (0x4330000000000000ll));
                exponent.r[i] = _mm256_sub_pd (_mm256_castsi256_pd (field), _mm256_set1_pd (4503599627370496.0 + 1023.0));
                mantissa.r[i] = _mm256_castsi256_pd (_mm256_add_epi64 (_mm256_sub_epi64 (bits, _mm256_slli_epi64 (biased, 52)),
                                                                       _mm256_set1_epi64x ((long long) exponentsplit::oneBits)));
            }
        }

        // n is a whole number in [-1000, 1000]; 2^52 + n + 1023 holds the
        // biased exponent in its low bits, which move up into place.
        static V timesPowerOfTwo (V p, V n) noexcept
        {
            return each ([&] (int i) {
                const auto biased = _mm256_add_pd (n.r[i], _mm256_set1_pd (4503599627370496.0 + 1023.0));
                const auto scale = _mm256_castsi256_pd (_mm256_slli_epi64 (_mm256_castpd_si256 (biased), 52));
                return _mm256_mul_pd (p.r[i], scale);
            });
        }
    };

    using V = WideLanes::V;

    // clang-format off
    inline V operator+ (V a, V b) noexcept { return WideLanes::each ([&] (int i) { return _mm256_add_pd (a.r[i], b.r[i]); }); }
    inline V operator- (V a, V b) noexcept { return WideLanes::each ([&] (int i) { return _mm256_sub_pd (a.r[i], b.r[i]); }); }
    inline V operator* (V a, V b) noexcept { return WideLanes::each ([&] (int i) { return _mm256_mul_pd (a.r[i], b.r[i]); }); }
    inline V operator/ (V a, V b) noexcept { return WideLanes::each ([&] (int i) { return _mm256_div_pd (a.r[i], b.r[i]); }); }
    // clang-format on
}

void stepSimulationsWide (BreakpointBank& bank, const SimulationStep& step) noexcept
{
    kernel::stepBank<WideLanes> (bank, step);
}

void stepSimulationsWide (BreakpointBank& bank, const SimulationStep& step, SimulationStage stage) noexcept
{
    kernel::stepStage<WideLanes> (bank, step, stage);
}

} // namespace vesk
