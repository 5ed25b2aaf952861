/*
 * Paints the button from the skin's "button" film strip, choosing a cell from its pressed, toggled
 * and hover state. It then captions it with a cell of the "words" strip, or with the button text
 * drawn in glyphs. When there is no skin or no usable button art, it paints as a plain text button
 * instead.
 */
#include "editor-kit/ArtButton.h"

#include "editor-kit/GlyphText.h"
#include "editor-kit/Palette.h"

namespace bk
{

ArtButton::ArtButton (const juce::String& name)
    : juce::TextButton (name)
{
    // Gives the button the same name as its accessibility title and description.
    setTitle (name);
    setDescription (name);
}

ArtButton::~ArtButton() = default;

void ArtButton::setWordsFrame (int frame, int frameCount)
{
    wordsFrame = frame;
    wordsFrameCount = frameCount;
    // Repaints so the new caption appears without waiting for a change of state.
    repaint();
}

void ArtButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    if (skin == nullptr || skin->button == nullptr || skin->button->maxScale <= 0)
    {
        juce::TextButton::paintButton (g, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
        return;
    }

    const auto bounds = getLocalBounds().toFloat();
    const auto pixelScale = skin->pixelScale (g);
    // A strip with no frame count in the manifest is taken as two cells: up and down.
    const auto frameCount = skin->manifest.frameCount ("button", 2);
    const auto on = getToggleState();

    // Cells: 0 up, 1 down or on, 2 hover (only a strip of three or more has one).
    auto frame = 0;

    if (shouldDrawButtonAsDown || on)
        frame = 1;
    else if (frameCount > 2 && shouldDrawButtonAsHighlighted)
        frame = 2;

    // Clamps the cell for a one-cell strip: a pressed button asks for cell 1, but with frameCount
    // 1 it draws cell 0.
    skin->button->drawFrame (g, bounds, pixelScale, juce::jmin (frame, frameCount - 1), frameCount);

    if (auto* words = skin->find ("words"); words != nullptr && words->maxScale > 0
                                            && wordsFrame >= 0 && wordsFrameCount > 0)
    {
        words->drawFrame (g, bounds, pixelScale, wordsFrame, wordsFrameCount);
        return;
    }

    const auto x = bounds.getX();
    const auto y = bounds.getY();
    const auto w = bounds.getWidth();
    const auto h = bounds.getHeight();

    // The text fills the middle 80% of the width and 40% of the height: a 100 by 40 button gets
    // (10, 12, 80, 16). It is ink on a toggled-on button and cream otherwise.
    drawGlyphText (g, *skin, getButtonText(), { x + 0.1f * w, y + 0.3f * h, 0.8f * w, 0.4f * h },
                   juce::Justification::centred, pixelScale, on ? Palette::ink : Palette::cream);
}

} // namespace bk
