/*
 * Shows the kit's editor base over the embedded art at a 560 by 420 design size, with one knob on
 * the "vesk" parameter kept centred in the content.
 */
#include "scene/InterimEditor.h"

#include "engine/VeskProcessor.h"

#include <BinaryData.h>

namespace
{
    bk::ArtSource embeddedArt()
    {
        return { BinaryData::namedResourceList, BinaryData::namedResourceListSize, &BinaryData::getNamedResource };
    }
}

InterimEditor::InterimEditor (VeskProcessor& owner)
    : bk::EditorBase (owner, embeddedArt(), 560, 420),
      knob (owner.parameterState, "vesk", "Vesk")
{
    // Without knob art the look draws the vector knob.
    knob.setArt (&skin, "knob");
    addAndMakeVisible (knob);
    setUpWindowSize();
}

InterimEditor::~InterimEditor() = default;

void InterimEditor::layoutWidgets (juce::Rectangle<int> contentBounds)
{
    // The knob is a 160-pixel design square scaled by the art scale, so at scale 1.5 the side is
    // 240.
    const auto side = juce::roundToInt (160.0f * getArtScale());
    knob.setBounds (contentBounds.withSizeKeepingCentre (side, side));
}
