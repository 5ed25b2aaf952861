// The per-sample loop of the engine and its 4x oversampler.
#include "engine/CompressorEngine.h"
#include "engine/KnobGlideStep.h"
#include "engine/LoudnessMakeupKernel.h"
#include "engine/PartTrackerKernel.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

// GCC and Clang can build one function for AVX2 while the rest of the file
// stays plain x86-64; the per-sample loop comes built both ways.
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define VESK_WIDE_OVERSAMPLER 1
#else
#define VESK_WIDE_OVERSAMPLER 0
#endif

namespace vesk
{
namespace
{
    [[gnu::always_inline]] inline void upsampleChannel (CompressorEngine::ChannelState& state, double x, double (&subSamples)[4]) noexcept
    {
        double a[2];
        state.upStage1.interpolate (x, a);

        // The second stage is two independent filters, one per first-stage
        // branch, each advancing once per input sample.
        state.upStage2.interpolate (a[0], a[1], subSamples);
    }

    [[gnu::always_inline]] inline double downsampleChannel (CompressorEngine::ChannelState& state, const double (&subSamples)[4]) noexcept
    {
        double m0, m1;
        state.downStage2.decimate (subSamples, m0, m1);
        return state.downStage1.decimate (m0, m1);
    }

    struct PortableOversampler
    {
        static constexpr bool pairsChannels = false;

        [[gnu::always_inline]] static void up (CompressorEngine::ChannelState& state, double x, double (&subSamples)[4]) noexcept
        {
            upsampleChannel (state, x, subSamples);
        }

        [[gnu::always_inline]] static double down (CompressorEngine::ChannelState& state, const double (&subSamples)[4]) noexcept
        {
            return downsampleChannel (state, subSamples);
        }
    };

#if VESK_WIDE_OVERSAMPLER
    // The second stage's two filters of a channel, one section of both per
    // 256-bit operation: the same subtractions, products and sums as the
    // portable pairs, lane for lane, and no fused multiply-adds, so the same
    // bits.
    __attribute__ ((target ("avx2"))) inline __m256d throughTwin (ShortHalfbandTwin& twin, __m256d in) noexcept
    {
        const auto threshold = _mm256_set1_pd (flushThreshold);
        const auto magnitude = _mm256_castsi256_pd (_mm256_set1_epi64x (0x7fffffffffffffffll));

        for (int s = 0; s < 2; ++s)
        {
            const auto coefficients = _mm256_broadcast_pd (reinterpret_cast<const __m128d*> (stage2Coefficients + 2 * s));
            const auto out = _mm256_add_pd (_mm256_mul_pd (_mm256_sub_pd (in, _mm256_loadu_pd (twin.y[s])), coefficients),
                                            _mm256_loadu_pd (twin.x[s]));
            _mm256_storeu_pd (twin.x[s], in);
            const auto tiny = _mm256_cmp_pd (_mm256_and_pd (out, magnitude), threshold, _CMP_LT_OS);
            _mm256_storeu_pd (twin.y[s], _mm256_andnot_pd (tiny, out));
            in = out; // the unflushed value goes on
        }

        return in;
    }

    // The first stage's branch pairs of both channels, one section of all
    // four per 256-bit operation, the left channel's pair in the low half:
    // again the portable pairs' operations lane for lane, so the same bits.
    __attribute__ ((target ("avx2"))) inline __m256d throughStereoStage1 (HalfbandFilter& left, HalfbandFilter& right, __m256d in) noexcept
    {
        const auto threshold = _mm256_set1_pd (flushThreshold);
        const auto magnitude = _mm256_castsi256_pd (_mm256_set1_epi64x (0x7fffffffffffffffll));
        auto& l = left.branches;
        auto& r = right.branches;

        for (size_t s = 0; s < std::size (l.x); ++s)
        {
            const auto coefficients = _mm256_broadcast_pd (reinterpret_cast<const __m128d*> (stage1Coefficients + 2 * s));
            const auto out = _mm256_add_pd (_mm256_mul_pd (_mm256_sub_pd (in, _mm256_loadu2_m128d (r.y[s], l.y[s])), coefficients),
                                            _mm256_loadu2_m128d (r.x[s], l.x[s]));
            _mm256_storeu2_m128d (r.x[s], l.x[s], in);
            const auto tiny = _mm256_cmp_pd (_mm256_and_pd (out, magnitude), threshold, _CMP_LT_OS);
            _mm256_storeu2_m128d (r.y[s], l.y[s], _mm256_andnot_pd (tiny, out));
            in = out; // the unflushed value goes on
        }

        return in;
    }

