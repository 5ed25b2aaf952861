// Saving and restoring the parameter and the learned part level.
#include "engine/VeskProcessor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

namespace
{
    const juce::Identifier partLevelAttribute { "partLevelDb" };
    const juce::Identifier partSecondsAttribute { "partSeconds" };

    constexpr double restoredLevelFallbackDb = -24.0;
    constexpr double minRestoredLevelDb = -80.0;
    constexpr double maxRestoredLevelDb = 6.0;

    struct Part
    {
        double levelDb = 0.0;
        double seconds = 0.0;
    };

    /** Whether a part's duration counts as positive. A subnormal one does
        not: the audio thread, which runs with denormals off, would read it as
        0 and drop the part that a save before it would have kept. */
    bool isPositiveDuration (double seconds)
    {
        return seconds >= std::numeric_limits<double>::min();
    }

    /** The part a restored pair turns into on the audio thread, or nothing
        when the pair would be dropped there. */
    std::optional<Part> partToApply (double levelDb, double seconds)
    {
        if (! std::isfinite (levelDb) || ! isPositiveDuration (seconds))
            return std::nullopt;

        // A level within 1e-30 dB of 0 is 0, as in every engine state: a
        // subnormal one would not read back as itself on the next load.
        return Part { vesk::flushed (std::clamp (levelDb, minRestoredLevelDb, maxRestoredLevelDb)),
                      std::min (seconds, vesk::maxPartSeconds) };
    }

