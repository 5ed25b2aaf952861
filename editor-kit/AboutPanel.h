#pragma once

#include "editor-kit/EditorBase.h"

namespace bk
{

// The about sheet: product name, version, tagline, a button to the maker's
// web site and Close. Opaque and in front, it hides the editor while shown;
// Close only hides it, so the badge shows the same panel again.
class EditorBase::AboutPanel : public juce::Component
{
public:
    AboutPanel();
    ~AboutPanel() override;

    void paint (juce::Graphics& g) override;
    // A centred column of fixed height; component pixels, not art-scaled.
    void resized() override;

    juce::Label titleLabel;
    juce::Label versionLabel;
    juce::Label taglineLabel;
    juce::TextButton siteButton;
    juce::TextButton closeButton;

    static constexpr int columnHeight = 166;
    static constexpr int maxColumnWidth = 300;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};

} // namespace bk
