#pragma once

#include "editor-kit/Skin.h"

#include <juce_graphics/juce_graphics.h>

namespace bk
{

// The frame behind a read-out or a meter lane: the skin's bezel art stretched
// over the bounds, or, where there is neither bezel nor panel art (panel art
// draws its own frames), a dark rounded box with a line round it.
void drawBezel (juce::Graphics& g, const Skin* skin, float pixelScale,
                juce::Rectangle<float> bounds, float cornerRadius);

} // namespace bk
