/*
 * Clamps a value into 0 to 1 and draws it as a bar inside a bezel, with up to four marker lines on
 * top. setValue and setMarker clean their input and repaint. paint works out an inner area from
 * the lane's height, fills the bar either from the left or from the centre, then draws each
 * visible marker over the bar at full height.
 */
#include "editor-kit/Lane.h"

#include "editor-kit/Bezel.h"

#include <cmath>

namespace bk
{

Lane::Lane (const juce::String& title)
{
    setTitle (title);
    setInterceptsMouseClicks (true, false);
}

Lane::~Lane() = default;

void Lane::setValue (float newValue, const juce::String& spokenText)
{
    // A value that is not a number leaves the bar where it is.
    const auto clamped = std::isnan (newValue) ? value : juce::jlimit (0.0f, 1.0f, newValue);

    // A change that is too small to see is skipped only when there is no new text, so fresh spoken
    // text always goes through.
    if (std::abs (clamped - value) < 0.002f && spokenText.isEmpty())
        return;

    value = clamped;

    if (spokenText.isNotEmpty())
        setDescription (getTitle() + ": " + spokenText);

    repaint();
}

void Lane::setMarker (int index, float markerValue, juce::Colour colour, const juce::String& label)
{
    if (index < 0 || index >= maxMarkers || std::isnan (markerValue))
        return;

    // Markers are stored clamped, so a marker at 1.3 sits at the right edge.
    markers[(size_t) index] = { juce::jlimit (0.0f, 1.0f, markerValue), colour, label, true };
    repaint();
}

void Lane::clearMarkers()
{
    // Default markers are invisible, so this hides all four.
    markers.fill ({});
    repaint();
}

void Lane::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto x = bounds.getX();
    const auto y = bounds.getY();
    const auto w = bounds.getWidth();
    const auto h = bounds.getHeight();
    const auto pixelScale = skin != nullptr ? skin->pixelScale (g) : 1.0f;

    drawBezel (g, skin, pixelScale, bounds, 3.0f);

    // The margins scale with the height: in a 100 by 20 lane the bar area starts 4.4 in, and is
    // 91.2 wide and 11.2 tall.
    const auto innerLeft = x + 0.22f * h;
    const auto innerTop = y + 0.22f * h;
    const auto innerWidth = juce::jmax (0.0f, w - 0.44f * h);
    const auto innerHeight = juce::jmax (0.0f, 0.56f * h);

    if (innerWidth <= 0.0f || innerHeight <= 0.0f)
        return;

    g.setColour (fillColour);

    if (centred)
    {
        const auto centre = innerLeft + innerWidth / 2.0f;
        const auto offset = (value - 0.5f) * innerWidth;
        // A value of 0.25 in a 100-wide area gives an offset of -25, so the bar runs from 25 left
        // of centre up to the centre; positive offsets grow to the right.
        g.fillRect (centre + juce::jmin (offset, 0.0f), innerTop, std::abs (offset), innerHeight);
    }
    else
    {
        g.fillRect (innerLeft, innerTop, juce::jmax (0.0f, value * innerWidth), innerHeight);
    }

    for (const auto& marker : markers)
    {
        if (! marker.visible)
            continue;

        g.setColour (marker.colour);
        g.fillRect (innerLeft + marker.value * innerWidth - 1.0f, y, 2.0f, h);
    }
}

std::unique_ptr<juce::AccessibilityHandler> Lane::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText);
}

} // namespace bk
