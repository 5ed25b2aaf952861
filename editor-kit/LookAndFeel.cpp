/*
 * Draws the kit's widgets from the skin where art exists and from palette shapes otherwise. Each
 * drawing override first tries the matching skin item and returns once that draw succeeds. When
 * the skin is null, the art is missing or a draw fails, it falls back to vector drawing.
 * drawVectorKnob is public and also serves as the knob fallback. The constructor writes the
 * palette into the framework colour ids, so widgets drawn by the base look match.
 */
#include "editor-kit/LookAndFeel.h"

#include "editor-kit/Fonts.h"
#include "editor-kit/GlyphText.h"
#include "editor-kit/Palette.h"

namespace bk
{

namespace
{
    bool hasData (const ArtItem* item)
    {
        // An item whose maxScale is zero or less counts as having no art.
        return item != nullptr && item->maxScale > 0;
    }

    // Frames of the knob's film strip, or false when the art fails and the
    // vector knob has to be drawn instead. drawnArea receives what was covered.
    bool drawKnobArt (juce::Graphics& g, const Skin& skin, juce::Slider& slider, juce::Rectangle<float> area,
                      float radius, float position, float angle, juce::Rectangle<float>& drawnArea)
    {
        // The per-slider property lets each knob use its own skin item.
        const auto artName = slider.getProperties().getWithDefault ("bkKnobArt", "knob").toString();
        auto* item = skin.find (artName);

        if (! hasData (item))
            return false;

        const auto pixelScale = skin.pixelScale (g);
        const auto frames = skin.manifest.frameCount (artName, 1);

        // In a film strip the position picks the frame: with 11 frames, a position of 0.5 gives
        // frame 5.
        if (frames > 1)
        {
            drawnArea = area;
            return item->drawFrame (g, area, pixelScale, juce::roundToInt ((float) (frames - 1) * position), frames);
        }

        // A single image is drawn as a square the size of the knob's diameter, centred in the area
        // and rotated to the angle; a zero radius counts as a failure.
        const auto side = 2.0f * radius;
        drawnArea = { area.getX() + (area.getWidth() - side) / 2.0f,
                      area.getY() + (area.getHeight() - side) / 2.0f, side, side };
        return side > 0.0f && item->drawRotated (g, drawnArea, pixelScale, angle);
    }
}

void drawVectorKnob (juce::Graphics& g, juce::Rectangle<float> area, float position, float startAngle,
                     float endAngle, bool enabled, KnobArcs arcs)
{
    const auto centre = area.getCentre();
    const auto radius = juce::jmin (area.getWidth(), area.getHeight()) / 2.0f;
    const auto angle = startAngle + position * (endAngle - startAngle);
    const auto strokeWidth = juce::jmax (0.14f * radius, 3.0f);
    // The arc runs half a stroke inside the circle so the stroke's outer edge meets it; with a
    // radius of 20 the stroke is 3 (not 2.8) and the arc radius is 18.5.
    const auto arcRadius = radius - strokeWidth / 2.0f;
    const juce::PathStrokeType stroke (strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path track;
    track.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, startAngle, endAngle, true);
    g.setColour (enabled ? arcs.track : Palette::line);
    g.strokePath (track, stroke);

    // At position 0 there is no value to show, so only the track is drawn.
    if (position > 0.0f)
    {
        juce::Path value;
        value.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, startAngle, angle, true);
        g.setColour (enabled ? arcs.value : Palette::dim);
        g.strokePath (value, stroke);
    }

    // The body sits 1.4 strokes inside the arc; for a radius of 20 that is 18.5 - 4.2 = 14.3.
    const auto bodyRadius = arcRadius - 1.4f * strokeWidth;
    const auto body = juce::Rectangle<float> (2.0f * bodyRadius, 2.0f * bodyRadius).withCentre (centre);
    g.setColour (Palette::panel);
    g.fillEllipse (body);
    g.setColour (Palette::line);
    g.drawEllipse (body, 1.5f);

    const auto pointerWidth = juce::jmax (0.12f * bodyRadius, 3.0f);
    juce::Path pointer;
    // The pointer is built standing upright above the origin, 4 in from the body's top edge, then
    // rotated by the angle and moved to the centre.
    pointer.addRoundedRectangle (-pointerWidth / 2.0f, 4.0f - bodyRadius, pointerWidth, 0.45f * bodyRadius,
                                 pointerWidth / 2.0f);
    g.setColour (Palette::cream);
    g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (centre));
}

LookAndFeel::LookAndFeel()
{
    // The text boxes get a transparent fill and outline so only their text shows over the knob.
    setColour (juce::ResizableWindow::backgroundColourId, Palette::ink);
    setColour (juce::Slider::rotarySliderFillColourId, Palette::accent);
    setColour (juce::Slider::rotarySliderOutlineColourId, Palette::accentDark);
    setColour (juce::Slider::thumbColourId, Palette::cream);
    setColour (juce::Slider::textBoxTextColourId, Palette::cream);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Label::textColourId, Palette::cream);
    setColour (juce::TextButton::buttonColourId, Palette::panel);
    setColour (juce::TextButton::buttonOnColourId, Palette::accent);
    setColour (juce::TextButton::textColourOffId, Palette::cream);
    setColour (juce::TextButton::textColourOnId, Palette::ink);
    setColour (juce::ToggleButton::textColourId, Palette::cream);
    setColour (juce::ToggleButton::tickColourId, Palette::accent);
    setColour (juce::ComboBox::backgroundColourId, Palette::panel);
    setColour (juce::ComboBox::textColourId, Palette::cream);
    setColour (juce::ComboBox::outlineColourId, Palette::line);
    setColour (juce::PopupMenu::backgroundColourId, Palette::panel);
    setColour (juce::PopupMenu::textColourId, Palette::cream);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::accent);
    setColour (juce::PopupMenu::highlightedTextColourId, Palette::ink);
}

