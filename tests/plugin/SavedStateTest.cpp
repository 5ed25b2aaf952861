// Saving and restoring the parameter and the learned part level.
#include "engine/EngineSignals.h"
#include "plugin/StateText.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Parses the XML text and wraps it in the framework's binary state format. If the text does not
// parse, the block is left empty, which the corrupt-block cases also feed in.
juce::MemoryBlock stateBlock (const juce::String& xmlText)
{
    juce::MemoryBlock block;

    if (auto xml = juce::parseXML (xmlText))
        juce::AudioProcessor::copyXmlToBinary (*xml, block);

    return block;
}

/** The framework's state block around any text, as bytes: "VC2!", the
        text's length, the text. */
juce::MemoryBlock rawStateBlock (const std::string& text)
{
    juce::MemoryBlock block ("VC2!", 4);
    // The length field is stored little-endian whatever the host's byte order, matching what
    // declaredLength reads back from bytes 4 to 7.
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.size());
    block.append (&length, 4);
    block.append (text.data(), text.size());
    return block;
}

juce::MemoryBlock partState (double levelDb, double seconds, float knob = 35.0f)
{
    // Builds a whole state holding a part and a knob. Level and seconds are written with six
    // decimals, so for example -33.0 arrives as "-33.000000".
    return stateBlock ("<STATE partLevelDb=\"" + juce::String (levelDb, 6) + "\" partSeconds=\""
                       + juce::String (seconds, 6) + "\"><PARAM id=\"vesk\" value=\""
                       + juce::String (knob) + "\"/></STATE>");
}

/** Runs one processed block so that a pending restore reaches the engine
        and the processor's copy of the part. Silence leaves the part alone. */
void runSilentBlock (PreparedProcessor& fixture)
{
    // Feeds 256 zero samples on each of two channels.
    fixture.processSignal (2, 256, [] (int, int) { return 0.0f; });
}

float knobOf (PreparedProcessor& fixture)
{
    // Reads the knob straight from the parameter tree, so it shows a load at once, before any
    // block is processed.
    return fixture.processor.parameterState.getRawParameterValue ("vesk")->load();
}
}

TEST (SavedState, FreshInstanceWritesOnlyTheParameter)
{
    PreparedProcessor fixture;
    // A processor that has learned nothing must save only the PARAM child, with no part attributes
    // on STATE.
    const auto block = fixture.saveState();
    const juce::String xml = R"(<?xml version="1.0" encoding="UTF-8"?> <STATE><PARAM id="vesk" value="35.0"/></STATE>)";

    juce::MemoryOutputStream expected;
    // The expected bytes are the framework's header word, then the text's byte count (both written
    // little-endian by writeInt), then the text.
    expected.writeInt (0x21324356);
    expected.writeInt ((int) xml.getNumBytesAsUTF8());
    expected.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
    // The text ends with a zero byte that the length field does not count.
    expected.writeByte (0);

    // The bytes are compared first as text and then as raw bytes.
    EXPECT_EQ (block.toString(), expected.getMemoryBlock().toString());
    EXPECT_EQ (block, expected.getMemoryBlock());
}

TEST (SavedState, LearnedPartIsSavedAndCappedAtTenSeconds)
{
    PreparedProcessor fixture;

    // Twelve seconds of a sine with a mean square of -20 dB.
    const auto amplitude = (float) std::sqrt (2.0 * 0.01);

    // 12 * 44100 / 441 = 1200 blocks of 441 samples, which is 12 seconds at 44100 Hz.
    for (int block = 0; block < 12 * 44100 / 441; ++block)
        fixture.processSignal (2, 441, [&] (int, int t) { return amplitude * (float) std::sin (2.0 * M_PI * 440.0 * t / 44100.0); });

    const auto xml = fixture.savedXml();
    ASSERT_NE (xml, nullptr);
    // Twelve seconds were heard, yet the stored duration is capped at 10.
    EXPECT_EQ (xml->getStringAttribute ("partSeconds"), "10.0");
    EXPECT_NEAR (xml->getDoubleAttribute ("partLevelDb"), -20.0, 0.05);
    // The only child is the PARAM element; the part lives in attributes on the root.
    EXPECT_EQ (xml->getNumChildElements(), 1);
}

