// The per-sample loop of the engine and its 4x oversampler.
#include "engine/CompressorEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
        double early[2], late[2];
        state.upStage2[0].interpolate (a[0], early);
        state.upStage2[1].interpolate (a[1], late);

        subSamples[0] = early[0];
        subSamples[1] = early[1];
        subSamples[2] = late[0];
        subSamples[3] = late[1];
    }

    [[gnu::always_inline]] inline double downsampleChannel (CompressorEngine::ChannelState& state, const double (&subSamples)[4]) noexcept
    {
        const auto m0 = state.downStage2[0].decimate (subSamples[0], subSamples[1]);
        const auto m1 = state.downStage2[1].decimate (subSamples[2], subSamples[3]);
        return state.downStage1.decimate (m0, m1);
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

void CompressorEngine::process (float* const* io, int numIoChannels, int numSamples)
{
    const auto n = std::min (numChannels, numIoChannels);

    if (io == nullptr || n < 1 || numSamples < 1)
        return;

    double largestF = gainElementRest;
    double sub[2][4] {};
    refreshSubStep();
    glideNext = glideSteps = 0;

    // A caller may have changed the corrections since the last block.
    makeupCorrectionKnob = std::numeric_limits<double>::quiet_NaN();

    for (int i = 0; i < numSamples; ++i)
    {
        trackPart (io, n, i);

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
            shiftSidechainForKnob (oldKnob, knob);
            takeGlideStep();
        }

        updateCorrections (changed);

        double peak = 0.0;

        for (int c = 0; c < n; ++c)
        {
            upsampleChannel (channels[c], hostSample (io[c][i]) * inputGain, sub[c]);

            for (auto s : sub[c])
                peak = std::max (peak, std::abs (s));
        }

        calibrate (io, n, i, peak / inputGain);

        const auto f = runSubSteps (sub, n);
        largestF = std::max (largestF, f);

        for (int c = 0; c < n; ++c)
        {
            auto& state = channels[c];
            const auto y = downsampleChannel (state, sub[c]);

            const auto d = dcBlockerCoeff * state.dcOutput + (y - state.dcInput);
            state.dcInput = y;
            state.dcOutput = flushed (d);

            io[c][i] = (float) (d * outputGain);
        }
    }

    // The gain reduction rises with F, so the block's largest comes from its
    // largest F: one logarithm per block.
    const auto grDb = 20.0 * std::log10 ((1.0 + largestF) / (1.0 + gainElementRest));
    blockMaxGrDb = std::max (0.0f, (float) grDb);
}

} // namespace vesk