LookAndFeel::~LookAndFeel() = default;

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto area = button.getLocalBounds().toFloat().reduced (1.0f);
    const auto on = button.getToggleState();

    if (skin != nullptr && hasData (skin->button))
    {
        const auto frames = skin->manifest.frameCount ("button", 2);
        // Frame 0 is up, and frame 1 is down or on.
        auto index = (shouldDrawButtonAsDown || on) ? 1 : 0;

        // The hover frame exists only in strips of three or more.
        if (frames > 2 && shouldDrawButtonAsHighlighted && index == 0)
            index = 2;

        // jmin keeps the index inside strips with fewer frames; if drawFrame fails, the flat
        // button below is drawn.
        if (skin->button->drawFrame (g, area, skin->pixelScale (g), juce::jmin (index, frames - 1), frames))
            return;
    }

    // A flat button takes accent when on and panel when off, darkened while down and slightly
    // brightened on hover.
    auto colour = on ? Palette::accent : Palette::panel;

    if (shouldDrawButtonAsDown)
        colour = colour.darker (0.2f);
    else if (shouldDrawButtonAsHighlighted)
        colour = colour.brighter (0.08f);

    g.setColour (colour);
    g.fillRoundedRectangle (area, 6.0f);
    g.setColour (Palette::line);
    g.drawRoundedRectangle (area, 6.0f, 1.0f);
}

void LookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                    bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto area = button.getLocalBounds().toFloat();
    const auto on = button.getToggleState();

    if (skin != nullptr && hasData (skin->toggle))
    {
        const auto frames = skin->manifest.frameCount ("toggle", 2);
        const auto pixelScale = skin->pixelScale (g);

        // Frame 1 shows on and frame 0 off; a one-frame strip shows frame 0 in both states.
        if (skin->toggle->drawFrame (g, area, pixelScale, juce::jmin (on ? 1 : 0, frames - 1), frames))
        {
            if (shouldDrawButtonAsHighlighted && ! shouldDrawButtonAsDown)
            {
                g.setColour (Palette::cream.withAlpha (0.08f));
                g.fillRoundedRectangle (area, 4.0f);
            }

            // Panel art carries its own captions.
            if (! hasData (skin->panel))
            {
                // The caption band is the middle 40 % of the height, 2 pixels in from each side.
                const juce::Rectangle<float> band (area.getX() + 2.0f, area.getY() + 0.3f * area.getHeight(),
                                                   juce::jmax (0.0f, area.getWidth() - 4.0f),
                                                   juce::jmax (0.0f, 0.4f * area.getHeight()));
                drawGlyphText (g, *skin, button.getButtonText(), band, juce::Justification::centred,
                               pixelScale, Palette::cream);
            }

            return;
        }
    }

    // Fallback: a flat button with its text on top, in ink over the accent fill when on and in
    // cream otherwise.
    drawButtonBackground (g, button, juce::Colours::transparentBlack, shouldDrawButtonAsHighlighted,
                          shouldDrawButtonAsDown);
    g.setColour (on ? Palette::ink : Palette::cream);
    g.setFont (plainFont (14.0f));
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}

juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    // Each label keeps the font it was given instead of taking one for the whole look.
    return label.getFont();
}

void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                                    float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // The area is inset 6 pixels on every side and never goes negative: a 60 by 80 slider gives a
    // 48 by 68 area and a radius of 24.
    const juce::Rectangle<float> area ((float) x + 6.0f, (float) y + 6.0f,
                                       (float) juce::jmax (0, width - 12), (float) juce::jmax (0, height - 12));
    const auto radius = juce::jmin (area.getWidth(), area.getHeight()) / 2.0f;
    const auto angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);

    if (skin != nullptr)
    {
        juce::Rectangle<float> drawnArea;

        if (drawKnobArt (g, *skin, slider, area, radius, sliderPosProportional, angle, drawnArea))
        {
            // Disabled art is dimmed with translucent ink over exactly the rectangle the art
            // covered.
            if (! slider.isEnabled())
            {
                g.setColour (Palette::ink.withAlpha (0.55f));
                g.fillRect (drawnArea);
            }

            return;
        }
    }

    // The fallback knob uses accentDark for the track and accent for the value, the same pair the
    // constructor sets as the rotary colours.
    drawVectorKnob (g, area, sliderPosProportional, rotaryStartAngle, rotaryEndAngle, slider.isEnabled(),
                    { Palette::accentDark, Palette::accent });
}

juce::Label* LookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    // The text boxes use the kit's plain 14-point font, centred.
    label->setFont (plainFont (14.0f));
    label->setJustificationType (juce::Justification::centred);
    return label;
}

} // namespace bk
