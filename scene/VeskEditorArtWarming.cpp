// Art warming: every picture of the current art scale is decoded ahead of
// time on the "Vesk art" thread and handed back to the message thread, so
// that painting the scene does not stop to decode PNGs.
#include "scene/VeskEditor.h"

#include <cmath>

int VeskEditor::artScaleIndex (float pixelScale)
{
    if (! std::isfinite (pixelScale))
        return 1;

    const auto index = std::ceil (pixelScale - 0.001f);
    return index <= 1.0f ? 1 : (index >= 3.0f ? 3 : (int) index);
}

void VeskEditor::warmArt (int scale)
{
    // Queued pictures of the old scale are dropped; a decode under way
    // finishes first, and its result is dropped on arrival.
    artPool.removeAllJobs (2000);
    warmImages.clear();
    dropScaledPictures();
    warmScale = scale;

    const auto art = artSource();
    const auto suffix = juce::String (scale) + "x_png";
    const juce::Component::SafePointer<VeskEditor> editor (this);

    for (int i = 0; i < art.resourceCount; ++i)
    {
        const juce::String name (art.resourceNames[i]);

        if (! name.endsWith (suffix))
            continue;

        int size = 0;
        const auto* data = art.getResource (art.resourceNames[i], size);

        if (data == nullptr || size <= 0)
            continue;

        const auto stem = name.dropLastCharacters (suffix.length());

        artPool.addJob ([editor, stem, data, size, scale] {
            const auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size);

            juce::MessageManager::callAsync ([editor, stem, image, scale] {
                auto* owner = editor.getComponent();

                if (owner == nullptr || owner->warmScale != scale || ! image.isValid())
                    return;

                owner->warmImages[stem] = image;

                // One small draw moves the picture into whatever form the
                // renderer keeps, here rather than in the next paint.
                juce::Image scratch (juce::Image::ARGB, 2, 2, true);
                juce::Graphics g (scratch);
                g.drawImage (image, { 0.0f, 0.0f, 2.0f, 2.0f }, juce::RectanglePlacement::stretchToFit, false);
            });
        });
    }
}
