// The plain look for incomplete artwork: the slate knob, the painted
// gain-reduction lamp, the brick wall and their 30 Hz tick. The lamp also
// serves the scene look, where it only tells the gain reduction to screen
// readers.
#include "scene/VeskEditor.h"

#include "editor-kit/Palette.h"

#include <algorithm>
#include <cmath>

namespace
{
// Gain reduction in decibels at which the lamp's target reaches 1; for example 5 dB gives (5 /
// 20)^0.6 ≈ 0.44, and 20 dB or more clamps to 1.
constexpr float fullLampDb = 20.0f;
// Seconds handed to approach when the target is above the smoothed level; the larger fall time
// applies when it is not.
constexpr float lampRiseSeconds = 0.03f;
constexpr float lampFallSeconds = 0.18f;
// Smallest change of level that is stored and repainted, so tiny steps of the smoothed value cause
// no repaint.
constexpr float lampStep = 0.004f;

// The wall is laid out in design pixels of its 48-high default area.
constexpr float wallDesignHeight = 48.0f;
constexpr float rowPitch = 12.0f;
constexpr float brickPitch = 34.0f;
constexpr float shadowDepth = 18.0f;
}

//==============================================================================
VeskEditor::GrLamp::GrLamp()
{
    setTitle ("Gain reduction");
    setDescription ("Gain reduction: none");
    setHelpText ("Glows brighter the harder Vesk is pressing the room down. Dark means no gain reduction.");
    setInterceptsMouseClicks (false, false);
}

void VeskEditor::GrLamp::setLevel (float newLevel, float grDb)
{
    // NaN, infinite and negative readings show as 0; the description is rebuilt only when the
    // rounded figure changes.
    const auto shown = juce::roundToInt (std::isfinite (grDb) ? std::max (grDb, 0.0f) : 0.0f);

    if (shown != shownDb)
    {
        shownDb = shown;
        setDescription (shown == 0 ? juce::String ("Gain reduction: none")
                                   : "Gain reduction: " + juce::String (shown) + " decibels");
    }

    // A change under lampStep is not stored, so the kept level can trail the smoothed value by up
    // to 0.004.
    if (std::abs (newLevel - level) >= lampStep)
    {
        level = newLevel;

        // In the scene look the level is still kept but nothing is painted here.
        if (! artMode)
            repaint();
    }
}

void VeskEditor::GrLamp::paint (juce::Graphics& g)
{
    if (artMode)
        return;

    // The core sits in the centred m-by-m square, inset 0.28 m on each side, which leaves a disc
    // 0.44 m across.
    const auto b = getLocalBounds().toFloat();
    const auto m = juce::jmin (b.getWidth(), b.getHeight());
    const auto d = 0.44f * m;
    const juce::Rectangle<float> core (b.getX() + (b.getWidth() - m) / 2.0f + 0.28f * m,
                                       b.getY() + (b.getHeight() - m) / 2.0f + 0.28f * m, d, d);

    if (level > 0.0f)
    {
        // Halos run from the widest (n = 4) inwards; at level 1 the outermost grows by 0.32 m at
        // alpha 0.028 and the innermost by 0.08 m at alpha 0.082.
        for (int n = 4; n >= 1; --n)
        {
            const auto e = (0.4f + 0.6f * level) * 0.08f * m * (float) n;
            g.setColour (glow.withAlpha ((1.0f - 0.18f * (float) n) * 0.1f * level));
            g.fillEllipse (core.expanded (e));
        }
    }

    g.setColour (slate.interpolatedWith (glow, level));
    g.fillEllipse (core);

    g.setColour (juce::Colours::white.withAlpha (0.12f + 0.3f * level));
    g.fillEllipse (core.getX() + 0.18f * d, core.getY() + 0.18f * d, 0.4f * d, 0.4f * d);

    g.setColour (bk::Palette::ink.withAlpha (0.7f));
    g.drawEllipse (core, juce::jmax (0.04f * m, 1.0f));
}

