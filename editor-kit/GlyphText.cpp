/*
 * Draws text from a strip of glyph cells laid side by side in the manifest's order. It falls back
 * to the plain font when the skin has no glyph data, the text is empty, the strip or order is
 * empty, or a cell would be narrower than a pixel. Each character is looked up by its index in the
 * order, and justification is applied to the whole run's width.
 */
#include "editor-kit/GlyphText.h"

#include "editor-kit/Fonts.h"

namespace bk
{

namespace
{
    // The cells a strip holds when the manifest names no order.
    const char* const defaultGlyphOrder = "0123456789.-+ ";

    float drawWithFont (juce::Graphics& g, const juce::String& text, const juce::Rectangle<float>& area,
                        juce::Justification justification, juce::Colour colour)
    {
        g.setColour (colour);
        g.setFont (plainFont (area.getHeight()));
        g.drawText (text, area, justification, false);
        // Returns the full area width, since this path never measures the text.
        return area.getWidth();
    }
}

float drawGlyphText (juce::Graphics& g, const Skin& skin, const juce::String& text,
                     const juce::Rectangle<float>& area, juce::Justification justification,
                     float pixelScale, juce::Colour fallbackColour)
{
    if (skin.glyphs == nullptr || skin.glyphs->maxScale == 0 || text.isEmpty())
        return drawWithFont (g, text, area, justification, fallbackColour);

    const auto order = skin.manifest.glyphOrder (defaultGlyphOrder);
    const auto& strip = skin.glyphs->getImage (pixelScale);

    if (! strip.isValid() || order.isEmpty())
        return drawWithFont (g, text, area, justification, fallbackColour);

    // Integer division drops the remainder: a 143-pixel strip with the 14-character default order
    // gives 10-pixel cells and leaves the last 3 columns unused.
    const auto cellWidth = strip.getWidth() / order.length();
    const auto cellHeight = strip.getHeight();

    if (cellWidth <= 0 || cellHeight <= 0)
        return drawWithFont (g, text, area, justification, fallbackColour);

    // Every character keeps its cell's aspect ratio at the area's full
    // height, and the characters abut.
    const auto advance = area.getHeight() / (float) cellHeight * (float) cellWidth;
    // For example, 10x20 cells in a 30-pixel-high area advance 15 pixels each, so "1.5" takes 45.
    const auto total = (float) text.length() * advance;

    auto x = area.getX();

    // Left is the default. Centred and right shift the start, which moves left of the area when
    // the run is wider than it.
    if (justification.testFlags (juce::Justification::horizontallyCentred))
        x += (area.getWidth() - total) / 2.0f;
    else if (justification.testFlags (juce::Justification::right))
        x += area.getWidth() - total;

    // The resampling quality is restored when drawing ends.
    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    for (auto characters = text.getCharPointer(); ! characters.isEmpty();)
    {
        const auto c = characters.getAndAdvance();
        // indexOfChar finds the first occurrence, so a character listed twice in the order always
        // uses its first cell.
        auto index = order.indexOfChar (c);

        // The strip may hold only capitals; lower case borrows their cells.
        if (index < 0)
            index = order.indexOfChar (juce::CharacterFunctions::toUpperCase (c));

        // An unknown character still takes its advance, leaving a gap.
        if (index >= 0)
            g.drawImage (strip.getClippedImage ({ index * cellWidth, 0, cellWidth, cellHeight }),
                         { x, area.getY(), advance, area.getHeight() },
                         juce::RectanglePlacement::stretchToFit, false);

        x += advance;
    }

    // This total ignores the area's width, so a caller can see when the run overflows.
    return total;
}

} // namespace bk
