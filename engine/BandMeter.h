#pragma once

namespace vesk
{
/** Low, mid and high band peaks of the effect's input, block by block, for
    the editor's kick, tom and cymbal detection. Single precision. */
class BandMeter
{
public:
    void prepare (double sampleRate);

    /** Raises low, mid and high to the block's band peaks. */
    void process (const float* const* channels, int numChannels, int numSamples,
                  float& low, float& mid, float& high) noexcept;

    static float onePoleCoefficient (double sampleRate, double frequency);

    float coeff120 = 0.0f;
    float coeff150 = 0.0f;
    float coeff1500 = 0.0f;
    float coeff5000 = 0.0f;
    float low120 = 0.0f;
    float low150 = 0.0f;
    float low1500 = 0.0f;
    float low5000 = 0.0f;
};

} // namespace vesk
