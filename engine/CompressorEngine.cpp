#include "engine/CompressorEngine.h"
#include "engine/LoudnessMakeupKernel.h"
#include "engine/PartTrackerKernel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace vesk
{
CompressorEngine::CompressorEngine()
{
    for (auto& channel : channels)
        channel.reset();
}

void CompressorEngine::ChannelState::reset() noexcept
{
    upStage1.reset();
    downStage1.reset();

    upStage2.reset();
    downStage2.reset();

    dcInput = 0.0;
    dcOutput = 0.0;
}

bool CompressorEngine::ChannelState::atRest() const noexcept
{
    return upStage1.atRest() && downStage1.atRest() && upStage2.atRest() && downStage2.atRest() && dcInput == 0.0
           && dcOutput == 0.0;
}

void CompressorEngine::prepare (double newSampleRate, int newNumChannels)
{
    // NaN fails the comparison and so falls back as well.
    sampleRate = (newSampleRate > 0.0 && std::isfinite (newSampleRate)) ? newSampleRate : 44100.0;
    numChannels = std::clamp (newNumChannels, 1, 2);
    subPeriod = 1.0 / (4.0 * sampleRate);

    prepareCircuitConstants();

    dcBlockerCoeff = std::exp (-31.41592653589793 / sampleRate);
    glideLength = std::max (1, (int) std::lround (0.05 * sampleRate));

    preparePartTracker();
    prepareLoudness();
    prepareBreakpoints();

    // Two channels of seven slots, also for a mono engine.
    delayRing.assign (2 * delayRingSlots, 0.0f);

    reset();
}

void CompressorEngine::reset()
{
    for (auto& channel : channels)
        channel.reset();

    sideChainV1 = 0.0;
    sideChainV2 = 0.0;
    peakStage = 0.0;
    feedbackLevel[0] = feedbackLevel[1] = 0.0;

    knob = knobTarget;
    glideRemaining = 0;
    knobSet = false;

    std::fill (delayRing.begin(), delayRing.end(), 0.0f);
    delayWritePos = 0;

    blockMaxGrDb = 0.0f;

    resetLoudness();
    applyCircuit (circuitForKnob (knob, smoothedLevelDb));

    // The first input sample recomputes the make-up corrections.
    correctionCountdown = 0;
    updateOutputGain();
}

void CompressorEngine::setKnob (double value)
{
    // Not a number: keep the last valid knob rather than gliding toward nothing.
    if (std::isnan (value))
        return;

    const auto v = std::clamp (value, 0.0, 100.0);

    if (! knobSet)
    {
        jumpKnob (v);
        return;
    }

    if (v == knobTarget)
        return;

    // A new target restarts the glide from wherever the knob is now.
    knobTarget = v;
    glideRemaining = glideLength;
    knobStep = (v - knob) / glideLength;
}

void CompressorEngine::jumpKnob (double value)
{
    if (std::isnan (value))
        return;

    const auto v = std::clamp (value, 0.0, 100.0);

    // A knob already resting there has its circuit.
    if (knobSet && glideRemaining == 0 && v == knob)
        return;

    knobSet = true;
    knob = knobTarget = v;
    glideRemaining = 0;
    applyCircuit (circuitForKnob (v, smoothedLevelDb));
}

void CompressorEngine::feedDelayRing (const float* const* input, int numInputChannels, int numSamples)
{
    if (input == nullptr || numSamples < 1 || delayRing.empty())
        return;

    const auto m = std::min (numInputChannels, 2);

    for (int i = 0; i < numSamples; ++i)
    {
        for (int c = 0; c < m; ++c)
            delayRing[(size_t) (delayRingSlots * c + delayWritePos)] = input[c][i];

        delayWritePos = (delayWritePos + 1) % delayRingSlots;
    }
}

void CompressorEngine::processDelayOnly (float* const* io, int numIoChannels, int numSamples)
{
    if (io == nullptr || numSamples < 1 || delayRing.empty())
        return;

    const auto m = std::min (numIoChannels, 2);

    for (int i = 0; i < numSamples; ++i)
    {
        // The slot after the write position was written six samples ago.
        const auto next = (delayWritePos + 1) % delayRingSlots;

        for (int c = 0; c < m; ++c)
        {
            delayRing[(size_t) (delayRingSlots * c + delayWritePos)] = io[c][i];
            io[c][i] = delayRing[(size_t) (delayRingSlots * c + next)];
        }

        delayWritePos = next;
    }

    blockMaxGrDb = 0.0f;
}

bool CompressorEngine::atRest() const noexcept
{
    if (settingsChanged || glideRemaining > 0 || differs (smoothedLevelDb, partLevelDb) || windowSum != 0.0)
        return false;

    for (const auto& channel : channels)
        if (! channel.atRest())
            return false;

    return sideChainV1 == 0.0 && sideChainV2 == 0.0 && peakStage == 0.0 && allZero (feedbackLevel)
           && fastInputPower == 0.0 && allZero (breakpoints.simV1) && allZero (breakpoints.simV2)
           && allZero (breakpoints.simPeak) && allZero (breakpoints.simOutput);
}

void CompressorEngine::passSilence (float* const* io, int n, int numSamples) noexcept
{
    // As the full loop does at the start of a block.
    makeupCorrectionKnob = std::numeric_limits<double>::quiet_NaN();

    const double silence[2] {};

    for (int i = 0; i < numSamples; ++i)
    {
        trackPart (silence, n);
        updateCorrections (std::exchange (settingsChanged, false));

        // The gate stays shut: the K-weighting's residue weighs some 1e-56.
        weighInput (silence, n);
        takeWindowVerdict();
    }

    breakpointsFollowDrive();
    blockMaxGrDb = 0.0f;

    for (int c = 0; c < n; ++c)
        std::fill (io[c], io[c] + numSamples, 0.0f);
}
} // namespace vesk
