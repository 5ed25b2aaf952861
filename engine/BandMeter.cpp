#include "engine/BandMeter.h"

#include <cmath>

#include <emmintrin.h>

namespace vesk
{
namespace
{
    // A NaN never replaces a peak: the comparison fails.
    void raise (float& peak, float value) noexcept
    {
        if (value > peak)
            peak = value;
    }

    float finiteOrZero (float x) noexcept
    {
        return std::isfinite (x) ? x : 0.0f;
    }
}

float BandMeter::onePoleCoefficient (double sampleRate, double frequency)
{
    return (float) (1.0 - std::exp (-2.0 * 3.141592653589793 * frequency / sampleRate));
}

void BandMeter::prepare (double sampleRate)
{
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        sampleRate = 44100.0;

    coeff120 = onePoleCoefficient (sampleRate, 120.0);
    coeff150 = onePoleCoefficient (sampleRate, 150.0);
    coeff1500 = onePoleCoefficient (sampleRate, 1500.0);
    coeff5000 = onePoleCoefficient (sampleRate, 5000.0);
    low120 = low150 = low1500 = low5000 = 0.0f;
}

void BandMeter::process (const float* const* channels, int numChannels, int numSamples,
                         float& low, float& mid, float& high) noexcept
{
    if (channels == nullptr)
        numChannels = 0;

    if (numSamples <= 0)
        return;

    const auto weight = numChannels > 1 ? 0.5f : 1.0f;

    // The four one-pole lowpasses side by side in one register, each lane
    // with the same subtraction, product and sum as a filter of its own.
    const auto coefficients = _mm_setr_ps (coeff120, coeff150, coeff1500, coeff5000);
    auto lows = _mm_setr_ps (low120, low150, low1500, low5000);
    const auto magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));

    // Lane 0: the low band; lane 1: the mid band (1500 less 150); lane 2:
    // the high band (the input less 5000).
    auto peaks = _mm_setzero_ps();

    for (int i = 0; i < numSamples; ++i)
    {
        float sum = 0.0f;

        for (int c = 0; c < numChannels; ++c)
            sum += finiteOrZero (channels[c][i]);

        const auto x = _mm_set1_ps (finiteOrZero (sum * weight));
        lows = _mm_add_ps (lows, _mm_mul_ps (_mm_sub_ps (x, lows), coefficients));

        // (l120, l1500, x) less (0, l150, l5000)
        const auto minuends = _mm_shuffle_ps (lows, x, _MM_SHUFFLE (0, 0, 2, 0));
        const auto subtrahends = _mm_move_ss (_mm_shuffle_ps (lows, lows, _MM_SHUFFLE (3, 3, 1, 0)), _mm_setzero_ps());
        const auto bands = _mm_and_ps (_mm_sub_ps (minuends, subtrahends), magnitude);

        // A NaN band (an input beyond the float range) leaves the peak.
        peaks = _mm_max_ps (bands, peaks);
    }

    alignas (16) float stored[4];
    _mm_store_ps (stored, lows);
    low120 = stored[0];
    low150 = stored[1];
    low1500 = stored[2];
    low5000 = stored[3];

    _mm_store_ps (stored, peaks);
    raise (low, stored[0]);
    raise (mid, stored[1]);
    raise (high, stored[2]);
}

} // namespace vesk
