// Arbitrary bytes as an art manifest: parsing and every kind of lookup must
// come back with a value or the caller's fallback, never a crash or a
// sanitizer report.
#include "FuzzEntry.h"
#include "editor-kit/ArtManifest.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Half of the inputs go in as one document, the rest split in two so that
    // the later document overrides the earlier one key by key.
    bk::ArtManifest manifest;
    const auto* text = reinterpret_cast<const char*> (data);
    const auto split = size > 1 && (data[0] & 1) != 0 ? size / 2 : size;
    manifest.addDocument (text, (int) split);

    if (split < size)
        manifest.addDocument (text + split, (int) (size - split));

    const juce::Rectangle<float> fallback { 1.0f, 2.0f, 3.0f, 4.0f };

    for (const auto* name : { "content", "logo", "dial", "head75", "", ".", "a.b" })
    {
        // What is not there is the caller's fallback; frame counts are at
        // least one unless they are the fallback.
        if (! manifest.hasLayoutRect (name) && manifest.layoutRect (name, fallback) != fallback)
            std::abort();

        if (manifest.frameCount (name, -3) < 1 && manifest.frameCount (name, -3) != -3)
            std::abort();
    }

    manifest.glyphOrder ("ABC");
    manifest.getPath ("knob..startDegrees");

    // The input's start as a path too, when it is text at all (a string of
    // the framework must hold valid UTF-8).
    const auto pathBytes = (int) std::min<size_t> (size, 64);

    if (juce::CharPointer_UTF8::isValidString (text, pathBytes))
        manifest.getPath (juce::String::fromUTF8 (text, pathBytes));

    const auto [start, end] = manifest.knobAngles ({ -2.0f, 2.0f });

    if (end < start)
        std::abort();

    manifest.designSize ({ 560, 420 });
    return 0;
}
