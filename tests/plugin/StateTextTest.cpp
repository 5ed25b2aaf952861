// Reading a state block from the framework's text form.
#include "plugin/StateText.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

namespace
{
// One input text for readStateText and whether it must be accepted; the name only labels the case
// in test output.
struct TextCase
{
    const char* name;
    juce::String text;
    bool readable;

    friend void PrintTo (const TextCase& c, std::ostream* os) { *os << c.name; }
};

// Builds a well-formed text for a block of the given size: byte i holds i * 7 + 3 (wrapping past
// 255), and JUCE writes it as the size, a dot and the base-64 letters.
juce::String textOf (size_t size)
{
    juce::MemoryBlock block (size);

    for (size_t i = 0; i < size; ++i)
        block[i] = (char) (i * 7 + 3);

    return block.toBase64Encoding();
}

class StateText : public testing::TestWithParam<TextCase>
{};
}

TEST_P (StateText, ReadsOnlyWholeTextsOfASaneSize)
{
    const auto& c = GetParam();
    const auto block = vesk::readStateText (c.text);

    ASSERT_EQ (block.has_value(), c.readable);

    if (c.readable)
    {
        // The expected block comes from JUCE's own decoder, so an accepted text must give exactly
        // the bytes the framework would.
        juce::MemoryBlock expected;
        ASSERT_TRUE (expected.fromBase64Encoding (c.text));
        EXPECT_EQ (*block, expected);
    }
}

// Only whole texts of 1 to maxStateBytes bytes pass. "SizeLargerThanTheLetters" keeps the letters
// of a 3-byte block but claims 300 bytes, and "CutShort" drops the last ten letters of a valid
// text.
INSTANTIATE_TEST_SUITE_P (Texts, StateText, testing::Values (TextCase { "Written", textOf (300), true }, TextCase { "LargestAccepted", textOf (vesk::maxStateBytes), true }, TextCase { "OneByteTooLarge", textOf (vesk::maxStateBytes + 1), false }, TextCase { "NegativeSize", "-1.AAAA", false }, TextCase { "SizeThatWrapsToMinusOne", "4294967295.AAAA", false }, TextCase { "HugeSize", "99999999999999999999.AAAA", false }, TextCase { "ZeroSize", "0.", false }, TextCase { "NoDot", "12", false }, TextCase { "Empty", "", false }, TextCase { "SpaceBeforeSize", " 3.AAAA", false }, TextCase { "CutShort", textOf (300).dropLastCharacters (10), false }, TextCase { "SizeLargerThanTheLetters", "300." + textOf (3).fromFirstOccurrenceOf (".", false, false), false }),
                          ByCaseName {});
