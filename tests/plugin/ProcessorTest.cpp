// The processor as hosts see it: buses, the parameter, the block calls, the
// meter road and the bypassed path.
#include "engine/EngineSignals.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace
{
using Set = juce::AudioChannelSet;

// A fresh processor is made for each query. A disabled set adds no bus, so that side of the layout
// is empty, which is how the cases ask about a missing input or output.
bool supports (const Set& in, const Set& out)
{
    VeskProcessor processor;
    juce::AudioProcessor::BusesLayout layout;

    if (! in.isDisabled())
        layout.inputBuses.add (in);

    if (! out.isDisabled())
        layout.outputBuses.add (out);

    return processor.checkBusesLayoutSupported (layout);
}
}

TEST (ProcessorBuses, OnlyMatchingMonoOrStereoLayoutsAreSupported)
{
    struct Case
    {
        Set in, out;
        bool supported;
    };
    // Only mono to mono and stereo to stereo are accepted. Mixed widths, a missing side and the
    // multichannel sets are all refused.
    const Case cases[] {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (supports (c.in, c.out), c.supported) << c.in.getDescription() << " -> " << c.out.getDescription();
}

TEST (ProcessorIdentity, NameLatencyTailMidiAndPrograms)
{
    VeskProcessor processor;
    EXPECT_EQ (processor.getName(), "Vesk");
    // Six samples, matching the delay that the bypassed path applies below.
    EXPECT_EQ (processor.getLatencySamples(), 6);
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // The processor offers no bypass parameter of its own, while the LV2 host test does find one
    // on the hosted instance.
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
}

TEST (ProcessorParameter, IsTheOneVeskParameter)
{
    VeskProcessor processor;
    ASSERT_EQ (processor.getParameters().size(), 1);

    auto* parameter = dynamic_cast<juce::AudioParameterFloat*> (processor.getParameters()[0]);
    ASSERT_NE (parameter, nullptr);
    EXPECT_EQ (parameter->getParameterID(), "vesk");
    EXPECT_EQ (parameter->getVersionHint(), 1);
    EXPECT_EQ (parameter->getName (100), "Vesk");
    EXPECT_EQ (parameter->range.start, 0.0f);
    EXPECT_EQ (parameter->range.end, 100.0f);
    EXPECT_EQ (parameter->range.interval, 0.1f);
    EXPECT_EQ (parameter->get(), 35.0f);
    EXPECT_EQ (parameter->getLabel(), "");
    EXPECT_TRUE (parameter->isAutomatable());
    EXPECT_EQ (processor.parameterState.state.getType().toString(), "STATE");
}

TEST (ProcessorParameter, TextIsThePlainNumber)
{
    VeskProcessor processor;
    auto* parameter = processor.parameterState.getParameter ("vesk");

    struct Case
    {
        float value;
        const char* text;
    };
    const Case cases[] { { 35.0f, "35" }, { 35.1f, "35.1" }, { 0.0f, "0" }, { 100.0f, "100" }, { 0.1f, "0.1" }, { 99.9f, "99.9" } };

    // Each plain value is turned into 0–1 and back into text. Whole numbers show no decimals, for
    // example 35 gives "35", and tenths show one digit, for example 35.1 gives "35.1".
    for (const auto& c : cases)
        EXPECT_EQ (parameter->getText (parameter->convertTo0to1 (c.value), 1), c.text) << c.value;
}

//==============================================================================
TEST (ProcessorBypass, OutputIsTheInputDelayedBySixSamplesAcrossSwitches)
{
    PreparedProcessor fixture;
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    std::vector<float> streamLeft, streamRight;

    // process, bypass, process, bypass with odd block sizes
    const struct
    {
        int size;
        bool bypassed;
    } blocks[] { { 37, false }, { 5, false }, { 101, true }, { 3, true }, { 64, false }, { 1, true }, { 250, true } };

    for (const auto& block : blocks)
    {
        juce::AudioBuffer<float> buffer (2, block.size);

        for (int i = 0; i < block.size; ++i)
        {
            buffer.setSample (0, i, noise (random));
            buffer.setSample (1, i, noise (random));
            streamLeft.push_back (buffer.getSample (0, i));
            streamRight.push_back (buffer.getSample (1, i));
        }

        // start is the stream index of this block's first sample. The first bypassed block starts
        // at 42, so start + i - 6 is never negative.
        const auto start = (int) streamLeft.size() - block.size;

        if (block.bypassed)
        {
            fixture.bypass (buffer);

            for (int i = 0; i < block.size; ++i)
            {
                ASSERT_EQ (buffer.getSample (0, i), streamLeft[(size_t) (start + i - 6)]);
                ASSERT_EQ (buffer.getSample (1, i), streamRight[(size_t) (start + i - 6)]);
            }
        }
        else
        {
            // Processed blocks are not checked here. They keep the delay history running, so the
            // next bypassed block must continue from the inputs they consumed.
            fixture.process (buffer);
        }
    }
}

TEST (ProcessorBypass, ClearsGainReductionButNotBandPeaks)
{
    PreparedProcessor fixture;
    fixture.processSignal (2, 512, [] (int, int t) { return 0.5f * (float) std::sin (0.1 * t); });
    // A non-zero value is set by hand so that the bypass call's clearing can be seen.
    fixture.processor.grMaxDb = 4.0f;
    const auto mid = fixture.processor.midPeak.load();
    ASSERT_GT (mid, 0.0f);

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    // A bypassed call still counts as a block: the count must rise by exactly one.
    const auto blocks = fixture.processor.blockCount.load();
    fixture.bypass (buffer);

    EXPECT_EQ (fixture.processor.grMaxDb.load(), 0.0f);
    EXPECT_EQ (fixture.processor.midPeak.load(), mid);
    EXPECT_EQ (fixture.processor.blockCount.load(), blocks + 1);
}

//==============================================================================
TEST (ProcessorBlocks, MetersRiseAndAccumulateUntilTaken)
{
    PreparedProcessor fixture;
    // A 60 Hz sine at 0.8 drives the low band, so its peak rises well above 0.3.
    fixture.processSignal (2, 512, [] (int, int t) { return 0.8f * (float) std::sin (2.0 * M_PI * 60.0 * t / 44100.0); });
    const auto low = fixture.processor.lowPeak.load();
    EXPECT_GT (low, 0.3f);

    // A quieter block does not lower a maximum that was not taken yet.
    fixture.processSignal (2, 512, [] (int, int) { return 0.0f; });
    EXPECT_EQ (fixture.processor.lowPeak.load(), low);
    EXPECT_EQ (fixture.processor.blockCount.load(), 2);

    // exchange(0) is how a reader takes a held peak. It returns the maximum and resets it, so the
    // next silent block can store only a lower value.
    EXPECT_EQ (fixture.processor.lowPeak.exchange (0.0f), low);
    fixture.processSignal (2, 512, [] (int, int) { return 0.0f; });
    EXPECT_LT (fixture.processor.lowPeak.load(), low);
}

TEST (ProcessorBlocks, EmptyBlockStillCountsAndKeepsPeaks)
{
    PreparedProcessor fixture;
    // A peak set by hand must survive an empty block, because a zero-length block has no samples
    // to measure.
    fixture.processor.highPeak = 0.5f;
    juce::AudioBuffer<float> empty (2, 0);
    fixture.process (empty);
    EXPECT_EQ (fixture.processor.blockCount.load(), 1);
    EXPECT_EQ (fixture.processor.highPeak.load(), 0.5f);

    juce::AudioBuffer<float> none (0, 0);
    fixture.process (none);
    fixture.bypass (none);
    // One block from the 2×0 buffer plus two from the 0×0 buffer, one processed and one bypassed,
    // give 3.
    EXPECT_EQ (fixture.processor.blockCount.load(), 3);
}

TEST (ProcessorBlocks, ExtraHostChannelsAreLeftAsTheyCame)
{
    PreparedProcessor fixture;
    // Channels 2 and 3 hold 0.75 and 1.0. They lie past the stereo layout and must come back
    // unchanged from both calls.
    juce::AudioBuffer<float> buffer (4, 128);

    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 128; ++i)
            buffer.setSample (c, i, 0.25f * (float) (c + 1));

    fixture.process (buffer);
    fixture.bypass (buffer);

    for (int c = 2; c < 4; ++c)
        for (int i = 0; i < 128; ++i)
            ASSERT_EQ (buffer.getSample (c, i), 0.25f * (float) (c + 1));
}

