// The knob's glide, the portable path: two knob values to an SSE2 register
// and four registers side by side on x86-64 (to the same bits as one at a
// time), one at a time elsewhere.
#include "engine/FastMathLanes.h"
#include "engine/KnobLawKernel.h"
#include "engine/TwiceLanes.h"

#if defined(__x86_64__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#define VESK_GLIDE_PAIRS 1
#else
#define VESK_GLIDE_PAIRS 0
#endif

namespace vesk
{
#if VESK_GLIDE_PAIRS
namespace
{
    struct GlidePairLanes
    {
        using V = __m128d;
        using Mask = __m128d;
        using I = __m128i;
        static constexpr int width = 2;

        static V load (const double* p) noexcept { return _mm_load_pd (p); }
        static void store (double* p, V v) noexcept { _mm_store_pd (p, v); }
        static V broadcast (double x) noexcept { return _mm_set1_pd (x); }
        static void toArray (double* p, V v) noexcept { _mm_storeu_pd (p, v); }
        static V fromArray (const double* p) noexcept { return _mm_loadu_pd (p); }

        // As std::min (a, b) and std::max (a, b): b when it is smaller
        // (larger), else a.
        static V min (V a, V b) noexcept { return _mm_min_pd (b, a); }
        static V max (V a, V b) noexcept { return _mm_max_pd (b, a); }
        static Mask greater (V a, V b) noexcept { return _mm_cmpgt_pd (a, b); }
        static Mask greaterEqual (V a, V b) noexcept { return _mm_cmpge_pd (a, b); }
        static Mask less (V a, V b) noexcept { return _mm_cmplt_pd (a, b); }
        static Mask lessEqual (V a, V b) noexcept { return _mm_cmple_pd (a, b); }
        static V select (Mask m, V a, V b) noexcept { return _mm_or_pd (_mm_and_pd (m, a), _mm_andnot_pd (m, b)); }
        static bool allTrue (Mask m) noexcept { return _mm_movemask_pd (m) == 0x3; }

        static I bits (V x) noexcept { return _mm_castpd_si128 (x); }
        static V fromBits (I x) noexcept { return _mm_castsi128_pd (x); }
        static I wholes (unsigned long long x) noexcept { return _mm_set1_epi64x ((long long) x); }
        static I addWholes (I a, I b) noexcept { return _mm_add_epi64 (a, b); }
        static I subWholes (I a, I b) noexcept { return _mm_sub_epi64 (a, b); }
        static I andWholes (I a, I b) noexcept { return _mm_and_si128 (a, b); }
        static I orWholes (I a, I b) noexcept { return _mm_or_si128 (a, b); }

        template <int n>
        static I shiftLeft (I a) noexcept
        {
            return _mm_slli_epi64 (a, n);
        }

        template <int n>
        static I shiftRight (I a) noexcept
        {
            return _mm_srli_epi64 (a, n);
        }

        // SSE2 has no gather: two loads.
        static V gather (const double* table, I index) noexcept
        {
            const auto first = _mm_cvtsi128_si64 (index);
            const auto second = _mm_cvtsi128_si64 (_mm_unpackhi_epi64 (index, index));
            return _mm_set_pd (table[second], table[first]);
        }

        static V exp (V x) noexcept { return fastlanes::exp<GlidePairLanes> (x); }
        static V log (V x) noexcept { return fastlanes::log<GlidePairLanes> (x); }
    };
}
#endif

// The lanes' exponentials and logarithms are inlined into the run, which
// would otherwise call each of them for every group of knob values.
#if defined(__GNUC__) || defined(__clang__)
__attribute__ ((flatten))
#endif
void
formGlideRun (GlideRun& run, double levelVolts) noexcept
{
#if VESK_GLIDE_PAIRS
    knoblaw::formRun<TwiceLanes<TwiceLanes<GlidePairLanes>>> (run, levelVolts);
#else
    knoblaw::formRun<ScalarLanes> (run, levelVolts);
#endif
}

} // namespace vesk
