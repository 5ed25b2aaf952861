#pragma once

#include "ArtFixtures.h"
#include "QuietProcessor.h"
#include "support/CaseNames.h"

#include "editor-kit/ArtStore.h"
#include "editor-kit/Skin.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <ostream>
#include <memory>
#include <vector>

namespace bk::test
{

// A processor with a few parameters of each kind for binding widgets:
// "level" (0 to 100 in steps of 0.1, default 35), "mode" (four choices,
// default the third), "shape" (three choices) and "single" (one choice).
class ParameterProcessor : public QuietProcessor
{
public:
    ParameterProcessor()
        : QuietProcessor (BusesProperties())
        , state (*this, nullptr, "STATE", createLayout())
    {
    }

    const juce::String getName() const override { return "Parameters"; }

    // Moves a parameter to a value in its own units, as the host would.
    void set (const juce::String& id, float value)
    {
        auto* parameter = state.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    float get (const juce::String& id)
    {
        auto* parameter = state.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    juce::AudioProcessorValueTreeState state;

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
    {
        return { std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "level", 1 }, "Level",
                                                              juce::NormalisableRange<float> (0.0f, 100.0f, 0.1f), 35.0f),
                 std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "mode", 1 }, "Mode",
                                                               juce::StringArray { "Soft", "Firm", "Hard", "Crush" }, 2),
                 std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "shape", 1 }, "Shape",
                                                               juce::StringArray { "Round", "Square", "Saw" }, 0),
                 std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "single", 1 }, "Single",
                                                               juce::StringArray { "Only" }, 0) };
    }
};

// What the host hears from a processor: gesture starts and ends and value
// changes, as "begin <id>", "value <id> <normalised value>" and "end <id>".
class HostLog : public juce::AudioProcessorListener
{
public:
    explicit HostLog (juce::AudioProcessor& p)
        : processor (p)
    {
        processor.addListener (this);
    }
    ~HostLog() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        events.add ("value " + idOf (index) + " " + juce::String (value, 3));
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.add ("begin " + idOf (index));
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.add ("end " + idOf (index));
    }

    juce::StringArray events;

private:
    juce::String idOf (int index)
    {
        if (auto* parameter = dynamic_cast<juce::HostedAudioProcessorParameter*> (processor.getParameters()[index]))
            return parameter->getParameterID();

        return juce::String (index);
    }

    juce::AudioProcessor& processor;
};

// A mouse event from the main pointer at a point of the component.
inline juce::MouseEvent mouseEventFor (juce::Component& component, juce::ModifierKeys mods = {},
                                       juce::Point<float> position = { 1.0f, 1.0f })
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1, false };
}

// A left click as the pointer delivers it: press, then release.
inline void click (juce::Component& component)
{
    const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    component.mouseDown (mouseEventFor (component, mods));
    component.mouseUp (mouseEventFor (component, mods));
}

// A skin over an in-memory resource list that the test fills.
struct TestArt
{
    explicit TestArt (const std::function<void (FakeResources&)>& fill)
    {
        fill (resources);
        store = std::make_unique<ArtStore> (resources.source());
        skin = Skin (*store);
    }

    FakeResources resources;
    std::unique_ptr<ArtStore> store;
    Skin skin;
};

// Names a parameterised case after its case's `name` field.
using CaseName = ByCaseName;

// Prints a parameterised case by its name when a check fails.
template <typename Case>
auto operator<< (std::ostream& os, const Case& c) -> decltype (c.name, os)
{
    return os << c.name;
}

// Colours that went through blending may be a step off in a channel.
inline ::testing::AssertionResult closeTo (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    const auto near = [tolerance] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= tolerance; };

    if (near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed())
        && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << actual.toDisplayString (true) << " is not "
                                         << expected.toDisplayString (true);
}

// Paints a component's own paint() (no children) into a fresh transparent image.
inline juce::Image paintOf (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()),
                       juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paint (g);
    return image;
}

} // namespace bk::test

namespace juce
{
inline void PrintTo (const Colour& colour, std::ostream* os) { *os << colour.toDisplayString (true); }
}