TEST (ProcessorBlocks, MonoLayoutProcessesItsOneChannel)
{
    PreparedProcessor fixture (48000.0, 256, juce::AudioChannelSet::mono());
    EXPECT_EQ (fixture.processor.getTotalNumOutputChannels(), 1);

    juce::AudioBuffer<float> buffer (1, 256);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    fixture.bypass (buffer);
    // An impulse at sample 0 comes out at sample 6 on the single mono channel as well.
    EXPECT_EQ (buffer.getSample (0, 6), 1.0f);
}

TEST (ProcessorBlocks, ANonFiniteBurstLeavesTheNextBlockClean)
{
    PreparedProcessor fixture;
    fixture.processSignal (2, 512, [] (int, int t) { return 0.3f * (float) std::sin (0.05 * t); });

    fixture.processSignal (2, 64, [] (int c, int t) {
        const float bad[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity() };
        // Even samples cycle through NaN, +inf and -inf, offset per channel, and odd samples are
        // 0.3. At t=0, channel 0 gets NaN and channel 1 gets +inf.
        return t % 2 == 0 ? bad[(t / 2 + c) % 3] : 0.3f;
    });

    // The peaks are zeroed so the finiteness checks see only what the clean block stores.
    fixture.processor.lowPeak = 0.0f;
    fixture.processor.midPeak = 0.0f;
    fixture.processor.highPeak = 0.0f;

    juce::AudioBuffer<float> buffer (2, 512);

    for (int i = 0; i < 512; ++i)
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, 0.3f * (float) std::sin (0.05 * i));

    fixture.process (buffer);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));

    EXPECT_TRUE (std::isfinite (fixture.processor.lowPeak.load()));
    EXPECT_TRUE (std::isfinite (fixture.processor.midPeak.load()));
    EXPECT_TRUE (std::isfinite (fixture.processor.highPeak.load()));
    EXPECT_TRUE (std::isfinite (fixture.processor.grMaxDb.load()));
}

