// The framework's text form of a state block, read without trusting its size prefix.
#include "plugin/StateText.h"

namespace vesk
{
namespace
{
    /** Whether the framework's base64 reader takes this character as
            six bits: it takes every character from '+' to 'z' and skips the
            rest. */
    bool isStateLetter (juce::juce_wchar c)
    {
        return c >= '+' && c <= 'z';
    }
}

std::optional<juce::MemoryBlock> readStateText (juce::StringRef text)
{
    auto p = text.text;
    std::size_t size = 0;
    int digits = 0;

    for (; juce::CharacterFunctions::isDigit (*p); ++p)
    {
        size = size * 10 + (std::size_t) (*p - '0');

        if (++digits > 9 || size > maxStateBytes)
            return std::nullopt;
    }

    if (digits == 0 || size == 0 || *p != '.')
        return std::nullopt;

    const auto letters = p + 1;
    std::size_t numLetters = 0;

    for (auto q = letters; ! q.isEmpty(); ++q)
        if (isStateLetter (*q))
            ++numLetters;

    if (numLetters * 6 < size * 8)
        return std::nullopt;

    juce::MemoryBlock block;

    if (! block.fromBase64Encoding (text) || block.getSize() != size)
        return std::nullopt;

    return block;
}
}
