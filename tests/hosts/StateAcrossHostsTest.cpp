// A project saved in one host and opened in another: the LV2 bundle (through
// the framework's LV2 hosting, which saves through the plug-in's state
// interface) and the CLAP bundle (through our CLAP test host) hear the same
// music with the same knob, and what each saves loads into a fresh instance of
// either kind with the same parameter and part level.
#include "ClapTestHost.h"
#include "Lv2Loading.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
namespace clapTest = vesk::clap::test;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double knobValue = 71.4;

/** What a saved state says: the knob and the learned part. */
struct Saved
{
    double knob = -1.0, partLevelDb = 0.0, partSeconds = 0.0;
};

Saved readProcessorState (const juce::MemoryBlock& block)
{
    Saved saved;
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());

    if (xml == nullptr)
        return saved;

    if (auto* param = xml->getChildByAttribute ("id", "vesk"))
        saved.knob = param->getDoubleAttribute ("value", -1.0);

    saved.partLevelDb = xml->getDoubleAttribute ("partLevelDb", 0.0);
    saved.partSeconds = xml->getDoubleAttribute ("partSeconds", 0.0);
    return saved;
}

void expectSame (const Saved& a, const Saved& b)
{
    EXPECT_NEAR (a.knob, b.knob, 1.0e-4);
    EXPECT_NEAR (a.partLevelDb, b.partLevelDb, 1.0e-6);
    EXPECT_NEAR (a.partSeconds, b.partSeconds, 1.0e-6);
}

//==========================================================================
// LV2: the plug-in keeps its processor's state as one text property of
// its state; the host writes the whole state as Turtle.
std::unique_ptr<juce::AudioPluginInstance> loadLv2()
{
    return vesk::test::loadVeskLv2 (sampleRate, blockSize);
}

juce::AudioProcessorParameter* lv2Knob (juce::AudioPluginInstance& instance)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (64) == "Vesk")
            return parameter;

    return nullptr;
}

juce::String lv2Save (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock block;
    instance.getStateInformation (block);
    return block.toString();
}

void lv2Load (juce::AudioPluginInstance& instance, const juce::String& turtle)
{
    instance.setStateInformation (turtle.toRawUTF8(), (int) turtle.getNumBytesAsUTF8());
}

/** The processor's state text inside a saved LV2 state, and where it sits. */
juce::Range<int> processorTextIn (const juce::String& turtle)
{
    const auto key = turtle.indexOf ("StateString");
    const auto open = key < 0 ? -1 : turtle.indexOfChar (key, '"');
    const auto close = open < 0 ? -1 : turtle.indexOfChar (open + 1, '"');
    return close < 0 ? juce::Range<int>() : juce::Range<int> (open + 1, close);
}

juce::MemoryBlock lv2Payload (const juce::String& turtle)
{
    juce::MemoryBlock block;
    block.fromBase64Encoding (turtle.substring (processorTextIn (turtle).getStart(),
                                                processorTextIn (turtle).getEnd()));
    return block;
}

juce::String withLv2Payload (const juce::String& turtle, const juce::MemoryBlock& payload)
{
    const auto range = processorTextIn (turtle);
    return turtle.replaceSection (range.getStart(), range.getLength(), payload.toBase64Encoding());
}

//==========================================================================
// CLAP: a tag and a size in front of the processor's state.
struct Out
{
    std::vector<uint8_t> bytes;
    clap_ostream_t stream { this, write };

    static int64_t write (const clap_ostream_t* s, const void* data, uint64_t size)
    {
        auto& self = *static_cast<Out*> (s->ctx);
        const auto* p = static_cast<const uint8_t*> (data);
        self.bytes.insert (self.bytes.end(), p, p + size);
        return (int64_t) size;
    }
};

struct In
{
    std::vector<uint8_t> bytes;
    size_t position = 0;
    clap_istream_t stream { this, read };

    static int64_t read (const clap_istream_t* s, void* data, uint64_t size)
    {
        auto& self = *static_cast<In*> (s->ctx);
        const auto n = (size_t) std::min<uint64_t> (size, self.bytes.size() - self.position);
        std::copy_n (self.bytes.begin() + (long) self.position, n, static_cast<uint8_t*> (data));
        self.position += n;
        return (int64_t) n;
    }
};

const clap_plugin_state_t& clapState (const clapTest::Instance& vesk)
{
    return vesk.extension<clap_plugin_state_t> (CLAP_EXT_STATE);
}

