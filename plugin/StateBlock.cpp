// Reading a saved state block without trusting it.
#include "plugin/StateBlock.h"

#include <algorithm>
#include <array>

namespace vesk
{
namespace
{
    constexpr juce::uint32 blockMagic = 0x21324356; // "VC2!" read as a little-endian number
    // The text starts right after these bytes: the magic in the first four, the text's length as a
    // little-endian number in the next four.
    constexpr std::size_t headerBytes = 8;          // the magic and the text's length

    /** Whether the bytes are well-formed UTF-8 in the strict sense: whole
            characters, no overlong forms, no surrogates, nothing above
            U+10FFFF. */
    bool isStrictUtf8 (std::string_view bytes)
    {
        size_t i = 0;

        // Each pass checks one whole character, from its lead byte to its last continuation byte,
        // so i always lands on a lead byte.
        while (i < bytes.size())
        {
            const auto lead = (unsigned char) bytes[i];
            int following = 0;
            // The narrowed ranges follow the UTF-8 rules: after 0xe0 the first continuation must
            // be 0xa0 or more, which refuses overlong three-byte forms; after 0xed at most 0x9f,
            // which refuses surrogates; after 0xf0 at least 0x90; and after 0xf4 at most 0x8f,
            // which caps the code point at U+10FFFF.
            unsigned char low = 0x80, high = 0xbf; // range of the first continuation byte

            // clang-format off
                if (lead < 0x80)            following = 0;
                else if (lead < 0xc2)       return false;   // continuation byte or overlong lead
                else if (lead < 0xe0)       following = 1;
                else if (lead < 0xf0)       { following = 2; low = lead == 0xe0 ? 0xa0 : 0x80; high = lead == 0xed ? 0x9f : 0xbf; }
                else if (lead < 0xf5)       { following = 3; low = lead == 0xf0 ? 0x90 : 0x80; high = lead == 0xf4 ? 0x8f : 0xbf; }
                else                        return false;
            // clang-format on

            if (bytes.size() - i <= (size_t) following)
                return false;

            // Only the first continuation byte has a narrowed range; the second and third accept
            // any value from 0x80 to 0xbf.
            for (int k = 1; k <= following; ++k)
            {
                const auto next = (unsigned char) bytes[i + (size_t) k];

                if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xbf))
                    return false;
            }

            i += (size_t) following + 1;
        }

