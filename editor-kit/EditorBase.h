#pragma once

#include "editor-kit/ArtSource.h"
#include "editor-kit/ArtStoreCache.h"
#include "editor-kit/LookAndFeel.h"
#include "editor-kit/Skin.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace bk
{

// The base of every editor built with the kit. It fits a fixed design canvas
// (design pixels) uniformly and centred into whatever size the window has,
// paints the background (backdrop, panel and lettering art, or a plain title
// bar without panel art), owns the editor's art view and the kit's look, and
// carries the logo badge that opens the about panel. A derived editor places
// its widgets in layoutWidgets and calls setUpWindowSize last in its
// constructor.
class EditorBase : public juce::AudioProcessorEditor,
                   public juce::Timer
{
public:
    // The round logo button; it draws the "logo" art and nothing without it.
    class LogoBadge : public juce::Button
    {
    public:
        explicit LogoBadge (const juce::String& name);
        ~LogoBadge() override;

        void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                          bool shouldDrawButtonAsDown) override;

        Skin* skin = nullptr; // the owning editor's art view
    };

    // The sheet the badge opens over the whole editor (AboutPanel.h).
    class AboutPanel;

    EditorBase (juce::AudioProcessor& owner, const ArtSource& artSource, int designWidth, int designHeight);
    EditorBase (juce::AudioProcessor& owner, int designWidth, int designHeight); // without art
    ~EditorBase() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Where the derived editor's widgets go, in component pixels.
    virtual void layoutWidgets (juce::Rectangle<int> contentBounds);

    void timerCallback() override;

    // Resizable from the design size up to 6000 x 6000, starting at the
    // design size; the derived editor's constructor calls it last.
    void setUpWindowSize();

    // The design canvas fitted into the local bounds.
    juce::Rectangle<int> getArtBounds() const;
    // Component pixels per design pixel.
    float getArtScale() const;
    // The manifest's layout rectangle of that name (else the fallback, both
    // in design pixels) in component pixels.
    juce::Rectangle<int> layoutToComponent (const juce::String& name, juce::Rectangle<float> fallback) const;
    juce::Rectangle<int> getContentBounds() const;
    juce::Rectangle<int> getLogoBounds() const;

    void drawBackdrop (juce::Graphics& g);

    // Opens the about panel, made on first use and kept until the editor goes.
    void showAbout();

protected:
    std::unique_ptr<AboutPanel> aboutPanel;
    std::shared_ptr<ArtStoreCache> artCache;
    Skin skin;
    LogoBadge badge;
    LookAndFeel lookAndFeel;
    int designWidth = 0;
    int designHeight = 0;

private:
    bool hasPanelArt() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorBase)
};

} // namespace bk
