/*
 * Fits a design canvas uniformly and centred into the window. getArtBounds and getArtScale turn
 * the window size into canvas bounds and a factor of component pixels per design pixel, and every
 * other placement is derived from them. resized pushes that factor into the skin, shows or hides
 * the logo badge and hands the content rectangle to layoutWidgets. paint draws either the
 * backdrop, panel and lettering art or, without panel art, a title bar with the product name and
 * version. The skin's store comes from the shared cache the editor holds, and the about panel is
 * made on first use.
 */
#include "editor-kit/EditorBase.h"

#include "editor-kit/AboutPanel.h"
#include "editor-kit/Fonts.h"
#include "editor-kit/Palette.h"
#include "editor-kit/ProductInfo.h"

#include <cmath>

namespace bk
{

namespace
{
    // An item with maxScale 0 counts as absent, as in ArtStore::find.
    bool hasData (const ArtItem* item)
    {
        return item != nullptr && item->maxScale > 0;
    }

    // True for any array of at least four entries, whatever they hold; layoutRect makes the
    // stricter numeric check and applies its own fallback.
    bool isLayoutArray (const ArtManifest& manifest, const juce::String& name)
    {
        const auto value = manifest.getPath ("layout." + name);
        const auto* values = value.getArray();
        return values != nullptr && values->size() >= 4;
    }
}

// Members are built in declaration order, so artCache exists before skin takes its store from it,
// and the skin is destroyed before the cache releases that store.
EditorBase::EditorBase (juce::AudioProcessor& owner, const ArtSource& artSource, int width, int height)
    : juce::AudioProcessorEditor (owner)
    , artCache (ArtStoreCache::getShared())
    , skin (artCache->storeFor (artSource))
    , badge (product::maker)
    , designWidth (width)
    , designHeight (height)
{
    // The look and feel draws from the skin, so it is pointed at the skin before it is installed.
    lookAndFeel.skin = &skin;
    setLookAndFeel (&lookAndFeel);

    badge.skin = &skin;
    badge.setTitle (product::maker);
    badge.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    badge.onClick = [this] { showAbout(); };

    // resized shows it once it knows there is logo art.
    addChildComponent (badge);
    // Opaque holds because paint begins by filling the whole component with the ink colour.
    setOpaque (true);
}

// An empty source is cached under a null name array, and the store built from it has no items and
// no manifest documents.
EditorBase::EditorBase (juce::AudioProcessor& owner, int width, int height)
    : EditorBase (owner, ArtSource {}, width, height)
{
}

EditorBase::~EditorBase()
{
    // Detaches the look and feel before the member holding it is destroyed.
    setLookAndFeel (nullptr);
}

void EditorBase::layoutWidgets (juce::Rectangle<int>) {}

void EditorBase::timerCallback()
{
    // A started timer fires at most once unless a derived editor overrides this.
    stopTimer();
}

void EditorBase::setUpWindowSize()
{
    setResizable (true, true);
    // With the design size as the minimum, any size within these limits gives an art scale of at
    // least 1.
    setResizeLimits (designWidth, designHeight, 6000, 6000);
    setSize (designWidth, designHeight);
}

bool EditorBase::hasPanelArt() const
{
    return hasData (skin.panel);
}

juce::Rectangle<int> EditorBase::getArtBounds() const
{
    const auto bounds = getLocalBounds();

    // A design size of zero or below cannot be fitted, so the whole component is used.
    if (designWidth <= 0 || designHeight <= 0)
        return bounds;

    // The smaller ratio wins. For example, a 1000x400 window with an 800x300 design gives
    // min(1.333, 1.25) = 1.25, so the art is 1000x375 at (0, 13).
    const auto fit = juce::jmin ((float) bounds.getHeight() / (float) designHeight,
                                 (float) bounds.getWidth() / (float) designWidth);
    const auto width = juce::roundToInt (fit * (float) designWidth);
    const auto height = juce::roundToInt (fit * (float) designHeight);
    const auto centreX = bounds.getX() + bounds.getWidth() / 2;
    const auto centreY = bounds.getY() + bounds.getHeight() / 2;
    return { centreX - width / 2, centreY - height / 2, width, height };
}

float EditorBase::getArtScale() const
{
    if (designWidth <= 0)
        return 1.0f;

    // Derived from the rounded art width, so the value can differ slightly from the fit ratio.
    return (float) getArtBounds().getWidth() / (float) designWidth;
}

juce::Rectangle<int> EditorBase::layoutToComponent (const juce::String& name, juce::Rectangle<float> fallback) const
{
    const auto art = getArtBounds();
    const auto scale = getArtScale();
    // The rectangle is in design pixels, and the result is offset by the art's origin so widgets
    // follow the centred canvas.
    const auto r = skin.manifest.layoutRect (name, fallback);

    // Each coordinate is rounded on its own.
    return { art.getX() + juce::roundToInt (r.getX() * scale), art.getY() + juce::roundToInt (r.getY() * scale),
             juce::roundToInt (r.getWidth() * scale), juce::roundToInt (r.getHeight() * scale) };
}

juce::Rectangle<int> EditorBase::getContentBounds() const
{
    // The manifest path defaults to a 12-pixel margin under a 30-pixel bar, with 12 at the bottom.
    // The computed path adds the margin below the bar as well, so at scale 1 on 800x300 it gives
    // (12, 42, 776, 246).
    if (hasPanelArt() || isLayoutArray (skin.manifest, "content"))
        return layoutToComponent ("content", { 12.0f, 30.0f, (float) (designWidth - 24), (float) (designHeight - 42) });

    // Below the title bar, inside a margin.
    const auto scale = getArtScale();
    const auto bar = juce::roundToInt (30.0f * scale);
    const auto margin = juce::roundToInt (12.0f * scale);
    const auto art = getArtBounds();
    const auto trimmedHeight = juce::jmax (0, art.getHeight() - bar);
    return { art.getX() + margin, art.getY() + bar + margin,
             juce::jmax (0, art.getWidth() - 2 * margin), juce::jmax (0, trimmedHeight - 2 * margin) };
}

juce::Rectangle<int> EditorBase::getLogoBounds() const
{
    // The manifest's logo rectangle is used only with panel art; otherwise the square is computed
    // here.
    if (hasPanelArt() && isLayoutArray (skin.manifest, "logo"))
        return layoutToComponent ("logo", {});

    // A 24-pixel square 12 from the right edge and 3 from the top of the design.
    const auto art = getArtBounds();
    const auto scale = getArtScale();
    const auto side = juce::roundToInt (24.0f * scale);
    // At scale 1 on an 800-wide design, the square sits at (764, 3).
    return { art.getX() + juce::roundToInt (scale * (float) (designWidth - 12 - 24)),
             art.getY() + juce::roundToInt (3.0f * scale), side, side };
}

void EditorBase::paint (juce::Graphics& g)
{
    g.fillAll (Palette::ink);

    // Panel art replaces the drawn title bar. The backdrop goes first, then the panel, then the
    // lettering over it at the same bounds.
    if (hasPanelArt())
    {
        const auto art = getArtBounds().toFloat();
        const auto pixelScale = skin.pixelScale (g);
        drawBackdrop (g);

        skin.panel->draw (g, art, pixelScale, juce::RectanglePlacement::stretchToFit);

        if (hasData (skin.lettering))
            skin.lettering->draw (g, art, pixelScale, juce::RectanglePlacement::stretchToFit);

        return;
    }

    const auto art = getArtBounds();
    const auto scale = getArtScale();
    // Clamped to the art's height so a very short window never gets a bar taller than the art.
    const auto barHeight = juce::jmax (0, juce::jmin (juce::roundToInt (30.0f * scale), art.getHeight()));
    const auto margin = juce::roundToInt (12.0f * scale);
    juce::Rectangle<int> textArea (art.getX() + margin, art.getY(),
                                   juce::jmax (0, art.getWidth() - 2 * margin), barHeight);

    g.setColour (Palette::cream);
    g.setFont (boldFont (16.0f * scale));
    g.drawText (product::name, textArea, juce::Justification::centredLeft, true);

    // The title may run under the badge; the version and the rule stop short of it.
    if (badge.isVisible())
        textArea.setRight (badge.getX() - juce::roundToInt (6.0f * scale));

    g.setColour (Palette::dim);
    g.setFont (plainFont (12.0f * scale));
    g.drawText ("v" + product::version, textArea, juce::Justification::centredRight, true);

    g.setColour (Palette::line);
    // The rule runs along the bar's bottom edge and spans the text area, which may have been
    // shortened.
    g.drawHorizontalLine (art.getY() + barHeight, (float) textArea.getX(), (float) textArea.getRight());
}

void EditorBase::drawBackdrop (juce::Graphics& g)
{
    auto* backdrop = skin.find ("backdrop");

    if (! hasData (backdrop))
        return;

    const auto& image = backdrop->getImage (skin.pixelScale (g));

    if (! image.isValid())
        return;

    // Tiled from the component origin at unit scale, covering the margins outside the art too.
    g.setTiledImageFill (image, 0, 0, 1.0f);
    g.fillAll();

    // Darken the corners only where the window reaches well beyond the art.
    const auto bounds = getLocalBounds().toFloat();
    const auto art = getArtBounds().toFloat();
    // Half-diagonals compare art and window; the vignette is drawn only when the window's exceeds
    // the art's by more than 2%.
    const auto artHalf = std::hypot (art.getWidth(), art.getHeight()) / 2.0f;
    const auto componentHalf = std::hypot (bounds.getWidth(), bounds.getHeight()) / 2.0f;

    if (artHalf * 1.02f >= componentHalf)
        return;

    const auto centre = juce::Point<float> (bounds.getX() + bounds.getWidth() / 2.0f,
                                            bounds.getY() + bounds.getHeight() / 2.0f);
    // A radial gradient from the window centre, reaching a translucent black at the window's
    // half-diagonal.
    juce::ColourGradient vignette (juce::Colours::transparentBlack, centre,
                                   juce::Colour (0x4d000000), centre.translated (0.0f, componentHalf), true);
    // The transparent stop sits at the art's share of the half-diagonal, so an art half-diagonal
    // of 500 in a window of 800 stops at 0.625. The clamp keeps the stop strictly between the
    // ends.
    vignette.addColour (juce::jlimit (0.001, 0.999, (double) (artHalf / componentHalf)), juce::Colours::transparentBlack);
    g.setGradientFill (vignette);
    g.fillAll();
}

void EditorBase::resized()
{
    // Updated before the badge and widgets are placed, so layoutWidgets sees the skin at the new
    // scale.
    skin.scale = getArtScale();

    if (aboutPanel != nullptr)
        aboutPanel->setBounds (getLocalBounds());

    // Checked on every resize: the badge shows only while logo art with data exists.
    if (hasData (skin.find ("logo")))
    {
        badge.setVisible (true);
        badge.setBounds (getLogoBounds());
    }
    else
    {
        badge.setVisible (false);
    }

    // The content rectangle is in component pixels.
    layoutWidgets (getContentBounds());
}

void EditorBase::showAbout()
{
    // Made once and kept; later calls only re-bound, show and raise the panel.
    if (aboutPanel == nullptr)
    {
        aboutPanel = std::make_unique<AboutPanel>();
        addChildComponent (*aboutPanel);
    }

    // Set here as well as in resized, because a panel made just now has not been sized yet.
    aboutPanel->setBounds (getLocalBounds());
    aboutPanel->setVisible (true);
    aboutPanel->toFront (true);
}

} // namespace bk