TEST (ProcessorBlocks, NonFinitePrepareRateFallsBack)
{
    VeskProcessor processor;
    // With a NaN rate, the output must still come out finite after a processed block.
    processor.prepareToPlay (std::numeric_limits<double>::quiet_NaN(), 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    for (int i = 0; i < 512; ++i)
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, 0.3f * (float) std::sin (0.05 * i));

    processor.processBlock (buffer, midi);

    for (int i = 0; i < 512; ++i)
        ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)));
}

//==============================================================================
TEST (ProcessorRealTime, BlockCallsAllocateNothing)
{
    PreparedProcessor fixture;
    juce::AudioBuffer<float> buffer (2, 512);

    for (int i = 0; i < 512; ++i)
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, 0.5f * (float) std::sin (0.03 * i));

    // Warm the framework's own lazily built state before counting.
    fixture.process (buffer);

    std::size_t allocations = 0;

    for (int block = 0; block < 20; ++block)
    {
        // The host changes the parameter outside the block call; the glide it
        // starts re-derives the circuit on every sample of the next blocks.
        if (block == 5)
            fixture.setKnob (90.0f);

        // The counter covers only the block call. The knob change made just before it is outside,
        // but the glide that change starts runs inside the counted calls. Blocks 3, 7, 11, 15 and
        // 19 take the bypassed path.
        ScopedAllocationCounter counter;

        if (block % 4 == 3)
            fixture.bypass (buffer);
        else
            fixture.process (buffer);

        allocations += counter.count();
    }

    EXPECT_EQ (allocations, 0u);
}