std::unique_ptr<juce::AccessibilityHandler> VeskEditor::GrLamp::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText);
}

//==============================================================================
void VeskEditor::SlateLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                              float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                              juce::Slider& slider)
{
    bk::drawVectorKnob (g, juce::Rectangle<int> (x, y, width, height).toFloat().reduced (6.0f), sliderPos,
                        rotaryStartAngle, rotaryEndAngle, slider.isEnabled(), { slate, slateLight });
}

//==============================================================================
void VeskEditor::drawWalls (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (! bk::hasArea (area))
        return;

    // Design pixels to area pixels: a 96-high area gives u = 2 and a mortar gap of 4; the gap
    // never drops below one pixel.
    const auto u = area.getHeight() / wallDesignHeight;
    const auto gap = juce::jmax (2.0f * u, 1.0f);

    juce::Graphics::ScopedSaveState state (g);
    // Clipping to the area trims the half bricks that odd rows start left of it and the last brick
    // of each row.
    g.reduceClipRegion (juce::roundToInt (area.getX()), juce::roundToInt (area.getY()),
                        juce::roundToInt (area.getWidth()), juce::roundToInt (area.getHeight()));

    g.setColour (mortar);
    g.fillRect (area);

    for (int row = 0;; ++row)
    {
        const auto top = area.getY() + gap / 2.0f + (float) row * rowPitch * u;

        if (top >= area.getBottom())
            break;

        // Every other row is laid half a brick to the left.
        const auto rowStart = area.getX() - ((row % 2) != 0 ? brickPitch * u / 2.0f : 0.0f);

        for (int column = 0;; ++column)
        {
            const auto start = rowStart + (float) column * brickPitch * u;

            if (start >= area.getRight())
                break;

            // Row and column are never negative, so the index stays within 0..10 and the pattern
            // repeats every 11 steps.
            const auto jitter = brickJitter[(7 * row + 3 * column) % 11];
            const auto base = jitter >= 0.0f ? brick.brighter (2.0f * jitter) : brick.darker (-2.0f * jitter);
            g.setColour (base.interpolatedWith (slate, 0.25f));
            g.fillRect (start + gap / 2.0f, top, brickPitch * u - gap, rowPitch * u - gap);
        }
    }

    // The shadow runs from full ink at the wall's top to transparent shadowDepth design pixels
    // down.
    g.setGradientFill (juce::ColourGradient (bk::Palette::ink, area.getX(), area.getY(),
                                             bk::Palette::ink.withAlpha (0.0f), area.getX(), area.getY() + shadowDepth * u,
                                             false));
    g.fillRect (area.getX(), area.getY(), area.getWidth(), shadowDepth * u);
}

//==============================================================================
void VeskEditor::tickFallback (float dt)
{
    // Taking the maximum also resets it, so each tick sees only what was recorded since the last
    // one.
    auto grDb = processorRef.grMaxDb.exchange (0.0f);

    // The fallback look shows no hits; the peaks are thrown away.
    processorRef.lowPeak.store (0.0f);
    // The peaks are cleared so they do not build up while this look runs.
    processorRef.midPeak.store (0.0f);
    processorRef.highPeak.store (0.0f);

    // A tick without a new audio block shows no gain reduction.
    const auto blocks = (int) processorRef.blockCount.load();

    // An unchanged block count means no audio arrived since the last tick.
    if (blocks == lastBlockCount || ! std::isfinite (grDb))
        grDb = 0.0f;

    lastBlockCount = blocks;

    // The 0.6 power lifts small reductions: 1 dB becomes about 0.17 rather than 0.05.
    const auto target = std::pow (juce::jlimit (0.0f, 1.0f, grDb / fullLampDb), 0.6f);
    lampSmooth = approach (lampSmooth, target, dt, target > lampSmooth ? lampRiseSeconds : lampFallSeconds);
    lamp.setLevel (lampSmooth, grDb);
}