    /** Whether the bytes are well-formed UTF-8 in the strict sense: whole
        characters, no overlong forms, no surrogates, nothing above U+10FFFF.
        (The framework's own check lets overlong forms through.) */
    bool isStrictUtf8 (std::string_view bytes)
    {
        size_t i = 0;

        while (i < bytes.size())
        {
            const auto lead = (unsigned char) bytes[i];
            int following = 0;
            unsigned char low = 0x80, high = 0xbf;   // range of the first continuation byte

            if (lead < 0x80)            following = 0;
            else if (lead < 0xc2)       return false;   // continuation byte or overlong lead
            else if (lead < 0xe0)       following = 1;
            else if (lead < 0xf0)       { following = 2; low = lead == 0xe0 ? 0xa0 : 0x80; high = lead == 0xed ? 0x9f : 0xbf; }
            else if (lead < 0xf5)       { following = 3; low = lead == 0xf0 ? 0x90 : 0x80; high = lead == 0xf4 ? 0x8f : 0xbf; }
            else                        return false;

            if (bytes.size() - i <= (size_t) following)
                return false;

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

    /** Whether the XML text of a block in the framework's binary container
        is safe to hand to the framework's parser, which reads past the end
        of a text that stops inside a UTF-8 character, reads overlong forms
        as other text than it writes back, and never returns from a
        processing instruction ("<?...?>") followed by text inside an
        element. A state we wrote has none of these: strict UTF-8, and "<?"
        only in the declaration at its start. */
    bool holdsReadableText (const void* data, int sizeInBytes)
    {
        if (sizeInBytes <= 8)
            return true; // the framework refuses it on its own

        const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
        const auto length = juce::jmin (sizeInBytes - 8, declaredLength);

        if (length <= 0)
            return true;

        const auto* text = static_cast<const char*> (data) + 8;

        // The parser stops at the first zero byte, so what follows it is
        // never read.
        std::string_view view (text, (size_t) length);
        view = view.substr (0, std::min (view.size(), view.find ('\0')));

        if (! isStrictUtf8 (view))
            return false;

        if (const auto start = view.find_first_not_of (" \t\r\n"); start != std::string_view::npos
                                                                   && view.substr (start, 2) == "<?")
        {
            const auto end = view.find ("?>", start);

            if (end == std::string_view::npos)
                return false;

            view.remove_prefix (end + 2);
        }

        return view.find ("<?") == std::string_view::npos;
    }

    /** Keeps the first of each repeated attribute name, in this element and
        all below it. The parser keeps every copy; the framework's readers
        take the first while its tree-to-XML step writes the last, so a
        repeated "value" would load one number and save another. A state we
        write repeats nothing. */
    void dropRepeatedAttributes (juce::XmlElement& element)
    {
        juce::StringArray names, values;

        for (int i = 0; i < element.getNumAttributes(); ++i)
        {
            if (! names.contains (element.getAttributeName (i)))
            {
                names.add (element.getAttributeName (i));
                values.add (element.getAttributeValue (i));
            }
        }

        if (names.size() < element.getNumAttributes())
        {
            element.removeAllAttributes();

            for (int i = 0; i < names.size(); ++i)
                element.setAttribute (names[i], values[i]);
        }

        for (auto* child : element.getChildIterator())
            dropRepeatedAttributes (*child);
    }

    /** Writes into each parameter's branch of a state tree the value the
        parameter takes from it. The store keeps a loaded "value" text as it
        came and gives it back on the next save unless the parameter then
        moves, so a text the parameter could not hold as written ("2e3;",
        "250") would otherwise be saved again in place of the value the effect
        runs with. */
    void writeHeldValues (juce::ValueTree& state, juce::AudioProcessorValueTreeState& store)
    {
        static const juce::Identifier id { "id" }, value { "value" };

        for (auto branch : state)
        {
            auto* parameter = store.getParameter (branch.getProperty (id).toString());

            if (parameter == nullptr || ! branch.hasProperty (value))
                continue;

            // The store's own reading of the text; one that is not a number
            // leaves the parameter where it is (the framework would set it to
            // NaN, and then fail to write it out again).
            const auto loaded = (float) branch.getProperty (value);
            auto held = parameter->convertFrom0to1 (parameter->convertTo0to1 (loaded));

            if (std::isnan (held))
                held = parameter->convertFrom0to1 (parameter->getValue());

            branch.setProperty (value, (double) held, nullptr);
        }
    }
}

void VeskProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = parameterState.copyState();
    const auto xml = state.createXml();

    if (xml == nullptr)
        return;

    Part part { partLevelDb.load (std::memory_order_relaxed),
                partSeconds.load (std::memory_order_relaxed) };

    // A loaded part that the audio thread has not taken yet (bypassed or
    // stopped) is what the next block will run with, so it is what we save.
    if (restorePending.load (std::memory_order_acquire))
        if (const auto pending = partToApply (restoredPartLevelDb.load (std::memory_order_relaxed),
                                              restoredPartSeconds.load (std::memory_order_relaxed)))
            part = *pending;

    if (part.seconds > 0.0)
    {
        xml->setAttribute (partLevelAttribute, part.levelDb);
        xml->setAttribute (partSecondsAttribute, part.seconds);
    }

    copyXmlToBinary (*xml, destData);
}

void VeskProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A host may hand over nothing at all; that restores nothing too.
    if (data == nullptr || sizeInBytes <= 0 || ! holdsReadableText (data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (parameterState.state.getType()))
        return;

    dropRepeatedAttributes (*xml);

    const auto seconds = xml->getDoubleAttribute (partSecondsAttribute, 0.0);

    if (isPositiveDuration (seconds))
    {
        restoredPartLevelDb.store (xml->getDoubleAttribute (partLevelAttribute, restoredLevelFallbackDb),
                                   std::memory_order_relaxed);
        restoredPartSeconds.store (seconds, std::memory_order_relaxed);
        restorePending.store (true, std::memory_order_release);
    }

    // The part never enters the parameter store's tree.
    xml->removeAttribute (partLevelAttribute);
    xml->removeAttribute (partSecondsAttribute);

    auto state = juce::ValueTree::fromXml (*xml);
    writeHeldValues (state, parameterState);
    parameterState.replaceState (state);
}

void VeskProcessor::applyRestoredPart()
{
    if (! restorePending.exchange (false, std::memory_order_acquire))
        return;

    const auto part = partToApply (restoredPartLevelDb.load (std::memory_order_relaxed),
                                   restoredPartSeconds.load (std::memory_order_relaxed));

    if (! part)
        return;

    engine.partLevelDb = part->levelDb;
    engine.smoothedLevelDb = part->levelDb;
    engine.partPower = std::pow (10.0, part->levelDb / 10.0);
    engine.partSeconds = part->seconds;
    engine.applyCircuit (vesk::circuitForKnob (engine.knob, part->levelDb));
}