std::vector<uint8_t> clapSave (const clapTest::Instance& vesk)
{
    Out out;
    EXPECT_TRUE (clapState (vesk).save (&vesk.plugin(), &out.stream));
    return out.bytes;
}

void clapLoad (const clapTest::Instance& vesk, std::vector<uint8_t> bytes)
{
    In in { std::move (bytes) };
    EXPECT_TRUE (clapState (vesk).load (&vesk.plugin(), &in.stream));
}

// The CLAP stream is the processor's block itself, as LV2 keeps it.
juce::MemoryBlock clapPayload (const std::vector<uint8_t>& bytes)
{
    return juce::MemoryBlock (bytes.data(), bytes.size());
}

std::vector<uint8_t> clapBytesFor (const juce::MemoryBlock& payload)
{
    const auto* data = static_cast<const uint8_t*> (payload.getData());
    return { data, data + payload.getSize() };
}
}

TEST (StateAcrossHosts, LoadsIntoAFreshInstanceOfEitherKindWithTheSameKnobAndPart)
{
    const auto music = clapTest::testSignal ((size_t) (6 * sampleRate), 11);

    // The same music and knob through an LV2 instance...
    auto lv2 = loadLv2();
    ASSERT_NE (lv2, nullptr);
    auto* knob = lv2Knob (*lv2);
    ASSERT_NE (knob, nullptr);
    knob->setValueNotifyingHost ((float) (knobValue / 100.0));
    juce::MidiBuffer midi;

    for (size_t start = 0; start + blockSize <= music.size(); start += blockSize)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int c = 0; c < 2; ++c)
            std::copy_n (music.begin() + (long) start, blockSize, buffer.getWritePointer (c));

        lv2->processBlock (buffer, midi);
    }

    const auto lv2Turtle = lv2Save (*lv2);
    const auto fromLv2 = readProcessorState (lv2Payload (lv2Turtle));

    // ...and a CLAP instance.
    clapTest::TestHost host;
    clapTest::Instance clap (host);
    ASSERT_TRUE (clap.activate (sampleRate, blockSize));
    {
        clapTest::InputEvents in;
        in.paramValue (0, clap.knobId(), knobValue);
        clapTest::OutputEvents out;
        clap.extension<clap_plugin_params_t> (CLAP_EXT_PARAMS).flush (&clap.plugin(), in.list(), out.list());
    }

    for (size_t start = 0; start + blockSize <= music.size(); start += blockSize)
    {
        std::vector<float> left (music.begin() + (long) start, music.begin() + (long) (start + blockSize));
        auto right = left;
        ASSERT_EQ (clap.process (left, right), CLAP_PROCESS_CONTINUE);
    }

    const auto clapBytes = clapSave (clap);
    const auto fromClap = readProcessorState (clapPayload (clapBytes));

    // Both learned the part of the same music.
    EXPECT_NEAR (fromLv2.knob, knobValue, 1.0e-4);
    EXPECT_GT (fromLv2.partSeconds, 1.0);
    expectSame (fromClap, fromLv2);

    // Each saved state, in its own host and in the other, into fresh instances.
    struct Case
    {
        const char* name;
        juce::MemoryBlock payload;
    };
    const Case cases[] { { "saved through LV2", lv2Payload (lv2Turtle) },
                         { "saved through CLAP", clapPayload (clapBytes) } };

    for (const auto& saved : cases)
    {
        SCOPED_TRACE (saved.name);
        const auto expected = readProcessorState (saved.payload);

        auto freshLv2 = loadLv2();
        ASSERT_NE (freshLv2, nullptr);
        lv2Load (*freshLv2, withLv2Payload (lv2Turtle, saved.payload));
        expectSame (readProcessorState (lv2Payload (lv2Save (*freshLv2))), expected);

        // The host hears of the restored parameter from the plug-in's next run.
        juce::AudioBuffer<float> silence (2, blockSize);
        silence.clear();
        freshLv2->processBlock (silence, midi);
        EXPECT_NEAR (lv2Knob (*freshLv2)->getValue(), knobValue / 100.0, 1.0e-4);

        clapTest::Instance freshClap (host);
        clapLoad (freshClap, clapBytesFor (saved.payload));
        EXPECT_NEAR (freshClap.knob(), knobValue, 1.0e-4);
        expectSame (readProcessorState (clapPayload (clapSave (freshClap))), expected);
    }
}