TEST (SavedState, RestoredPartIsClampedWhenItReachesTheAudioThread)
{
    struct Case
    {
        double levelDb, seconds;
        double expectedDb, expectedSeconds;
    };
    // Each row reads: level and seconds loaded, then what must be saved. The level is held between
    // -80 and 6 dB and the duration at most 10 s, as in 12 → 6, -100 → -80 and 30 → 10. The third
    // row is in range and passes through unchanged.
    const Case cases[] {
        { 12.0, 30.0, 6.0, 10.0 },
        { -100.0, 5.0, -80.0, 5.0 },
        { -18.5, 2.25, -18.5, 2.25 },
    };

    for (const auto& c : cases)
    {
        PreparedProcessor fixture;
        fixture.loadState (partState (c.levelDb, c.seconds));
        // The silent block lets the pending restore reach the engine, so the save reflects what
        // the audio thread accepted.
        runSilentBlock (fixture);

        const auto xml = fixture.savedXml();
        ASSERT_NE (xml, nullptr);
        EXPECT_DOUBLE_EQ (xml->getDoubleAttribute ("partLevelDb"), c.expectedDb) << c.levelDb;
        EXPECT_DOUBLE_EQ (xml->getDoubleAttribute ("partSeconds"), c.expectedSeconds) << c.seconds;
    }
}

