#pragma once

#include "plugin/StateText.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>
#include <string_view>

namespace vesk
{
/** The names in a saved state's XML that Vesk reads and writes. */
namespace stateNames
{
    inline constexpr char partLevel[] = "partLevelDb";
    inline constexpr char partSeconds[] = "partSeconds";
    inline constexpr char parameter[] = "PARAM";
    inline constexpr char parameterId[] = "id";
    inline constexpr char parameterValue[] = "value";
}

/** How deep a saved state's XML may nest. Ours nests two levels (the root
        and its PARAM); the rest is slack for a hand-edited state. */
inline constexpr int maxStateDepth = 8;

/** What a saved state block holds for Vesk, as the texts written there
        (with references such as "&amp;" decoded): the root element's tag, the
        root's two part attributes, and the value of the root's first PARAM
        child that carries our parameter's id. Anything the block does not hold
        is absent; of a repeated attribute the first copy counts. */
struct StateBlockValues
{
    juce::String rootTag;
    std::optional<juce::String> partLevelDb, partSeconds, parameterValue;
};

/** Reads a state block in the framework's binary form ("VC2!", the length
        of the XML text, the text, a zero byte) in one pass and without
        recursion; the framework's own parser recurses once per nesting level
        (a deep enough block overflows the stack) and slows down badly on junk.

        Nothing unless the block is whole and readable: at most maxStateBytes,
        a declared length that ends the text exactly where its zero byte (or
        the block) ends, strict UTF-8 without zero bytes, and well-formed XML
        that nests no deeper than maxStateDepth. */
std::optional<StateBlockValues> readStateBlock (const void* data, std::size_t size, std::string_view parameterId);
}
