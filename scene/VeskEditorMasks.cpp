// The dissolve masks: blotchy value noise, made once per editor, and the
// mask and inverse that a dissolve rebuilds from it on every tick.
#include "scene/VeskEditor.h"

#include <algorithm>
#include <vector>

void VeskEditor::makeNoiseImage (juce::Image& image, int width, int height, int seed, int baseCells, int octaves)
{
    image = juce::Image (juce::Image::SingleChannel, width, height, true);

    if (width <= 0 || height <= 0)
        return;

    const auto count = (size_t) width * (size_t) height;
    std::vector<float> sum (count, 0.0f);
    juce::Random random ((juce::int64) seed);

    // Single precision in a fixed order throughout, so that every editor on
    // every machine gets the same picture from the same seed.
    for (int octave = 0; octave < octaves; ++octave)
    {
        const auto columns = baseCells * (1 << octave);
        const auto rows = std::max (2, (columns * height) / width);
        const auto stride = columns + 1;

        std::vector<float> lattice ((size_t) (stride * (rows + 1)));

        for (auto& value : lattice)
            value = random.nextFloat();

        const auto weight = 1.0f / (float) (1 << octave);

        for (int y = 0; y < height; ++y)
        {
            const auto fy = ((float) y / (float) height) * (float) rows;
            const auto iy = (int) fy;
            const auto ty = fy - (float) iy;
            const auto sy = (3.0f - (ty + ty)) * (ty * ty);
            const auto* top = lattice.data() + iy * stride;
            const auto* bottom = top + stride;

            for (int x = 0; x < width; ++x)
            {
                const auto fx = ((float) x / (float) width) * (float) columns;
                const auto ix = (int) fx;
                const auto tx = fx - (float) ix;
                const auto sx = (3.0f - (tx + tx)) * (tx * tx);

                const auto upper = (top[ix + 1] - top[ix]) * sx + top[ix];
                const auto lower = (bottom[ix + 1] - bottom[ix]) * sx + bottom[ix];
                auto& cell = sum[(size_t) (y * width + x)];
                cell = ((lower - upper) * sy + upper) * weight + cell;
            }
        }
    }

    // Rank the sums so the levels spread evenly: the open area of a mask then
    // grows in step with its threshold.
    auto sorted = sum;
    std::sort (sorted.begin(), sorted.end());
    const auto divisor = (float) std::max<size_t> (count - 1, 1);

    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        auto* line = pixels.getLinePointer (y);

        for (int x = 0; x < width; ++x)
        {
            const auto value = sum[(size_t) (y * width + x)];
            const auto rank = std::lower_bound (sorted.begin(), sorted.end(), value) - sorted.begin();
            line[x * pixels.pixelStride] = (juce::uint8) juce::roundToInt ((float) (rank * 255) / divisor);
        }
    }
}

void VeskEditor::buildDissolveMasks (const juce::Image& noise, juce::Image& mask, juce::Image* inverse, float blend)
{
    const auto width = mask.getWidth();
    const auto height = mask.getHeight();

    if (width <= 0 || height <= 0 || noise.getWidth() < width || noise.getHeight() < height)
        return;

    if (inverse != nullptr && (inverse->getWidth() < width || inverse->getHeight() < height))
        inverse = nullptr;

    const juce::Image::BitmapData source (noise, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData target (mask, juce::Image::BitmapData::writeOnly);
    std::unique_ptr<juce::Image::BitmapData> complement;

    if (inverse != nullptr)
        complement = std::make_unique<juce::Image::BitmapData> (*inverse, juce::Image::BitmapData::writeOnly);

    // The threshold overshoots both ends so that blend 0 and 1 are fully
    // closed and fully open despite the soft edge.
    const auto threshold = ((blend * 1.2f) * 255.0f) - 25.5f;

    for (int y = 0; y < height; ++y)
    {
        const auto* in = source.getLinePointer (y);
        auto* out = target.getLinePointer (y);
        auto* outInverse = complement != nullptr ? complement->getLinePointer (y) : nullptr;

        for (int x = 0; x < width; ++x)
        {
            const auto n = (float) in[x * source.pixelStride];
            const auto m = (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (((threshold - n) * 6.0f) + 128.0f));
            out[x * target.pixelStride] = m;

            if (outInverse != nullptr)
                outInverse[x * complement->pixelStride] = (juce::uint8) (255 - m);
        }
    }
}
