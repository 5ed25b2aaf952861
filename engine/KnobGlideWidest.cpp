// The knob's glide, eight knob values at once in one register with AVX-512.
// This file alone is compiled for those instructions (without fused
// multiply-adds, so each lane rounds as the portable path does) and is reached
// only through the run-time check. It must not define anything with external
// linkage except formGlideRunWidest.
#include "engine/FastMathLanes.h"
#include "engine/KnobLawKernel.h"

#include "engine/Avx512Intrinsics.h"

namespace vesk
{
namespace
{
    struct GlideWidestLanes
    {
        using V = __m512d;
        using Mask = __mmask8;
        using I = __m512i;
        static constexpr int width = 8;

        static V load (const double* p) noexcept { return _mm512_load_pd (p); }
        static void store (double* p, V v) noexcept { _mm512_store_pd (p, v); }
        static V broadcast (double x) noexcept { return _mm512_set1_pd (x); }
        static void toArray (double* p, V v) noexcept { _mm512_storeu_pd (p, v); }
        static V fromArray (const double* p) noexcept { return _mm512_loadu_pd (p); }

        // As std::min (a, b) and std::max (a, b): b when it is smaller
        // (larger), else a.
        static V min (V a, V b) noexcept { return _mm512_min_pd (b, a); }
        static V max (V a, V b) noexcept { return _mm512_max_pd (b, a); }
        static Mask greater (V a, V b) noexcept { return _mm512_cmp_pd_mask (a, b, _CMP_GT_OQ); }
        static Mask greaterEqual (V a, V b) noexcept { return _mm512_cmp_pd_mask (a, b, _CMP_GE_OQ); }
        static Mask less (V a, V b) noexcept { return _mm512_cmp_pd_mask (a, b, _CMP_LT_OQ); }
        static Mask lessEqual (V a, V b) noexcept { return _mm512_cmp_pd_mask (a, b, _CMP_LE_OQ); }
        static V select (Mask m, V a, V b) noexcept { return _mm512_mask_blend_pd (m, b, a); }
        static bool allTrue (Mask m) noexcept { return m == 0xff; }

        static I bits (V x) noexcept { return _mm512_castpd_si512 (x); }
        static V fromBits (I x) noexcept { return _mm512_castsi512_pd (x); }
        static I wholes (unsigned long long x) noexcept { return _mm512_set1_epi64 ((long long) x); }
        static I addWholes (I a, I b) noexcept { return _mm512_add_epi64 (a, b); }
        static I subWholes (I a, I b) noexcept { return _mm512_sub_epi64 (a, b); }
        static I andWholes (I a, I b) noexcept { return _mm512_and_si512 (a, b); }
        static I orWholes (I a, I b) noexcept { return _mm512_or_si512 (a, b); }

        template <int n>
        static I shiftLeft (I a) noexcept
        {
            return _mm512_slli_epi64 (a, n);
        }

        template <int n>
        static I shiftRight (I a) noexcept
        {
            return _mm512_srli_epi64 (a, n);
        }

        static V gather (const double* table, I index) noexcept { return _mm512_i64gather_pd (index, table, 8); }

        static V exp (V x) noexcept { return fastlanes::exp<GlideWidestLanes> (x); }
        static V log (V x) noexcept { return fastlanes::log<GlideWidestLanes> (x); }
    };
}

// The lanes' exponentials and logarithms are inlined into the run, which
// would otherwise call each of them.
__attribute__ ((flatten)) void formGlideRunWidest (GlideRun& run, double levelVolts) noexcept
{
    knoblaw::formRun<GlideWidestLanes> (run, levelVolts);
}

} // namespace vesk
