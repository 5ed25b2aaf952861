#include "editor-kit/Selector.h"

#include "editor-kit/Palette.h"

namespace bk
{

Selector::Selector (const juce::String& title, int mode)
    : clickMode (mode)
{
    setTitle (title);
    setDescription (title);
}

Selector::~Selector() = default;

void Selector::setArt (const Skin* newSkin, const juce::String& newArtName)
{
    skin = newSkin;
    artName = newArtName;

    // The strip shows the choice; the box's own text would sit over it.
    setColour (juce::ComboBox::textColourId, hasArt() ? juce::Colours::transparentBlack : Palette::cream);
    repaint();
}

bool Selector::hasArt() const
{
    if (skin == nullptr || skin->store == nullptr)
        return false;

    const auto* item = skin->find (artName);
    return item != nullptr && item->maxScale > 0;
}

void Selector::mouseDown (const juce::MouseEvent& e)
{
    const auto items = getNumItems();

    if (clickMode == 1 && ! e.mods.isRightButtonDown() && items > 0)
    {
        // With nothing selected the index is -1, so the step lands on item 0.
        setSelectedItemIndex ((getSelectedItemIndex() + 1) % items, juce::sendNotificationSync);
        return;
    }

    juce::ComboBox::mouseDown (e);
}

void Selector::paint (juce::Graphics& g)
{
    if (hasArt() && paintFromArt (g))
        return;

    juce::ComboBox::paint (g);
}

bool Selector::paintFromArt (juce::Graphics& g)
{
    // A strip the manifest does not describe holds one cell per item.
    const auto frameCount = skin->manifest.frameCount (artName, juce::jmax (1, getNumItems()));
    const auto frame = juce::jlimit (0, frameCount - 1, getSelectedItemIndex());

    return skin->find (artName)->drawFrame (g, getLocalBounds().toFloat(), skin->pixelScale (g),
                                            frame, frameCount);
}

} // namespace bk
