#pragma once

// Filling a scratch image a strip at a time and blitting each strip, for the
// pictures the editor samples itself (slid, turned and faded).

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstddef>

namespace vesk::scene
{
// A scratch is filled and blitted in strips of about this many bytes, small
// enough to stay in the cache between the filling and the blit.
inline constexpr size_t stripBytes = 96 * 1024;

// Fills lines of columns into scratch a strip at a time (fillLine (out, y)
// writes line y's pixels of the given format) and blits each strip there;
// scratch grows as needed and is kept for the next paint.
template <typename FillLine>
void blitInStrips (juce::Graphics& g, juce::Image& scratch, juce::Image::PixelFormat format, juce::Range<int> columns,
                   juce::Range<int> lines, FillLine&& fillLine)
{
    const auto lineBytes = (size_t) columns.getLength() * (format == juce::Image::RGB ? 3u : 4u);
    const auto stripLines = juce::jlimit (1, lines.getLength(), (int) (stripBytes / lineBytes));

    if (scratch.getFormat() != format || scratch.getWidth() < columns.getLength() || scratch.getHeight() < stripLines)
        scratch = juce::Image (format, juce::jmax (columns.getLength(), scratch.getWidth()),
                               juce::jmax (stripLines, scratch.getHeight()), false);

    for (auto stripTop = lines.getStart(); stripTop < lines.getEnd(); stripTop += stripLines)
    {
        const auto stripEnd = std::min (stripTop + stripLines, lines.getEnd());

        {
            const juce::Image::BitmapData pixels (scratch, juce::Image::BitmapData::writeOnly);

            for (int y = stripTop; y < stripEnd; ++y)
                fillLine (pixels.getLinePointer (y - stripTop), y);
        }

        g.drawImageAt (scratch.getClippedImage ({ 0, 0, columns.getLength(), stripEnd - stripTop }), columns.getStart(),
                       stripTop);
    }
}
} // namespace vesk::scene
