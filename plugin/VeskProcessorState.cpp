// Saving and restoring the parameter and the learned part level.
#include "plugin/VeskProcessor.h"

#include "plugin/StateBlock.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace
{
constexpr double restoredLevelFallbackDb = -24.0;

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
    return Part { vesk::flushed (std::clamp (levelDb, vesk::minPartLevelDb, vesk::maxPartLevelDb)),
                  std::min (seconds, vesk::maxPartSeconds) };
}

/** The number a text holds, read as the framework reads it ("35.0",
        "1e2", "2e3;" and "80 dB" included), or nothing when the text holds
        none: empty, a word, not a number, or a number that runs on into
        letters or digits ("0x40", "12abc"). */
std::optional<double> readNumber (const juce::String& text)
{
    auto p = text.getCharPointer();
    const auto start = p.findEndOfWhitespace();
    const auto number = juce::CharacterFunctions::readDoubleValue (p);

    if (p == start || std::isnan (number))
        return std::nullopt;

    if (juce::CharacterFunctions::isLetterOrDigit (*p) || *p == '.' || *p == '_')
        return std::nullopt;

    return number;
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
        xml->setAttribute (vesk::stateNames::partLevel, part.levelDb);
        xml->setAttribute (vesk::stateNames::partSeconds, part.seconds);
    }

    copyXmlToBinary (*xml, destData);
}

void VeskProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A state that is not whole and readable restores nothing; of one that
    // is, only what Vesk understands is taken, and the parameter store is
    // given a tree of that alone.
    if (sizeInBytes <= 0)
        return;

    const auto values = vesk::readStateBlock (data, (size_t) sizeInBytes, parameterId);

    if (! values || ! values->rootTag.equalsIgnoreCase (parameterState.state.getType().toString()))
        return;

    const auto seconds = values->partSeconds ? values->partSeconds->getDoubleValue() : 0.0;

    if (isPositiveDuration (seconds))
    {
        restoredPartLevelDb.store (values->partLevelDb ? values->partLevelDb->getDoubleValue() : restoredLevelFallbackDb,
                                   std::memory_order_relaxed);
        restoredPartSeconds.store (seconds, std::memory_order_relaxed);
        restorePending.store (true, std::memory_order_release);
    }

    // A missing or unreadable value leaves the knob where it is.
    if (const auto number = values->parameterValue ? readNumber (*values->parameterValue) : std::nullopt)
    {
        // The tree holds the value the parameter takes, not the text as it
        // came: the store would otherwise save a text it could not hold as
        // written ("2e3;", "250") until the parameter next moves.
        auto* parameter = parameterState.getParameter (parameterId);
        const auto& range = parameter->getNormalisableRange();
        const auto inRange = (float) std::clamp (*number, (double) range.start, (double) range.end);
        const auto held = parameter->convertFrom0to1 (parameter->convertTo0to1 (inRange));

        juce::ValueTree state (parameterState.state.getType());
        state.appendChild ({ vesk::stateNames::parameter, { { vesk::stateNames::parameterId, parameterId }, { vesk::stateNames::parameterValue, (double) held } } },
                           nullptr);
        parameterState.replaceState (state);
    }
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

    // A save writes the loaded part from now on, until processing moves it,
    // also when no block is processed before it (a prepare took the part).
    partLevelDb.store (part->levelDb, std::memory_order_relaxed);
    partSeconds.store (part->seconds, std::memory_order_relaxed);
}