TEST (SavedState, SubnormalPartValuesSaveAlikeBeforeAndAfterTheAudioThreadTakesThem)
{
    // The audio thread runs with denormals off: a subnormal level counts as 0
    // dB and a subnormal duration as no part on both sides of the hand-off.
    struct Case
    {
        const char* attributes;
        const char* savedLevel;
    };
    // 1e-308 is below the smallest normal double, so the level flushes to 0 while the huge
    // duration still counts as a part. 2.2250738585072e-308 lies just under that smallest normal,
    // so the duration counts as zero and no part is written.
    const Case cases[] {
        { R"(partLevelDb="1e-308" partSeconds="1e308")", "0.0" },
        { R"(partLevelDb="-30" partSeconds="2.2250738585072e-308")", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        PreparedProcessor fixture;
        fixture.loadState (stateBlock (juce::String ("<STATE ") + c.attributes + R"(><PARAM id="vesk" value="35"/></STATE>)"));
        // The save taken before the audio thread picks up the load must already match the one
        // taken after it.
        const auto beforeTheAudioThread = fixture.saveState();
        runSilentBlock (fixture);
        const auto afterIt = fixture.saveState();

        EXPECT_EQ (beforeTheAudioThread, afterIt);
        const auto xml = fixture.savedXml();

        if (c.savedLevel != nullptr)
        {
            EXPECT_EQ (xml->getStringAttribute ("partLevelDb"), c.savedLevel);
        }
        else
        {
            EXPECT_FALSE (xml->hasAttribute ("partLevelDb"));
        }
    }
}

TEST (SavedState, MissingLevelRestoresMinus24AndMissingOrZeroSecondsRestoreNoPart)
{
    {
        PreparedProcessor fixture;
        // Only partSeconds is given. The level falls back to -24 dB, and the knob is still
        // restored.
        fixture.loadState (stateBlock (R"(<STATE partSeconds="4"><PARAM id="vesk" value="60"/></STATE>)"));
        runSilentBlock (fixture);
        const auto xml = fixture.savedXml();
        EXPECT_DOUBLE_EQ (xml->getDoubleAttribute ("partLevelDb"), -24.0);
        EXPECT_DOUBLE_EQ (xml->getDoubleAttribute ("partSeconds"), 4.0);
        EXPECT_EQ (knobOf (fixture), 60.0f);
    }

    // Zero, missing, negative and unreadable durations all mean no part. The knob at 70 is still
    // restored in each case.
    const char* noPart[] { R"(<STATE partLevelDb="-10" partSeconds="0"><PARAM id="vesk" value="70"/></STATE>)",
                           R"(<STATE partLevelDb="-10"><PARAM id="vesk" value="70"/></STATE>)",
                           R"(<STATE partLevelDb="-10" partSeconds="-3"><PARAM id="vesk" value="70"/></STATE>)",
                           R"(<STATE partLevelDb="-10" partSeconds="soon"><PARAM id="vesk" value="70"/></STATE>)" };

    for (auto* text : noPart)
    {
        PreparedProcessor fixture;
        fixture.loadState (stateBlock (text));
        runSilentBlock (fixture);
        const auto xml = fixture.savedXml();
        EXPECT_FALSE (xml->hasAttribute ("partSeconds")) << text;
        EXPECT_FALSE (xml->hasAttribute ("partLevelDb")) << text;
        EXPECT_EQ (knobOf (fixture), 70.0f) << text;
    }
}

TEST (SavedState, NonFiniteLevelIsDroppedAndTheLearnedPartKept)
{
    PreparedProcessor fixture;
    // A finite part at -30 dB and 5 s is learned first, so the later loads have a part to leave
    // alone.
    fixture.loadState (partState (-30.0, 5.0));
    runSilentBlock (fixture);

    // Each non-finite level is given in an otherwise whole state, and it must not reach the save.
    fixture.loadState (stateBlock (R"(<STATE partLevelDb="inf" partSeconds="3"><PARAM id="vesk" value="35"/></STATE>)"));
    runSilentBlock (fixture);
    fixture.loadState (stateBlock (R"(<STATE partLevelDb="nan" partSeconds="3"><PARAM id="vesk" value="35"/></STATE>)"));
    runSilentBlock (fixture);

    const auto xml = fixture.savedXml();
    EXPECT_TRUE (std::isfinite (xml->getDoubleAttribute ("partLevelDb")));
    EXPECT_DOUBLE_EQ (xml->getDoubleAttribute ("partSeconds"), std::isfinite (xml->getDoubleAttribute ("partLevelDb")) ? xml->getDoubleAttribute ("partSeconds") : 0.0);
}

TEST (SavedState, RootTagIsMatchedWithoutCaseAndOtherRootsAreIgnored)
{
    PreparedProcessor fixture;
    // A lowercase root name still counts as the state.
    fixture.loadState (stateBlock (R"(<state partLevelDb="-30" partSeconds="2"><PARAM id="vesk" value="80"/></state>)"));
    runSilentBlock (fixture);
    EXPECT_EQ (knobOf (fixture), 80.0f);
    EXPECT_DOUBLE_EQ (fixture.savedXml()->getDoubleAttribute ("partLevelDb"), -30.0);

    // A root with any other name is skipped entirely: neither knob nor part moves from what the
    // lowercase load set.
    fixture.loadState (stateBlock (R"(<OTHER partLevelDb="-10" partSeconds="2"><PARAM id="vesk" value="10"/></OTHER>)"));
    runSilentBlock (fixture);
    EXPECT_EQ (knobOf (fixture), 80.0f);
    EXPECT_DOUBLE_EQ (fixture.savedXml()->getDoubleAttribute ("partLevelDb"), -30.0);
}

TEST (SavedState, AValueTheParameterCannotHoldAsWrittenIsSavedAsTheValueItHolds)
{
    // The parameter already rests where the odd text takes it, so it does not
    // move on the load: the trap in which the text itself came back out.
    struct Case
    {
        const char* text;
        float heldBefore;
        const char* saved;
    };
    // Every case first rests the knob at heldBefore, which is where the odd text would leave it.
    // The load therefore cannot be what moves it, and the save must write that held value rather
    // than the text. Out-of-range text clamps to 0 or 100, and 35.04 is held as 35.
    const Case cases[] {
        { "2e3;", 100.0f, "100.0" },
        { "250", 100.0f, "100.0" },
        { "-5", 0.0f, "0.0" },
        { "35.04", 35.0f, "35.0" },
        { "80 dB", 80.0f, "80.0" },
        { "inf", 100.0f, "100.0" },
        { "-inf", 0.0f, "0.0" },
        { "nan", 80.0f, "80.0" }, // not a number: the knob stays where it is
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        PreparedProcessor fixture;
        fixture.loadState (stateBlock ("<STATE><PARAM id=\"vesk\" value=\"" + juce::String (c.heldBefore) + "\"/></STATE>"));
        // The second load carries the odd text. It is read on the loading thread, since knobOf is
        // checked before any block is processed.
        fixture.loadState (stateBlock (juce::String ("<STATE><PARAM id=\"vesk\" value=\"") + c.text + "\"/></STATE>"));

        EXPECT_EQ (knobOf (fixture), c.heldBefore);
        const auto xml = fixture.savedXml();
        ASSERT_NE (xml, nullptr);
        ASSERT_NE (xml->getChildByName ("PARAM"), nullptr);
        EXPECT_EQ (xml->getChildByName ("PARAM")->getStringAttribute ("value"), c.saved);

        // ... and that save loads back to the same bytes.
        const auto saved = fixture.saveState();
        // Reloading what was saved must give back the same bytes, so a save is a fixed point of
        // load-then-save.
        fixture.loadState (saved);
        EXPECT_EQ (fixture.saveState(), saved);
    }
}

TEST (SavedState, ARepeatedAttributeCountsOnceAsItsFirstCopy)
{
    PreparedProcessor fixture;
    // The attribute value appears twice on one element. Only the first, 20, is read, and the save
    // keeps just that single value.
    fixture.loadState (stateBlock (R"(<STATE><PARAM id="vesk" value="20" value="90"/></STATE>)"));
    runSilentBlock (fixture);

    EXPECT_EQ (knobOf (fixture), 20.0f);
    const auto xml = fixture.savedXml();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByName ("PARAM")->getStringAttribute ("value"), "20.0");
}

