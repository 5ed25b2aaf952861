#pragma once

#include "ArtFixtures.h"
#include "QuietProcessor.h"

#include "editor-kit/EditorBase.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <ostream>
#include <vector>

namespace bk::test
{

// An editor base opened up for inspection; it records what layoutWidgets gets.
class TestEditor : public EditorBase
{
public:
    using EditorBase::aboutPanel;
    using EditorBase::badge;
    using EditorBase::designHeight;
    using EditorBase::designWidth;
    using EditorBase::EditorBase;
    using EditorBase::lookAndFeel;
    using EditorBase::skin;

    void layoutWidgets (juce::Rectangle<int> contentBounds) override { laidOut.push_back (contentBounds); }

    std::vector<juce::Rectangle<int>> laidOut;
};

} // namespace bk::test

namespace juce
{
// Readable rectangles in test failures.
template <typename T>
void PrintTo (const Rectangle<T>& r, std::ostream* os)
{
    *os << r.toString();
}
} // namespace juce