        return true;
    }

    bool isSpace (char c)
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    }

    bool isNameStart (char c)
    {
        // Any byte of 0x80 or above counts, so a name may hold multibyte characters; that those
        // bytes form whole characters is already settled by isStrictUtf8 on the whole text.
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || (unsigned char) c >= 0x80;
    }

    bool isNameChar (char c)
    {
        return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }

    // A reference's character and the byte length of its text, counting the '&' and the ';', so a
    // caller can step past it.
    struct Reference
    {
        juce::juce_wchar character;
        std::size_t length;
    };

    /** The reference a text starts with ("&amp;", "&#52;", "&#x34;"), or
            nothing when it does not start with a whole one that names a
            character. */
    std::optional<Reference> referenceAt (std::string_view text)
    {
        static constexpr std::pair<std::string_view, char> named[] {
            { "&amp;", '&' }, { "&lt;", '<' }, { "&gt;", '>' }, { "&quot;", '"' }, { "&apos;", '\'' }
        };

        for (const auto& [name, character] : named)
            if (text.substr (0, name.size()) == name)
                return Reference { (juce::juce_wchar) character, name.size() };

        if (text.substr (0, 2) != "&#")
            return std::nullopt;

        // Only a lowercase 'x' marks a hex reference, so "&#x34;" reads its digits from index 3
        // and "&#52;" from index 2.
        const auto hex = text.substr (2, 1) == "x";
        const auto firstDigit = hex ? std::size_t { 3 } : std::size_t { 2 };
        juce::uint32 code = 0;
        auto i = firstDigit;

        // For "&#52;": '5' makes the code 5, '2' makes it 52, and the ';' at index 4 ends the
        // loop, giving character 52 and a length of 5.
        for (; i < text.size() && text[i] != ';'; ++i)
        {
            const auto digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) text[i])
                                   : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);

            // Checked at every digit, so the code never overflows.
            if (digit < 0 || (code = code * (hex ? 16u : 10u) + (juce::uint32) digit) > 0x10ffff)
                return std::nullopt;
        }

        // This refuses a reference with no digits ("&#;"), one whose text ends before any ';', a
        // code of 0, and any code in the surrogate range.
        if (i == firstDigit || i == text.size() || code == 0 || (code >= 0xd800 && code <= 0xdfff))
            return std::nullopt;

        return Reference { (juce::juce_wchar) code, i + 1 };
    }

    /** An attribute value's text with its references replaced by the
            characters they name; the value was checked as it was read. */
    juce::String decoded (std::string_view raw)
    {
        // Runs without a reference are copied byte for byte; each reference becomes its character,
        // written as UTF-8, so "a&lt;b" decodes to "a<b".
        juce::MemoryOutputStream out;
        std::size_t i = 0;

        while (i < raw.size())
        {
            if (raw[i] != '&')
            {
                const auto runEnd = std::min (raw.find ('&', i), raw.size());
                out.write (raw.data() + i, runEnd - i);
                i = runEnd;
                continue;
            }

            // The reference is used without checking it; every value passed in came from
            // readAttributeValue, which has already accepted each '&' in those same bytes.
            const auto reference = referenceAt (raw.substr (i));
            out.appendUTF8Char (reference->character);
            i += reference->length;
        }

        return out.toUTF8();
    }

    /** One pass over the XML text that checks it is well-formed and
            picks out the values Vesk reads. Open elements are counted, not
            recursed into, and the count is bounded by maxStateDepth. */
    class Reader
    {
    public:
        // The reader holds both views rather than copies, so the bytes behind them must outlive
        // it.
        Reader (std::string_view xmlText, std::string_view ourParameterId)
            : text (xmlText)
            , parameterId (ourParameterId)
        {}

        std::optional<StateBlockValues> read()
        {
            // The text must be comments and processing instructions, exactly one root element,
            // more of the same, and then nothing else: the pos check refuses any trailing text.
            if (! skipOutsideRoot() || ! readElements() || ! skipOutsideRoot() || pos != text.size())
                return std::nullopt;

            return values;
        }

    private:
        bool startsWith (std::string_view s) const
        {
            return text.substr (pos, s.size()) == s;
        }

        // If the terminator is missing, pos is left where it was; otherwise pos moves to just past
        // it.
        bool skipPast (std::string_view end)
        {
            const auto at = text.find (end, pos);

            if (at == std::string_view::npos)
                return false;

            pos = at + end.size();
            return true;
        }

        bool skipSpace()
        {
            const auto start = pos;

            while (pos < text.size() && isSpace (text[pos]))
                ++pos;

            return pos > start;
        }

        // An empty result, with pos unchanged, means no name starts here.
        std::string_view readName()
        {
            const auto start = pos;

            if (pos < text.size() && isNameStart (text[pos]))
                while (pos < text.size() && isNameChar (text[pos]))
                    ++pos;

            return text.substr (start, pos - start);
        }

        bool skipReference()
        {
            const auto reference = referenceAt (text.substr (pos));

            if (reference)
                pos += reference->length;

            return reference.has_value();
        }

        /** White space, comments and processing instructions (the XML
                declaration among them) before and after the root. */
        bool skipOutsideRoot()
        {
            for (;;)
            {
                // Only an unterminated comment or processing instruction fails; anything else,
                // such as the root's '<' or the end of the text, ends the skip with success.
                skipSpace();

                if (startsWith ("<!--"))
                {
                    pos += 4;

                    if (! skipPast ("-->"))
                        return false;
                }
                else if (startsWith ("<?"))
                {
                    pos += 2;

                    if (! skipPast ("?>"))
                        return false;
                }
                else
                {
                    return true;
                }
            }
        }

        /** Text up to the next markup. */
        bool skipCharacterData()
        {
            // The scan stops at the next '<' or at the end of the text; each '&' on the way must
            // open a whole reference.
            while (pos < text.size() && text[pos] != '<')
            {
                if (text[pos] != '&')
                    ++pos;
                else if (! skipReference())
                    return false;
            }

            return true;
        }

        std::optional<std::string_view> readAttributeValue()
        {
            if (pos >= text.size() || (text[pos] != '"' && text[pos] != '\''))
                return std::nullopt;

            const auto quote = text[pos++];
            const auto start = pos;

            // A raw '<' ends the scan early, and the quote check below then refuses the value.
            while (pos < text.size() && text[pos] != quote && text[pos] != '<')
            {
                if (text[pos] != '&')
                    ++pos;
                else if (! skipReference())
                    return std::nullopt;
            }

            if (pos >= text.size() || text[pos] != quote)
                return std::nullopt;

            // The returned view leaves out both quotes, and pos moves past the closing one.
            return text.substr (start, pos++ - start);
        }

        /** The attributes of a start tag up to its closing ">" or "/>",
                taking the values Vesk reads from the root and from its PARAM
                children. */
        bool readAttributes (std::string_view element, int depth, bool& isEmptyElement)
        {
            const auto isParameter = depth == 1 && element == stateNames::parameter;
            std::optional<std::string_view> id, value;

            for (;;)
            {
                // For `<a x="1"y="2">`, no space follows the first value and 'y' is neither ">"
                // nor "/>", so the tag is refused.
                const auto spaced = skipSpace();

                if (startsWith ("/>") || startsWith (">"))
                {
                    isEmptyElement = startsWith ("/>");
                    pos += isEmptyElement ? 2 : 1;
                    break;
                }

                if (! spaced)
                    return false;

                const auto name = readName();

                if (name.empty())
                    return false;

                skipSpace();

                if (! startsWith ("="))
                    return false;

                ++pos;
                skipSpace();
                const auto attributeValue = readAttributeValue();

                if (! attributeValue)
                    return false;

                // Only the first copy of each name is taken; later copies must still be
                // well-formed but are otherwise ignored.
                if (depth == 0 && name == stateNames::partLevel && ! values.partLevelDb)
                    values.partLevelDb = decoded (*attributeValue);
                else if (depth == 0 && name == stateNames::partSeconds && ! values.partSeconds)
                    values.partSeconds = decoded (*attributeValue);
                else if (isParameter && name == stateNames::parameterId && ! id)
                    id = attributeValue;
                else if (isParameter && name == stateNames::parameterValue && ! value)
                    value = attributeValue;
            }

            if (depth == 0)
                values.rootTag = juce::String::fromUTF8 (element.data(), (int) element.size());

            // Ids are compared after decoding, so an id written with references still matches.
            // Only the first matching PARAM counts; if it has no value, parameterValue stays
            // empty, and later matches are not read.
            if (isParameter && ! parameterFound && id && decoded (*id) == juce::String (parameterId.data(), parameterId.size()))
            {
                parameterFound = true;

                if (value)
                    values.parameterValue = decoded (*value);
            }

            return true;
        }

        /** The root element, from its start tag to its end tag. */
        bool readElements()
        {
            // open holds the names of the open elements, innermost last; refusing a start tag once
            // depth equals maxStateDepth keeps the index inside the array.
            std::array<std::string_view, (size_t) maxStateDepth> open;
            int depth = 0;

            do
            {
                // An end tag must repeat the innermost open name exactly; space is allowed only
                // between the name and ">".
                if (depth > 0 && startsWith ("</"))
                {
                    pos += 2;

                    if (readName() != open[(size_t) depth - 1])
                        return false;

                    skipSpace();

                    if (! startsWith (">"))
                        return false;

                    ++pos;
                    --depth;
                }
                else if (depth > 0 && startsWith ("<!--"))
                {
                    pos += 4;

                    if (! skipPast ("-->"))
                        return false;
                }
                else if (depth > 0 && startsWith ("<![CDATA["))
                {
                    pos += 9;

                    if (! skipPast ("]]>"))
                        return false;
                }
                else
                {
                    // At depth 0 only the root's start tag is accepted here; comments and
                    // processing instructions at that level belong to skipOutsideRoot.
                    if (! startsWith ("<") || depth == maxStateDepth)
                        return false;

                    ++pos;
                    const auto name = readName();
                    auto isEmptyElement = false;

                    if (name.empty() || ! readAttributes (name, depth, isEmptyElement))
                        return false;

                    // An empty-element tag opens nothing, so a root written as "<X/>" leaves depth
                    // at 0 and ends the loop at once.
                    if (! isEmptyElement)
                        open[(size_t) depth++] = name;
                }

                // Inside the root, each piece of markup is followed by the text up to the next
                // '<'. If the text ends while an element is still open, the next pass finds no '<'
                // and fails.
                if (depth > 0 && ! skipCharacterData())
                    return false;
            } while (depth > 0);

            return true;
        }

        std::string_view text;
        std::string_view parameterId;
        std::size_t pos = 0;
        bool parameterFound = false;
        StateBlockValues values;
    };
}