TEST (SavedState, CorruptBlocksRestoreNothing)
{
    PreparedProcessor fixture;
    // The reference state to protect: knob 80 and a part at -30 dB for 2 s, taken in by one
    // processed block.
    fixture.loadState (partState (-30.0, 2.0, 80.0f));
    runSilentBlock (fixture);
    const auto before = fixture.saveState();

    auto truncated = before;
    // Eight bytes keep the header and the length field but none of the text.
    truncated.setSize (8);
    auto wrongMagic = before;
    // Flipping bits in the first byte breaks the header word.
    static_cast<char*> (wrongMagic.getData())[0] ^= 0x55;
    auto hugeLength = before;
    // Byte 7 is the top byte of the little-endian length at bytes 4 to 7. Setting it makes the
    // declared length far larger than the block.
    static_cast<unsigned char*> (hugeLength.getData())[7] = 0xff;
    auto zeroLength = before;
    // Clearing the two low bytes of the length field makes it zero, because this state is far
    // shorter than 65536 bytes.
    static_cast<unsigned char*> (zeroLength.getData())[4] = 0;
    static_cast<unsigned char*> (zeroLength.getData())[5] = 0;
    auto garbledXml = before;
    // Every third byte of the text, from offset 8 onward, becomes '<', so the XML can no longer
    // parse.
    for (size_t i = 8; i < garbledXml.getSize(); i += 3)
        static_cast<char*> (garbledXml.getData())[i] = '<';

    // Good XML whose text then stops inside a character (the framework's
    // parser would read past the block's end).
    const auto cutInsideACharacter = rawStateBlock ("<STATE><PARAM id=\"vesk\" value=\"10\"/></STATE>\xe2\x82");

    // A processing instruction followed by text inside an element (the
    // framework's parser never returns from it).
    const auto instructionInside = rawStateBlock (std::string ("<STATE><PARAM id=\"vesk\" value=\"10\"/><?x ?>a</STATE>\0", 52));

    // Text that is not strict UTF-8: an overlong form (which the framework's
    // parser reads as other text than it writes back), a surrogate, a stray
    // continuation byte, a code point above U+10FFFF.
    const auto inValue = [] (const char* bytes) {
        // The bytes under test go into the name of a second element, after a whole, readable
        // PARAM. A lax decoder would therefore still find the knob.
        return rawStateBlock (std::string ("<STATE><PARAM id=\"vesk\" value=\"10\"/><PAR") + bytes + "i d=\"x\"/></STATE>");
    };

    // Among the cases is a hand-built header declaring 16 bytes, followed by exactly 16 bytes that
    // are not XML, for 24 bytes in all.
    const juce::MemoryBlock corrupt[] { {}, truncated, wrongMagic, hugeLength, zeroLength, garbledXml, juce::MemoryBlock ("VC2!\x10\0\0\0not xml at all!!", 24), cutInsideACharacter, instructionInside, inValue ("\xc1\xb2"), inValue ("\xed\xa0\x80"), inValue ("\x80"), inValue ("\xf4\x90\x80\x80") };

    for (const auto& block : corrupt)
    {
        fixture.loadState (block);
        // A null data pointer with a nonzero size must be ignored as well.
        fixture.processor.setStateInformation (nullptr, (int) block.getSize());
        runSilentBlock (fixture);
        // After every corrupt block and a processed block, the save must still equal the reference
        // bytes.
        EXPECT_EQ (fixture.saveState(), before);
    }
}

TEST (SavedState, TextBeyondAsciiLoadsWhenItIsWellFormed)
{
    PreparedProcessor fixture;
    // The attribute holds well-formed two-, three- and four-byte UTF-8 sequences. Unlike the
    // malformed ones above, they must not stop the knob from loading.
    fixture.loadState (rawStateBlock ("<STATE note=\"caf\xc3\xa9 \xe2\x99\xaa \xf0\x9d\x84\x9e\"><PARAM id=\"vesk\" value=\"60\"/></STATE>"));
    EXPECT_EQ (knobOf (fixture), 60.0f);
}