    struct WideOversampler
    {
        static constexpr bool pairsChannels = true;

        // Filter 0 of the second stage hears a[0] on both branches, filter 1
        // a[1]; a's pair sits in the low or high half of the register.
        template <int half>
        __attribute__ ((target ("avx2"))) static __m256d upStage2 (CompressorEngine::ChannelState& state, __m256d a, double (&subSamples)[4]) noexcept
        {
            const auto in = _mm256_permute4x64_pd (a, half == 0 ? 0x50 : 0xfa);
            const auto out = throughTwin (state.upStage2, in);
            _mm256_storeu_pd (subSamples, out);
            return out;
        }

        __attribute__ ((target ("avx2"))) static void up (CompressorEngine::ChannelState& state, double x, double (&subSamples)[4]) noexcept
        {
            double a[2];
            state.upStage1.interpolate (x, a);
            upStage2<0> (state, _mm256_castpd128_pd256 (_mm_loadu_pd (a)), subSamples);
        }

        // The second stage's two filters of a channel: their even phases
        // paired with the odd ones they kept, halved sums in lanes 0 and 2.
        __attribute__ ((target ("avx2"))) static __m256d downStage2 (CompressorEngine::ChannelState& state, const double (&subSamples)[4]) noexcept
        {
            auto& twin = state.downStage2;

            // Each filter pairs its even phase with the odd one it kept, then
            // keeps the new odd phase. The sub-samples were just stored one
            // by one, so they are read one by one too: a wide load of them
            // would wait for the stores to reach the cache.
            const auto early = _mm_loadh_pd (_mm_load_sd (&subSamples[0]), &twin.heldSample[0]);
            const auto late = _mm_loadh_pd (_mm_load_sd (&subSamples[2]), &twin.heldSample[2]);
            const auto v = throughTwin (twin, _mm256_insertf128_pd (_mm256_castpd128_pd256 (early), late, 1));
            twin.heldSample[0] = subSamples[1];
            twin.heldSample[2] = subSamples[3];

            return _mm256_mul_pd (_mm256_hadd_pd (v, v), _mm256_set1_pd (0.5));
        }

        __attribute__ ((target ("avx2"))) static double down (CompressorEngine::ChannelState& state, const double (&subSamples)[4]) noexcept
        {
            const auto halves = downStage2 (state, subSamples);
            return state.downStage1.decimate (_mm256_cvtsd_f64 (halves), _mm_cvtsd_f64 (_mm256_extractf128_pd (halves, 1)));
        }

