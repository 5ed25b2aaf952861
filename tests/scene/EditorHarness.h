#pragma once

#include "editor-kit/ArtStoreCache.h"
#include "scene/VeskEditor.h"
#include "tests/scene/VeskEditorTestAccess.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace juce
{
// The framework's own step of its message loop: dispatches one pending
// message, or returns false when none is waiting.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace vesk::test
{

// Runs the message loop until done() holds or timeoutMs has passed; returns
// done(). Timers and posted functions run inside.
template <typename Condition>
bool runMessagesUntil (Condition done, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (! done())
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

inline void runMessagesFor (int milliseconds)
{
    runMessagesUntil ([] { return false; }, milliseconds);
}

// The names of the process's threads as the system knows them.
juce::StringArray threadNames();

// Whether no thread of that name is left within two seconds. The framework
// detaches its threads: one that has finished its work may take the system a
// moment to retire.
bool threadRetires (const juce::String& name);

// Holds the process-wide art cache and edits the embedded art's store in
// it, so that editors made while it lives see the art with gaps. When it
// goes (and no editor holds the cache) the next editor reads the intact art.
class ArtWithGaps
{
public:
    ArtWithGaps();

    void remove (const juce::String& stem); // no item of that name
    void empty (const juce::String& stem);  // an item without any picture
    void keepOnlyScale (const juce::String& stem, int scale);

private:
    std::shared_ptr<bk::ArtStoreCache> cache;
    bk::ArtStore& store;
};

// A mouse event at a point of a component, as the framework would send it.
juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position,
                               juce::ModifierKeys modifiers, int clicks);

} // namespace vesk::test