//==============================================================================
namespace
{
/** The first blocks of a drum loop through a prepared processor, after
        `before` has done what a host does between prepare and playback. */
std::vector<float> firstBlocks (const std::function<void (PreparedProcessor&)>& before)
{
    PreparedProcessor fixture (48000.0, 512);
    before (fixture);

    const auto in = vesk::testing::drumLoop (48000.0, 0.1, -10.0);
    std::vector<float> out;

    for (size_t start = 0; start < in.size(); start += 512)
    {
        // The last block is shorter when the loop's length is not a multiple of 512.
        const auto n = (int) std::min<size_t> (512, in.size() - start);
        juce::AudioBuffer<float> buffer (2, n);

        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, in.data() + start, n);

        fixture.process (buffer);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
    }

    return out;
}

// The state is built in the same shape the processor saves: a STATE root with a PARAM whose id is
// "vesk", wrapped by copyXmlToBinary so loadState can read it.
juce::MemoryBlock knobState (float knob)
{
    juce::MemoryBlock block;
    juce::XmlElement state ("STATE");
    auto* parameter = state.createNewChildElement ("PARAM");
    parameter->setAttribute ("id", "vesk");
    parameter->setAttribute ("value", knob);
    juce::AudioProcessor::copyXmlToBinary (state, block);
    return block;
}

void bypassABlock (PreparedProcessor& fixture)
{
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    fixture.bypass (buffer);
}
}

TEST (ProcessorKnob, AKnobArrivingBeforeTheFirstProcessedBlockTakesEffectAtOnce)
{
    // clang-format off
    const auto silentBlock = [] (PreparedProcessor& f) { f.processSignal (2, 64, [] (int, int) { return 0.0f; }); };
    const auto emptyBlock = [] (PreparedProcessor& f) { f.processSignal (2, 0, [] (int, int) { return 0.0f; }); };
    // clang-format on

    // Each case against a processor that was at 80 when it was prepared, as
    // on a fresh start, and then did what the case does besides the knob.
    struct Case
    {
        const char* name;
        // referenceBefore replays the case's other steps on the reference. The knob's timing is
        // then the only difference between the two runs.
        std::function<void (PreparedProcessor&)> before, referenceBefore;
        // jumps true means the output must equal that of a processor that was already at 80 when
        // prepared. False is for a change after a processed block, which glides and so must
        // differ.
        bool jumps;
    };

    const Case cases[] {
        { "restored after prepare", [] (PreparedProcessor& f) { f.loadState (knobState (80.0f)); }, {}, true },
        { "set by the host after prepare", [] (PreparedProcessor& f) { f.setKnob (80.0f); }, {}, true },
        { "restored after an empty block", [&] (PreparedProcessor& f) { emptyBlock (f); f.loadState (knobState (80.0f)); },
          emptyBlock, true },
        { "restored while bypassed after prepare",
          [] (PreparedProcessor& f) { bypassABlock (f); f.loadState (knobState (80.0f)); bypassABlock (f); },
          [] (PreparedProcessor& f) { bypassABlock (f); bypassABlock (f); }, true },
        { "changed after a processed block", [&] (PreparedProcessor& f) { silentBlock (f); f.setKnob (80.0f); },
          silentBlock, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto out = firstBlocks (c.before);
        const auto reference = firstBlocks ([&] (PreparedProcessor& f) {
            f.setKnob (80.0f);
            // The knob is set and then the processor is prepared again, so 80 is in force at
            // prepare time, as on a fresh start.
            f.processor.prepareToPlay (48000.0, 512);

            if (c.referenceBefore)
                c.referenceBefore (f);
        });

        if (c.jumps)
            EXPECT_EQ (out, reference);
        else
            EXPECT_NE (out, reference);
    }
}