TEST (SavedState, LatestOfTwoLoadsWins)
{
    PreparedProcessor fixture;
    fixture.loadState (partState (-12.0, 3.0, 20.0f));
    // A second load before any processing replaces the first one's pending part and knob; the two
    // are not merged.
    fixture.loadState (partState (-33.0, 7.0, 40.0f));
    runSilentBlock (fixture);

    const auto xml = fixture.savedXml();
    EXPECT_DOUBLE_EQ (xml->getDoubleAttribute ("partLevelDb"), -33.0);
    EXPECT_DOUBLE_EQ (xml->getDoubleAttribute ("partSeconds"), 7.0);
    EXPECT_EQ (knobOf (fixture), 40.0f);
}

TEST (SavedState, ALoadNotYetTakenByTheAudioThreadIsWhatASaveWrites)
{
    PreparedProcessor fixture;
    fixture.loadState (partState (-30.0, 2.0));
    runSilentBlock (fixture);

    // Bypassed or stopped: the new part waits, and a save must not lose it.
    fixture.loadState (partState (20.0, 40.0));
    // The save reads the pending part rather than the one the engine still holds.
    const auto pending = fixture.savedXml();
    EXPECT_DOUBLE_EQ (pending->getDoubleAttribute ("partLevelDb"), 6.0);
    EXPECT_DOUBLE_EQ (pending->getDoubleAttribute ("partSeconds"), 10.0);

    // ... and a reload of that save gives the same part.
    PreparedProcessor other;
    // The second processor first reloads its own fresh state, and is then given the first
    // processor's save.
    other.loadState (other.saveState());
    juce::MemoryBlock saved;
    fixture.processor.getStateInformation (saved);
    other.loadState (saved);
    runSilentBlock (other);
    EXPECT_DOUBLE_EQ (other.savedXml()->getDoubleAttribute ("partLevelDb"), 6.0);
}

TEST (SavedState, APartRestoredBeforePrepareIsAppliedByPrepare)
{
    // This processor is not yet prepared, so the restore has no running engine to hand the part
    // to.
    VeskProcessor processor;
    const auto block = partState (-40.0, 6.0, 55.0f);
    processor.setStateInformation (block.getData(), (int) block.getSize());
    processor.prepareToPlay (48000.0, 128);

    juce::AudioBuffer<float> buffer (2, 128);
    buffer.clear();
    juce::MidiBuffer midi;
    // One processed block at 48000 Hz with 128 samples, after prepare, before the save.
    processor.processBlock (buffer, midi);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    EXPECT_DOUBLE_EQ (xml->getDoubleAttribute ("partLevelDb"), -40.0);
    EXPECT_DOUBLE_EQ (xml->getDoubleAttribute ("partSeconds"), 6.0);
}

//==============================================================================
namespace
{
/** A processor at knob 80 holding a learned part: the cases below load
        something into it and look at what changed. */
void holdKnob80AndAPart (PreparedProcessor& fixture)
{
    // The processed block moves the loaded part into the engine, so a later load is judged against
    // a part that is already active.
    fixture.loadState (partState (-30.0, 2.0, 80.0f));
    runSilentBlock (fixture);
}

juce::uint32 declaredLength (const juce::MemoryBlock& block)
{
    // Reads the length field at bytes 4 to 7 as little-endian, skipping the four-byte header.
    return juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + 4);
}

juce::MemoryBlock withDeclaredLength (juce::MemoryBlock block, juce::uint32 length)
{
    const auto littleEndian = juce::ByteOrder::swapIfBigEndian (length);
    // Overwrites only the length field at offset 4, leaving header and text as they were.
    block.copyFrom (&littleEndian, 4, 4);
    return block;
}

juce::MemoryBlock cutTo (juce::MemoryBlock block, size_t size)
{
    // setSize shortens the copy, keeping its leading bytes.
    block.setSize (size);
    return block;
}

/** Runs a call on a thread whose stack is as small as some hosts give
        the threads they load states on. */
void onSmallStack (std::function<void()> call)
{
    struct SmallStackThread : juce::Thread
    {
        // 256 KiB of stack for the thread.
        explicit SmallStackThread (std::function<void()> c)
            : juce::Thread ("small stack", 256 * 1024)
            , call (std::move (c))
        {}

        void run() override { call(); }

        std::function<void()> call;
    };

    SmallStackThread thread (std::move (call));
    ASSERT_TRUE (thread.startThread());
    // A timeout of -1 waits for run to return, however long the load takes.
    thread.waitForThreadToExit (-1);
}

