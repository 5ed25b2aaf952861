// The knob's glide, eight knob values at once in two AVX2 registers side by
// side. This file alone is compiled for those instructions (without fused
// multiply-adds, so each lane rounds as the portable path does) and is reached
// only through the run-time check. It must not define anything with external
// linkage except formGlideRunWide.
#include "engine/FastMathLanes.h"
#include "engine/KnobLawKernel.h"
#include "engine/TwiceLanes.h"

#include <immintrin.h>

namespace vesk
{
namespace
{
    struct GlideLanes
    {
        using V = __m256d;
        using Mask = __m256d;
        using I = __m256i;
        static constexpr int width = 4;

        static V load (const double* p) noexcept { return _mm256_load_pd (p); }
        static void store (double* p, V v) noexcept { _mm256_store_pd (p, v); }
        static V broadcast (double x) noexcept { return _mm256_set1_pd (x); }
        static void toArray (double* p, V v) noexcept { _mm256_store_pd (p, v); }
        static V fromArray (const double* p) noexcept { return _mm256_load_pd (p); }

        // As std::min (a, b) and std::max (a, b): b when it is smaller
        // (larger), else a.
        static V min (V a, V b) noexcept { return _mm256_min_pd (b, a); }
        static V max (V a, V b) noexcept { return _mm256_max_pd (b, a); }
        static Mask greater (V a, V b) noexcept { return _mm256_cmp_pd (a, b, _CMP_GT_OQ); }
        static Mask greaterEqual (V a, V b) noexcept { return _mm256_cmp_pd (a, b, _CMP_GE_OQ); }
        static Mask less (V a, V b) noexcept { return _mm256_cmp_pd (a, b, _CMP_LT_OQ); }
        static Mask lessEqual (V a, V b) noexcept { return _mm256_cmp_pd (a, b, _CMP_LE_OQ); }
        static V select (Mask m, V a, V b) noexcept { return _mm256_blendv_pd (b, a, m); }
        static bool allTrue (Mask m) noexcept { return _mm256_movemask_pd (m) == 0xf; }

        static I bits (V x) noexcept { return _mm256_castpd_si256 (x); }
        static V fromBits (I x) noexcept { return _mm256_castsi256_pd (x); }
        static I wholes (unsigned long long x) noexcept { return _mm256_set1_epi64x ((long long) x); }
        static I addWholes (I a, I b) noexcept { return _mm256_add_epi64 (a, b); }
        static I subWholes (I a, I b) noexcept { return _mm256_sub_epi64 (a, b); }
        static I andWholes (I a, I b) noexcept { return _mm256_and_si256 (a, b); }
        static I orWholes (I a, I b) noexcept { return _mm256_or_si256 (a, b); }

        template <int n>
        static I shiftLeft (I a) noexcept
        {
            return _mm256_slli_epi64 (a, n);
        }

        template <int n>
        static I shiftRight (I a) noexcept
        {
            return _mm256_srli_epi64 (a, n);
        }

        static V gather (const double* table, I index) noexcept { return _mm256_i64gather_pd (table, index, 8); }

        static V exp (V x) noexcept { return fastlanes::exp<GlideLanes> (x); }
        static V log (V x) noexcept { return fastlanes::log<GlideLanes> (x); }
    };
}

// The lanes' exponentials and logarithms are inlined into the run, which
// would otherwise call each of them for every group of knob values.
__attribute__ ((flatten)) void formGlideRunWide (GlideRun& run, double levelVolts) noexcept
{
    knoblaw::formRun<TwiceLanes<GlideLanes>> (run, levelVolts);
}

} // namespace vesk