        // Both channels' first stage at once; the second stage, two filters
        // to a register already, runs per channel.
        // Returns the largest magnitude of the sub-samples, as the portable
        // loop finds it: a sub-sample that is not a number never wins.
        __attribute__ ((target ("avx2"))) static double upStereo (CompressorEngine::ChannelState (&states)[2], const double (&x)[2],
                                                                  double (&subSamples)[2][4]) noexcept
        {
            // Both branches of a channel hear its input.
            const auto in = _mm256_permute4x64_pd (_mm256_castpd128_pd256 (_mm_loadu_pd (x)), 0x50);
            const auto a = throughStereoStage1 (states[0].upStage1, states[1].upStage1, in);
            const auto left = upStage2<0> (states[0], a, subSamples[0]);
            const auto right = upStage2<1> (states[1], a, subSamples[1]);

            // The maximum takes its second operand where the first is not a
            // number, so the running peaks never hold one.
            const auto magnitude = _mm256_castsi256_pd (_mm256_set1_epi64x (0x7fffffffffffffffll));
            const auto peaks = _mm256_max_pd (_mm256_and_pd (right, magnitude), _mm256_max_pd (_mm256_and_pd (left, magnitude), _mm256_setzero_pd()));
            const auto pair = _mm_max_pd (_mm256_castpd256_pd128 (peaks), _mm256_extractf128_pd (peaks, 1));
            return _mm_cvtsd_f64 (_mm_max_sd (pair, _mm_unpackhi_pd (pair, pair)));
        }

        __attribute__ ((target ("avx2"))) static void downStereo (CompressorEngine::ChannelState (&states)[2], const double (&subSamples)[2][4],
                                                                  double (&y)[2]) noexcept
        {
            // Each channel's first stage pairs the second stage's first
            // output (lane 0 of its halves) with the one it kept, and keeps
            // the second (lane 2).
            const auto left = downStage2 (states[0], subSamples[0]);
            const auto right = downStage2 (states[1], subSamples[1]);
            const auto held = _mm256_setr_pd (states[0].downStage1.heldSample, 0.0, states[1].downStage1.heldSample, 0.0);
            const auto firstOutputs = _mm256_unpacklo_pd (_mm256_permute2f128_pd (left, right, 0x20), held);
            const auto keptOutputs = _mm256_permute2f128_pd (left, right, 0x31);
            states[0].downStage1.heldSample = _mm256_cvtsd_f64 (keptOutputs);
            states[1].downStage1.heldSample = _mm_cvtsd_f64 (_mm256_extractf128_pd (keptOutputs, 1));

            const auto v = throughStereoStage1 (states[0].downStage1, states[1].downStage1, firstOutputs);
            const auto halves = _mm256_mul_pd (_mm256_hadd_pd (v, v), _mm256_set1_pd (0.5));
            y[0] = _mm256_cvtsd_f64 (halves);
            y[1] = _mm_cvtsd_f64 (_mm256_extractf128_pd (halves, 1));
        }
    };
#endif

