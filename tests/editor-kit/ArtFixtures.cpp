/*
 * Builds in-memory PNG fixtures and a resource table that tests hand to code expecting an
 * ArtSource. Each table registers itself in a file-scope pointer when constructed, and the static
 * lookup reads through that pointer. So only the most recently constructed table answers, and
 * lookups after it is destroyed find nothing. source() snapshots the names added so far into a
 * pointer array, so every resource must be added before calling it.
 */
#include "ArtFixtures.h"

namespace bk::test
{

namespace
{
    // The table lookUp answers from. Each constructor sets it, and only the destructor of the
    // table it still points at clears it, so destroying an older table leaves a newer one live.
    FakeResources* live = nullptr;

    juce::MemoryBlock encode (const juce::Image& image)
    {
        juce::MemoryOutputStream stream;
        juce::PNGImageFormat().writeImageToStream (image, stream);
        return stream.getMemoryBlock();
    }
}

juce::MemoryBlock makePng (int width, int height, juce::Colour colour)
{
    // The image starts uninitialised, but the clear below fills every pixel.
    juce::Image image (juce::Image::ARGB, width, height, false);
    image.clear (image.getBounds(), colour);
    return encode (image);
}

juce::Colour cellColour (int index)
{
    // Each cell gets its own opaque colour, so a test can tell which cell reached the canvas; for
    // example, index 1 gives red 25, green 197, blue 90.
    return juce::Colour ((juce::uint8) (20 + 5 * index), (juce::uint8) (200 - 3 * index), (juce::uint8) 90);
}

juce::MemoryBlock makeStripPng (int cellWidth, int cellHeight, int cells)
{
    // Cells lie left to right at x = i * cellWidth, so makeStripPng (4, 4, 3) gives a 12 x 4
    // image.
    juce::Image image (juce::Image::ARGB, cellWidth * cells, cellHeight, false);

    for (int i = 0; i < cells; ++i)
        image.clear ({ i * cellWidth, 0, cellWidth, cellHeight }, cellColour (i));

    return encode (image);
}

FakeResources::FakeResources()
{
    live = this;
}
FakeResources::~FakeResources()
{
    if (live == this)
        live = nullptr;
}

void FakeResources::add (const std::string& name, juce::MemoryBlock data)
{
    // A name added twice is listed twice but keeps only the last data.
    names.push_back (name);
    bytes[name] = std::move (data);
}

void FakeResources::add (const std::string& name, const std::string& text)
{
    add (name, juce::MemoryBlock (text.data(), text.size()));
}

void FakeResources::addNameOnly (const std::string& name)
{
    names.push_back (name);
}

ArtSource FakeResources::source()
{
    // clear keeps the vector's capacity, so a second call with no adds in between returns the same
    // array address, which is what the art cache keys stores by.
    namePointers.clear();

    for (const auto& name : names)
        namePointers.push_back (name.c_str());

    return { namePointers.data(), (int) namePointers.size(), &FakeResources::lookUp };
}

const char* FakeResources::lookUp (const char* name, int& size)
{
    size = 0;

    if (live == nullptr)
        return nullptr;

    // Counted before the search, so misses and name-only entries count as lookups too.
    ++live->lookups;
    const auto found = live->bytes.find (name);

    if (found == live->bytes.end())
        return nullptr;

    // An empty resource answers with a real pointer and a size of 0.
    if (found->second.getSize() == 0)
        return "";

    // Points into the map's block, which stays valid while the table lives and that name is not
    // added again.
    size = (int) found->second.getSize();
    return static_cast<const char*> (found->second.getData());
}

} // namespace bk::test