std::optional<StateBlockValues> readStateBlock (const void* data, std::size_t size, std::string_view parameterId)
{
    // A block must hold more than the header and at most maxStateBytes; a null pointer, or a size
    // of 8 or less, is refused before any byte is read.
    if (data == nullptr || size <= headerBytes || size > maxStateBytes)
        return std::nullopt;

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != blockMagic)
        return std::nullopt;

    const std::size_t length = juce::ByteOrder::littleEndianInt (bytes + 4);

    // A zero length is refused, as is one that runs past the bytes given.
    if (length == 0 || length > size - headerBytes)
        return std::nullopt;

    const std::string_view text (bytes + headerBytes, length);
    // after holds what follows the declared text: with a size of 20 and a length of 11 it is one
    // byte, which must be zero; with a length of 10 it is two bytes, and the block is refused.
    const std::string_view after (bytes + headerBytes + length, size - headerBytes - length);

    // Whole: the text ends where its length says, then at most its zero byte.
    if (after.size() > 1 || after.find_first_not_of ('\0') != std::string_view::npos
        || text.find ('\0') != std::string_view::npos || ! isStrictUtf8 (text))
        return std::nullopt;

    // Any text that is not well-formed gives nullopt here, so the caller never receives values
    // taken from a partly read block.
    return Reader (text, parameterId).read();
}
}
