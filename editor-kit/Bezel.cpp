/*
 * Draws a read-out frame in three tiers: the bezel art when it draws, nothing when the panel art
 * has data, and otherwise a vector rounded box.
 */
#include "editor-kit/Bezel.h"

#include "editor-kit/Palette.h"

namespace bk
{

namespace
{
    bool drawBezelArt (juce::Graphics& g, const Skin* skin, float pixelScale, juce::Rectangle<float> bounds)
    {
        // The null checks come first, so draw only runs on a real bezel, and a draw that returns
        // false falls through to the next tier.
        return skin != nullptr && skin->bezel != nullptr
               && skin->bezel->draw (g, bounds, pixelScale, juce::RectanglePlacement::stretchToFit);
    }
}

void drawBezel (juce::Graphics& g, const Skin* skin, float pixelScale,
                juce::Rectangle<float> bounds, float cornerRadius)
{
    if (drawBezelArt (g, skin, pixelScale, bounds))
        return;

    const auto hasPanel = skin != nullptr && skin->panel != nullptr && skin->panel->maxScale > 0;

    if (hasPanel)
        return;

    g.setColour (Palette::ink.darker (0.4f));
    g.fillRoundedRectangle (bounds, cornerRadius);
    g.setColour (Palette::line);
    // The outline is inset half a pixel so the 1-pixel stroke lies inside the bounds, and the
    // sizes clamp at 0 for bounds narrower than a pixel.
    g.drawRoundedRectangle ({ bounds.getX() + 0.5f, bounds.getY() + 0.5f,
                              juce::jmax (0.0f, bounds.getWidth() - 1.0f),
                              juce::jmax (0.0f, bounds.getHeight() - 1.0f) },
                            cornerRadius, 1.0f);
}

} // namespace bk