    // Silence as the engine takes its input: zeros and samples that are not
    // finite numbers, which hostSample turns into zeros.
    bool isSilence (const float* const* io, int n, int numSamples) noexcept
    {
        for (int c = 0; c < n; ++c)
            for (int i = 0; i < numSamples; ++i)
                if (hostSample (io[c][i]) != 0.0)
                    return false;

        return true;
    }
}

void CompressorEngine::upsample (ChannelState& state, double x, double (&subSamples)[4]) noexcept
{
    upsampleChannel (state, x, subSamples);
}

double CompressorEngine::downsample (ChannelState& state, const double (&subSamples)[4]) noexcept
{
    return downsampleChannel (state, subSamples);
}

bool CompressorEngine::wideOversamplerAvailable() noexcept
{
#if VESK_WIDE_OVERSAMPLER
    // The oversampler needs AVX2 only. It shares the fused sub-steps' check
    // (AVX2 and FMA), which is stricter: a processor with one and not the
    // other keeps the portable build.
    return fusedSubStepsAvailable();
#else
    return false;
#endif
}

void CompressorEngine::process (float* const* io, int numIoChannels, int numSamples)
{
    const auto n = std::min (numChannels, numIoChannels);

    if (io == nullptr || n < 1 || numSamples < 1)
        return;

    // An idle track sends silence for as long as it stays idle; once it has
    // left the engine at rest, it need not run the circuit to stay there.
    const auto silent = passesSilenceAtRest && isSilence (io, n, numSamples);

    if (silent && restingOnSilence && atRest())
        return passSilence (io, n, numSamples);

    const auto restedBefore = silent && atRest();

#if VESK_WIDE_OVERSAMPLER
    if (useWideOversampler)
        processWide (io, n, numSamples);
    else
#endif
        processSamples<PortableOversampler> (io, n, numSamples);

    restingOnSilence = restedBefore && atRest();
}

#if VESK_WIDE_OVERSAMPLER
// Everything this file's loop calls is inlined here, so the AVX2
// instructions stay inside and never reach the code that runs on any x86-64.
// Only process() calls it, and only in a build that has it.
__attribute__ ((target ("avx2"), flatten)) void CompressorEngine::processWide (float* const* io, int n, int numSamples) noexcept
{
    processSamples<WideOversampler> (io, n, numSamples);
}
#endif

template <typename Oversampler>
void CompressorEngine::processSamples (float* const* io, int n, int numSamples) noexcept
{
    double largestF = gainElementRest;
    double sub[2][4] {};

    refreshSubStep();
    glideNext = glideSteps = 0;

    // A caller may have changed the corrections since the last block.
    makeupCorrectionKnob = std::numeric_limits<double>::quiet_NaN();

    for (int i = 0; i < numSamples; ++i)
    {
        // The input as the engine takes it, read once for the tracker, the
        // calibrator and the circuit.
        double x[2] {};

        for (int c = 0; c < n; ++c)
            x[c] = hostSample (io[c][i]);

        trackPart (x, n);

        auto changed = settingsChanged;
        settingsChanged = false;

        if (glideRemaining > 0)
        {
            if (glideNext == glideSteps)
                formGlide (numSamples - i);

            const auto oldKnob = knob;
            --glideRemaining;
            knob = glideRun.knob[glideNext];
            changed = true;
            shiftSidechain (oldKnob, knob);
            takeGlideStep();
        }

        updateCorrections (changed);

        double peak = 0.0;

        // The wide build runs the oversampler's first stage of both channels
        // in one register; the portable one takes the channels in turn (and
        // has no stereo calls to compile).
        const auto paired = Oversampler::pairsChannels && n == 2;

        if (paired)
        {
            if constexpr (Oversampler::pairsChannels)
                peak = Oversampler::upStereo (channels, { x[0] * inputGain, x[1] * inputGain }, sub);
        }
        else
        {
            for (int c = 0; c < n; ++c)
            {
                Oversampler::up (channels[c], x[c] * inputGain, sub[c]);

                for (auto s : sub[c])
                    peak = std::max (peak, std::abs (s));
            }
        }

        const auto simulation = calibrate (x, n, peak / inputGain);
        const auto f = runSubSteps (sub, n, &simulation);
        largestF = std::max (largestF, f);
        takeWindowVerdict();

        const auto toOutput = [&] (int c, double y) {
            auto& state = channels[c];
            const auto d = dcBlockerCoeff * state.dcOutput + (y - state.dcInput);
            state.dcInput = y;
            state.dcOutput = flushed (d);

            io[c][i] = (float) (d * outputGain);
        };

        if (paired)
        {
            if constexpr (Oversampler::pairsChannels)
            {
                double y[2];
                Oversampler::downStereo (channels, sub, y);
                toOutput (0, y[0]);
                toOutput (1, y[1]);
            }
        }
        else
        {
            for (int c = 0; c < n; ++c)
                toOutput (c, Oversampler::down (channels[c], sub[c]));
        }
    }

    // Within the loop the calibrator's step formed the breakpoints' gains
    // from the drive itself; their records catch up once per block.
    breakpointsFollowDrive();

    // The gain reduction rises with F, so the block's largest comes from its
    // largest F: one logarithm per block.
    const auto grDb = 20.0 * std::log10 ((1.0 + largestF) / (1.0 + gainElementRest));
    blockMaxGrDb = std::max (0.0f, (float) grDb);
}

} // namespace vesk
