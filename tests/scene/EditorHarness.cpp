/*
 * Helpers for the editor tests: system thread names, waiting for a thread to go, edits to the
 * shared art store, and built mouse events.
 */
#include "EditorHarness.h"

namespace vesk::test
{

juce::StringArray threadNames()
{
    juce::StringArray names;

    // On Linux each directory under /proc/self/task is one thread, and its comm file holds the
    // thread's name.
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        names.add (task.getChildFile ("comm").loadFileAsString().trim());

    return names;
}

bool threadRetires (const juce::String& name)
{
    // Polls every 10 ms for up to two seconds, then checks once more.
    for (int waitedMs = 0; waitedMs < 2000 && threadNames().contains (name); waitedMs += 10)
        juce::Thread::sleep (10);

    return ! threadNames().contains (name);
}

// cache is declared before store, so it is set first and keeps the store's owner alive.
ArtWithGaps::ArtWithGaps()
    : cache (bk::ArtStoreCache::getShared())
    , store (cache->storeFor (VeskEditor::artSource()))
{
}

void ArtWithGaps::remove (const juce::String& stem)
{
    store.items.erase (stem.toStdString());
}

void ArtWithGaps::empty (const juce::String& stem)
{
    if (auto found = store.items.find (stem.toStdString()); found != store.items.end())
    {
        for (auto& slot : found->second->slots)
            slot = {};

        found->second->maxScale = 0;
    }
}

void ArtWithGaps::keepOnlyScale (const juce::String& stem, int scale)
{
    if (auto found = store.items.find (stem.toStdString()); found != store.items.end())
    {
        auto& item = *found->second;

        for (int s = 1; s <= 3; ++s)
            if (s != scale)
                item.slots[(size_t) (s - 1)] = {};

        // Scales 1 to 3 sit in slots 0 to 2; maxScale is the kept scale only if its slot has data,
        // otherwise 0.
        item.maxScale = item.slots[(size_t) (scale - 1)].data != nullptr ? scale : 0;
    }
}

juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position,
                               juce::ModifierKeys modifiers, int clicks)
{
    const auto now = juce::Time::getCurrentTime();
    // The component is both target and originator, pressed at the same point and time, and not
    // dragged.
    return { juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, clicks, false };
}

} // namespace vesk::test
