/*
 * Builds the about sheet's three centred labels and two buttons, paints an ink background under a
 * thin accent strip, and lays the children out as one column of fixed height centred in the panel.
 * The site button opens the product web site; Close only hides the panel.
 */
#include "editor-kit/AboutPanel.h"

#include "editor-kit/Fonts.h"
#include "editor-kit/Palette.h"
#include "editor-kit/ProductInfo.h"

namespace bk
{

EditorBase::AboutPanel::AboutPanel()
    : siteButton (product::webDomain())
    , closeButton ("Close")
{
    // The paint fills every pixel, so the framework need not paint what lies behind.
    setOpaque (true);

    titleLabel.setText (product::name, juce::dontSendNotification);
    titleLabel.setFont (boldFont (26.0f));
    titleLabel.setColour (juce::Label::textColourId, Palette::cream);

    versionLabel.setText ("Version " + product::version, juce::dontSendNotification);
    versionLabel.setFont (plainFont (13.0f));
    versionLabel.setColour (juce::Label::textColourId, Palette::dim);

    taglineLabel.setText ("Free, from " + product::maker + ".", juce::dontSendNotification);
    taglineLabel.setFont (plainFont (14.0f));
    taglineLabel.setColour (juce::Label::textColourId, Palette::dim);

    for (auto* label : { &titleLabel, &versionLabel, &taglineLabel })
    {
        label->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (*label);
    }

    // A browser that does not start is not the panel's business.
    siteButton.onClick = [] { juce::URL (product::website).launchInDefaultBrowser(); };
    closeButton.onClick = [this] { setVisible (false); };
    siteButton.setTitle ("Open " + product::webDomain());

    addAndMakeVisible (siteButton);
    addAndMakeVisible (closeButton);
}

EditorBase::AboutPanel::~AboutPanel() = default;

void EditorBase::AboutPanel::paint (juce::Graphics& g)
{
    g.fillAll (Palette::ink);
    g.setColour (Palette::accentDark);
    // The strip is 3 pixels tall, or the whole height when the panel is shorter than that.
    g.fillRect (getLocalBounds().withHeight (juce::jmin (3, getHeight())));
}

void EditorBase::AboutPanel::resized()
{
    const auto bounds = getLocalBounds();
    // Keeps a 12-pixel margin each side, up to 300 wide: a 200-wide panel gives min(176, 300) =
    // 176 and x = (200 - 176) / 2 = 12.
    const auto width = juce::jmin (bounds.getWidth() - 24, maxColumnWidth);
    const auto x = bounds.getX() + (bounds.getWidth() - width) / 2;
    // A panel shorter than the column gives a negative offset, so the column spills out equally at
    // the top and bottom.
    const auto y = bounds.getY() + (bounds.getHeight() - columnHeight) / 2;

    titleLabel.setBounds (x, y, width, 38);
    versionLabel.setBounds (x, y + 38, width, 28);
    taglineLabel.setBounds (x, y + 66, width, 28);
    siteButton.setBounds (x, y + 106, width, 28);
    // The rows end at 138 + 28 = 166, which is columnHeight; a new row means changing that
    // constant too.
    closeButton.setBounds (x, y + 138, width, 28);
}

} // namespace bk