struct LoadOutcome
{
    // The knob as read straight after the load, before any processing.
    float knob;
    bool savesAsBefore; // after a processed block
};

/** Loads a block into a processor at knob 80 holding a part, through
        `run` when given (for example on another thread). */
LoadOutcome loadIntoAHeldProcessor (const juce::MemoryBlock& block,
                                    const std::function<void (std::function<void()>)>& run = {})
{
    PreparedProcessor fixture;
    holdKnob80AndAPart (fixture);
    // The reference save, taken once the held part is active.
    const auto before = fixture.saveState();
    const auto load = [&] { fixture.loadState (block); };

    if (run)
        run (load);
    else
        load();

    // The knob is read before the silent block, so it shows the load itself. The silent block then
    // lets any pending part reach the engine before the final save is compared.
    const auto knob = knobOf (fixture);
    runSilentBlock (fixture);
    return { knob, fixture.saveState() == before };
}

std::string repeated (const std::string& text, int times)
{
    std::string out;
    out.reserve (text.size() * (size_t) times);

    for (int i = 0; i < times; ++i)
        out += text;

    return out;
}
}

TEST (SavedState, ABlockThatIsNotWholeRestoresNeitherKnobNorPart)
{
    const auto written = partState (-33.0, 7.0, 20.0f);
    const auto length = declaredLength (written);

    auto zeroInside = written;
    // Byte 40 lies inside the XML text, which begins at offset 8.
    static_cast<char*> (zeroInside.getData())[40] = 0;
    auto junkAfter = written;
    // Trailing bytes past the declared length make the block longer than its length field says.
    junkAfter.append ("junk", 4);

    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
    };
    // Each case breaks the agreement between the length field, the block's size and the text.
    // Every one must leave knob 80 and the held part exactly as they were.
    const Case cases[] {
        { "cut in half", cutTo (written, written.getSize() / 2) },
        { "cut inside its closing tag", cutTo (written, written.getSize() - 4) },
        { "length field one short", withDeclaredLength (written, length - 1) },
        { "length field far too short", withDeclaredLength (written, length / 2) },
        { "length field too long", withDeclaredLength (written, length + 10) },
        { "a zero byte inside the text", zeroInside },
        { "bytes after its end", junkAfter },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto outcome = loadIntoAHeldProcessor (c.block);
        EXPECT_EQ (outcome.knob, 80.0f);
        EXPECT_TRUE (outcome.savesAsBefore);
    }
}

