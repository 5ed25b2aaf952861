#pragma once

#include "editor-kit/ArtSource.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

namespace bk::test
{

// A PNG of one flat colour, encoded in memory.
juce::MemoryBlock makePng (int width, int height, juce::Colour colour);

// A PNG of `cells` side-by-side cells, cell i filled with cellColour (i).
juce::MemoryBlock makeStripPng (int cellWidth, int cellHeight, int cells);
juce::Colour cellColour (int index);

// An in-memory resource table that an ArtSource can point at. Only one
// table is live at a time (the source's lookup is a plain function), and it
// counts its lookups so tests can see whether a store was built.
class FakeResources
{
public:
    FakeResources();
    ~FakeResources();

    void add (const std::string& name, juce::MemoryBlock bytes);
    void add (const std::string& name, const std::string& text);
    void addNameOnly (const std::string& name); // listed, but the lookup finds nothing

    // The source over the names added so far. Add every resource first: the
    // name array's address is what the art cache keys its stores by.
    ArtSource source();

    std::atomic<int> lookups { 0 };

private:
    static const char* lookUp (const char* name, int& size);

    std::vector<std::string> names;
    std::vector<const char*> namePointers;
    std::map<std::string, juce::MemoryBlock> bytes;
};

} // namespace bk::test
