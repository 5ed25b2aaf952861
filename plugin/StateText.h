#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

namespace vesk
{
/** The largest saved state Vesk accepts, in bytes. The blocks it writes
        are a few hundred bytes; anything near this size is not one of them. */
inline constexpr std::size_t maxStateBytes = 64 * 1024;

/** Reads a state block from the framework's text form ("<size>." then
        its own base64 letters), as the LV2 client and the standalone
        program's settings file keep it. Nothing when the size prefix is not
        a plain decimal number, is 0, or exceeds maxStateBytes, or when the
        text holds fewer letters than the size needs: the framework's own
        reader would allocate whatever the prefix says (a negative or huge
        prefix aborts the process) and zero-fill a short text. */
std::optional<juce::MemoryBlock> readStateText (juce::StringRef text);
}
