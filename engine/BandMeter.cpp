#include "engine/BandMeter.h"

#include <cmath>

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

    const auto weight = numChannels > 1 ? 0.5f : 1.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        float sum = 0.0f;

        for (int c = 0; c < numChannels; ++c)
            sum += finiteOrZero (channels[c][i]);

        const auto x = finiteOrZero (sum * weight);

        low120 += (x - low120) * coeff120;
        low150 += (x - low150) * coeff150;
        low1500 += (x - low1500) * coeff1500;
        low5000 += (x - low5000) * coeff5000;

        raise (low, std::abs (low120));
        raise (mid, std::abs (low1500 - low150));
        raise (high, std::abs (x - low5000));
    }
}

} // namespace vesk