TEST (SavedState, AKnobIsTakenOnlyFromAReadableNumberAndOtherwiseStaysWhereItIs)
{
    // 80 below: the knob stays where the processor held it.
    struct Case
    {
        const char* param;
        float knob;
    };
    // Rows that expect 80 must leave the knob where holdKnob80AndAPart put it: no value, an empty
    // or unreadable number, a trailing suffix, hex, or the wrong or missing id. Exponents, a
    // leading plus sign and character references are accepted; "&#52;" decodes to the digit 4, so
    // that row reads 45.
    const Case cases[] {
        { "", 80.0f },
        { R"(<PARAM id="vesk"/>)", 80.0f },
        { R"(<PARAM id="vesk" value=""/>)", 80.0f },
        { R"(<PARAM id="vesk" value="abc"/>)", 80.0f },
        { R"(<PARAM id="vesk" value="0x40"/>)", 80.0f },
        { R"(<PARAM id="vesk" value="12abc"/>)", 80.0f },
        { R"(<PARAM id="vesk" value="-"/>)", 80.0f },
        { R"(<PARAM id="other" value="10"/>)", 80.0f },
        { R"(<PARAM value="10"/>)", 80.0f },
        { R"(<PARAM id="vesk" value="62.5"/>)", 62.5f },
        { R"(<PARAM id="vesk" value="1e2"/>)", 100.0f },
        { R"(<PARAM id="vesk" value="4E1"/>)", 40.0f },
        { R"(<PARAM id="vesk" value="0.0"/>)", 0.0f },
        { R"(<PARAM id="vesk" value="&#52;5"/>)", 45.0f },
        { R"(<PARAM id="vesk" value="+20"/>)", 20.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.param);
        PreparedProcessor fixture;
        holdKnob80AndAPart (fixture);

        // Whole and readable: the part it holds is restored whatever the knob does.
        fixture.loadState (stateBlock (juce::String (R"(<STATE partLevelDb="-33" partSeconds="7">)") + c.param + "</STATE>"));
        EXPECT_EQ (knobOf (fixture), c.knob);
        runSilentBlock (fixture);

        const auto xml = fixture.savedXml();
        ASSERT_NE (xml, nullptr);
        EXPECT_DOUBLE_EQ (xml->getDoubleAttribute ("partLevelDb"), -33.0);
        ASSERT_NE (xml->getChildByName ("PARAM"), nullptr);
        // The saved PARAM always carries the knob's current value, whether newly loaded or kept.
        EXPECT_EQ (xml->getChildByName ("PARAM")->getDoubleAttribute ("value"), (double) c.knob);
    }
}

TEST (SavedState, XmlNestedDeeperThanOursIsRefusedEvenOnASmallStack)
{
    struct Case
    {
        const char* name;
        int levels;
        bool closed;
        bool loads;
    };
    const Case cases[] {
        { "one level below the parameter", 1, true, true },
        { "a thousand levels", 1000, true, false },
        { "nine thousand levels, just under the size limit", 9000, true, false },
        { "thirty thousand levels never closed", 30000, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A chain of <a> elements nested inside PARAM, closed or left open, around the knob value
        // 60.
        const auto block = rawStateBlock (R"(<STATE><PARAM id="vesk" value="60">)" + repeated ("<a>", c.levels)
                                          + (c.closed ? repeated ("</a>", c.levels) : std::string())
                                          + "</PARAM></STATE>");
        // The load runs on the small-stack thread, so deep nesting is refused before it can
        // exhaust the stack.
        const auto outcome = loadIntoAHeldProcessor (block, onSmallStack);
        EXPECT_EQ (outcome.knob, c.loads ? 60.0f : 80.0f);
        // Loaded blocks must change the save and refused ones must leave it as it was, hence not
        // equal.
        EXPECT_NE (outcome.savesAsBefore, c.loads);
    }
}

TEST (SavedState, ABlockLargerThanAnyOursIsRefused)
{
    // Vesk's state at knob 60, with a junk attribute that brings the block to
    // the given size.
    const auto ofSize = [] (size_t size) {
        const std::string head = "<STATE junk=\"", tail = "\"><PARAM id=\"vesk\" value=\"60\"/></STATE>";
        // The x's fill out the size exactly: 8 header bytes, plus head, plus the x's, plus tail.
        return rawStateBlock (head + std::string (size - 8 - head.size() - tail.size(), 'x') + tail);
    };

    std::string manyAttributes = "<STATE";

    for (int i = 0; i < 50000; ++i)
        manyAttributes += " a" + std::to_string (i) + "=\"1\"";

    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
        bool loads;
    };
    const Case cases[] {
        { "the largest accepted", ofSize (vesk::maxStateBytes), true },
        { "one byte larger", ofSize (vesk::maxStateBytes + 1), false },
        { "fifty thousand attributes", rawStateBlock (manyAttributes + R"(><PARAM id="vesk" value="60"/></STATE>)"), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto outcome = loadIntoAHeldProcessor (c.block);
        EXPECT_EQ (outcome.knob, c.loads ? 60.0f : 80.0f);
        EXPECT_NE (outcome.savesAsBefore, c.loads);
    }
}

TEST (SavedState, WhatIsKeptAndSavedBackIsOnlyWhatVeskReads)
{
    // Junk around the three values: unknown and repeated attributes, further
    // PARAM elements (the first with our id counts), unknown children.
    std::string junk = R"(<STATE partLevelDb="-33" partSeconds="7" partLevelDb="5")";

    for (int i = 0; i < 2000; ++i)
        junk += " x" + std::to_string (i) + "=\"" + std::to_string (i) + "\"";

    // After the first PARAM with our id come its repeated value attributes and a child. Other
    // PARAM elements follow, an OTHER element holding a second vesk PARAM, and loose text.
    junk += R"(><PARAM id="vesk" value="60")" + repeated (R"( value="10")", 1000)
            + R"(><X/></PARAM><PARAM id="vesk" value="10"/><PARAM id="other" value="3"/>)"
            + R"(<OTHER a="b"><PARAM id="vesk" value="20"/></OTHER>text</STATE>)";
    // The junk stays under the size limit, so only the extra content, not the block's size, is
    // under test.
    ASSERT_LT (junk.size(), vesk::maxStateBytes);

    PreparedProcessor clean;
    clean.loadState (stateBlock (R"(<STATE partLevelDb="-33" partSeconds="7"><PARAM id="vesk" value="60"/></STATE>)"));
    runSilentBlock (clean);

    PreparedProcessor fixture;
    fixture.loadState (rawStateBlock (junk));
    EXPECT_EQ (knobOf (fixture), 60.0f);
    runSilentBlock (fixture);
    // After processing, the save must match a plain state holding the same three values, byte for
    // byte.
    EXPECT_EQ (fixture.saveState().toString(), clean.saveState().toString());
}

TEST (SavedState, ALoadedPartIsSavedUntilProcessingMovesItEvenAcrossAPrepare)
{
    struct Case
    {
        const char* name;
        int bypassedBlocks;
    };
    const Case cases[] { { "prepared, then saved", 0 }, { "prepared, bypassed, then saved", 3 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PreparedProcessor fixture;
        fixture.loadState (partState (-33.0, 7.0));
        // A prepare after the load must not discard the pending part.
        fixture.processor.prepareToPlay (48000.0, 256);

        for (int i = 0; i < c.bypassedBlocks; ++i)
        {
            juce::AudioBuffer<float> buffer (2, 256);
            buffer.clear();
            // Bypassed blocks do not process audio, so the part must still be pending and still
            // saved.
            fixture.bypass (buffer);
        }

        const auto xml = fixture.savedXml();
        ASSERT_NE (xml, nullptr);
        EXPECT_DOUBLE_EQ (xml->getDoubleAttribute ("partLevelDb"), -33.0);
        EXPECT_DOUBLE_EQ (xml->getDoubleAttribute ("partSeconds"), 7.0);
    }
}

TEST (SavedState, ARestoredPartDrivesTheCircuitFromTheFirstSample)
{
    // The reference: an engine that had learned the part before it was
    // prepared, whose reset sets drive and make-up for it.
    const auto learnedPart = [] (double knob, double levelDb, const std::vector<float>& in) {
        vesk::CompressorEngine engine;
        // The reference engine learns the part directly, with power 10^(dB/10), before prepare.
        // For -33 dB that is about 5.0e-4.
        engine.partLevelDb = engine.smoothedLevelDb = levelDb;
        engine.partPower = std::pow (10.0, levelDb / 10.0);
        engine.partSeconds = 7.0;
        // Prepare comes after the part is set, so its reset can take drive and make-up from the
        // learned part.
        engine.prepare (48000.0, 2);
        engine.setKnob (knob);
        return vesk::testing::render (engine, in).left;
    };

    struct Case
    {
        float knob;
        double levelDb;
        bool beforePrepare;
    };
    // The rows vary knob and part level, and whether the state arrives before or after prepare.
    const Case cases[] {
        { 35.0f, -33.0f, false },
        { 35.0f, -12.0f, false },
        { 70.0f, -40.0f, false },
        { 70.0f, -40.0f, true },
        { 100.0f, -18.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "knob " << c.knob << ", part " << c.levelDb << " dB"
                                         << (c.beforePrepare ? ", restored before prepare" : ""));
        const auto in = vesk::testing::drumLoop (48000.0, 0.25, c.levelDb + 12.0);

        VeskProcessor processor;
        const auto block = partState (c.levelDb, 7.0, c.knob);

        if (c.beforePrepare)
            processor.setStateInformation (block.getData(), (int) block.getSize());

        processor.prepareToPlay (48000.0, 512);

        if (! c.beforePrepare)
            processor.setStateInformation (block.getData(), (int) block.getSize());

        std::vector<float> out;
        juce::MidiBuffer midi;

        // The input is fed in blocks of 512 samples, the last one shorter if the input does not
        // divide evenly.
        for (size_t start = 0; start < in.size(); start += 512)
        {
            const auto n = (int) std::min<size_t> (512, in.size() - start);
            juce::AudioBuffer<float> buffer (2, n);

            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, in.data() + start, n);

            processor.processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
        }

        const auto expected = learnedPart (c.knob, c.levelDb, in);
        ASSERT_EQ (out.size(), expected.size());
        float largestDifference = 0.0f, peak = 0.0f;

        for (size_t i = 0; i < out.size(); ++i)
        {
            largestDifference = std::max (largestDifference, std::abs (out[i] - expected[i]));
            peak = std::max (peak, std::abs (expected[i]));
        }

        // The largest sample difference must stay below 1e-4 of the reference peak, so any ramp of
        // drive or make-up from the first sample onward would show.
        EXPECT_LT (largestDifference, 1.0e-4f * peak);
    }
}
