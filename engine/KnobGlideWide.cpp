// The knob's glide, four knob values at once with AVX2. This file alone is
// compiled for those instructions (without fused multiply-adds, so each lane
// rounds as the portable path does) and is reached only through the run-time
// check. It must not define anything with external linkage except
// formGlideRunWide.
#include "engine/KnobLawKernel.h"

#include <immintrin.h>

namespace vesk
{
namespace
{
    struct GlideLanes
    {
        using V = __m256d;
        using Mask = __m256d;
        static constexpr int width = 4;

        static V load (const double* p) noexcept { return _mm256_load_pd (p); }
        static void store (double* p, V v) noexcept { _mm256_store_pd (p, v); }
        static V broadcast (double x) noexcept { return _mm256_set1_pd (x); }

        // As std::min (a, b) and std::max (a, b): b when it is smaller (larger),
        // else a.
        static V min (V a, V b) noexcept { return _mm256_min_pd (b, a); }
        static V max (V a, V b) noexcept { return _mm256_max_pd (b, a); }
        static Mask greater (V a, V b) noexcept { return _mm256_cmp_pd (a, b, _CMP_GT_OQ); }
        static Mask less (V a, V b) noexcept { return _mm256_cmp_pd (a, b, _CMP_LT_OQ); }
        static Mask lessEqual (V a, V b) noexcept { return _mm256_cmp_pd (a, b, _CMP_LE_OQ); }
        static V select (Mask m, V a, V b) noexcept { return _mm256_blendv_pd (b, a, m); }

        static __m256i bits (V x) noexcept { return _mm256_castpd_si256 (x); }
        static V fromBits (__m256i x) noexcept { return _mm256_castsi256_pd (x); }
        static __m256i wholes (long long x) noexcept { return _mm256_set1_epi64x (x); }

        // Lanes outside the inline functions' range take them one by one,
        // and so the library functions they fall back to.
        template <typename Scalar>
        static V eachLane (V x, Scalar scalar) noexcept
        {
            alignas (32) double lanes[width];
            _mm256_store_pd (lanes, x);

            for (auto& lane : lanes)
                lane = scalar (lane);

            return _mm256_load_pd (lanes);
        }

        // fastmath::fastExp, step by step.
        static V exp (V x) noexcept
        {
            using namespace fastmath::detail;

            const auto magnitude = _mm256_andnot_pd (_mm256_set1_pd (-0.0), x);

            if (_mm256_movemask_pd (_mm256_cmp_pd (magnitude, _mm256_set1_pd (708.0), _CMP_LT_OQ)) != 0xf)
                return eachLane (x, [] (double v) { return fastmath::fastExp (v); });

            const V shifted = x * _mm256_set1_pd (perLn2) + _mm256_set1_pd (roundingShift);
            const V n = shifted - _mm256_set1_pd (roundingShift);
            const V r = (x - n * _mm256_set1_pd (ln2High128)) - n * _mm256_set1_pd (ln2Low128);

            const auto shiftedBits = bits (shifted);
            const auto index = _mm256_and_si256 (shiftedBits, wholes ((long long) tableMask));
            const auto power = _mm256_i64gather_pd (expTable.powers, index, 8);
            const auto nBits = _mm256_slli_epi64 (shiftedBits, 52 - tableBits);
            const V scale = fromBits (_mm256_add_epi64 (bits (power), _mm256_and_si256 (nBits, wholes ((long long) 0xfff0000000000000ull))));

            const V r2 = r * r;
            const V p = (_mm256_set1_pd (0.5) + r * _mm256_set1_pd (1.0 / 6.0))
                        + r2 * (_mm256_set1_pd (1.0 / 24.0) + r * _mm256_set1_pd (1.0 / 120.0));
            return scale + scale * (r + r2 * p);
        }

        // fastmath::fastLog, step by step.
        static V log (V x) noexcept
        {
            using namespace fastmath::detail;

            // Positive, normal and finite; a NaN fails both.
            const auto normal = _mm256_and_pd (_mm256_cmp_pd (x, fromBits (wholes (0x0010000000000000ll)), _CMP_GE_OQ),
                                               _mm256_cmp_pd (x, _mm256_set1_pd (HUGE_VAL), _CMP_LT_OQ));

            if (_mm256_movemask_pd (normal) != 0xf)
                return eachLane (x, [] (double v) { return fastmath::fastLog (v); });

            const auto ix = bits (x);
            const auto tmp = _mm256_sub_epi64 (ix, wholes ((long long) logOffset));
            const auto index = _mm256_and_si256 (_mm256_srli_epi64 (tmp, 52 - tableBits), wholes ((long long) tableMask));
            const auto entry = _mm256_add_epi64 (_mm256_add_epi64 (index, index), index); // three doubles an entry
            const auto* entries = &logTable.entries[0].c;
            const V c = _mm256_i64gather_pd (entries, entry, 8);
            const V invC = _mm256_i64gather_pd (entries + 1, entry, 8);
            const V logC = _mm256_i64gather_pd (entries + 2, entry, 8);

            // The binary exponent, tmp's top twelve bits as a signed number:
            // dropped into the mantissa of 2^52 they become a double without
            // an integer conversion, and the upper half of them is negative.
            const auto top = _mm256_srli_epi64 (tmp, 52);
            const V unsignedTop = fromBits (_mm256_or_si256 (top, wholes (0x4330000000000000ll))) - _mm256_set1_pd (4503599627370496.0);
            const V k = unsignedTop - _mm256_and_pd (_mm256_cmp_pd (unsignedTop, _mm256_set1_pd (2048.0), _CMP_GE_OQ), _mm256_set1_pd (4096.0));

            const V z = fromBits (_mm256_sub_epi64 (ix, _mm256_and_si256 (tmp, wholes ((long long) 0xfff0000000000000ull))));

            const V r = (z - c) * invC;
            const V r2 = r * r;
            const V r4 = r2 * r2;
            const V p = ((_mm256_set1_pd (-0.5) + r * _mm256_set1_pd (1.0 / 3.0)) + r2 * (_mm256_set1_pd (-0.25) + r * _mm256_set1_pd (0.2)))
                        + r4 * ((_mm256_set1_pd (-1.0 / 6.0) + r * _mm256_set1_pd (1.0 / 7.0)) + r2 * _mm256_set1_pd (-0.125));
            const V w = k * _mm256_set1_pd (ln2High) + logC;
            const V hi = w + r;
            const V lo = (w - hi + r) + k * _mm256_set1_pd (ln2Low);
            return hi + (lo + r2 * p);
        }
    };
}

void formGlideRunWide (GlideRun& run) noexcept
{
    knoblaw::formRun<GlideLanes> (run);
}

} // namespace vesk
