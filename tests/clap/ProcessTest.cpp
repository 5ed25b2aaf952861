// Lifecycle, ports and audio through the bundle, and what a careless host may
// throw at process().

#include "ClapTestHost.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vesk::clap::test;

namespace
{
// Every block-by-block test cuts audio into pieces of this many frames. ClapAutomation's offsets
// run from 0 up to 256, where 256 marks the block's end rather than a sample inside it.
constexpr uint32_t blockSize = 256;

/** Two stereo channels of the same test signal, cut into blocks. */
struct Audio
{
    // The channels use seeds seed and seed + 1, so left and right differ. Tests that build two
    // Audio with the same arguments treat them as the same input and compare outputs exactly.
    explicit Audio (size_t numSamples, uint32_t seed = 1)
        : left (testSignal (numSamples, seed))
        , right (testSignal (numSamples, seed + 1))
    {}

    std::vector<float> left, right;
};

/** Runs blocks [start, start + n) of `audio` through `vesk` in place. */
void run (Instance& vesk, Audio& audio, size_t start, size_t n, const InputEvents& events = {})
{
    // Instance::process works on whole vectors in place, so the range is copied out and the
    // processed samples are copied back over it. After a series of run calls, `audio` holds the
    // processed stream. The caller must keep start + n within the buffers, because nothing here
    // checks it.
    std::vector<float> l (audio.left.begin() + (long) start, audio.left.begin() + (long) (start + n));
    std::vector<float> r (audio.right.begin() + (long) start, audio.right.begin() + (long) (start + n));
    // An ASSERT in a void helper returns only from run. A failing block skips the copy-back and
    // marks the test failed, but the caller's loop goes on.
    ASSERT_EQ (vesk.process (l, r, events), CLAP_PROCESS_CONTINUE);
    std::copy (l.begin(), l.end(), audio.left.begin() + (long) start);
    std::copy (r.begin(), r.end(), audio.right.begin() + (long) start);
}

// Returns the index of the first sample where a and b differ, or a.size() when none do. b is read
// in step with a, so it must be at least as long.
size_t firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    return (size_t) (std::mismatch (a.begin(), a.end(), b.begin()).first - a.begin());
}
}

//==============================================================================
TEST (ClapLifecycle, RefusesCallsOutOfOrder)
{
    TestHost host;
    Instance vesk (host);
    const auto& p = vesk.plugin();

    std::vector<float> l (64, 0.1f), r (64, 0.1f);
    // Before activation, process must report an error and start_processing must refuse. The
    // deactivate, stop_processing and reset calls that follow carry no expectation: they only have
    // to return.
    EXPECT_EQ (vesk.process (l, r), CLAP_PROCESS_ERROR) << "process before activate";
    EXPECT_FALSE (p.start_processing (&p)) << "start before activate";
    p.deactivate (&p);
    p.stop_processing (&p);
    p.reset (&p);

    // Activation is refused for a zero or NaN sample rate and for a maximum frame count of zero,
    // each with a minimum of one frame.
    EXPECT_FALSE (p.activate (&p, 0.0, 1, 512));
    EXPECT_FALSE (p.activate (&p, std::numeric_limits<double>::quiet_NaN(), 1, 512));
    EXPECT_FALSE (p.activate (&p, 48000.0, 1, 0));

    // After a good activation, a second activate is refused while the first is in force.
    // Processing then continues, and a null process pointer is answered with an error.
    ASSERT_TRUE (vesk.activate());
    EXPECT_FALSE (p.activate (&p, 48000.0, 1, 512)) << "activate while active";
    EXPECT_EQ (vesk.process (l, r), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ (p.process (&p, nullptr), CLAP_PROCESS_ERROR);
}

TEST (ClapLifecycle, CanBeDestroyedWhileActiveAndProcessing)
{
    TestHost host;
    const auto& factory = pluginFactory();
    // The plugin comes straight from the factory rather than through Instance, so destroy is its
    // only teardown. It runs while active and processing, with no stop_processing or deactivate
    // before it.
    const auto* p = factory.create_plugin (&factory, host.host(), VESK_CLAP_ID);
    ASSERT_NE (p, nullptr);
    ASSERT_TRUE (p->init (p));
    ASSERT_TRUE (p->activate (p, 44100.0, 32, 1024));
    ASSERT_TRUE (p->start_processing (p));
    p->destroy (p);

    // The host records the timers and file descriptors registered with it. Both lists being empty
    // after destroy shows that nothing registered outlives the plugin.
    EXPECT_TRUE (host.timers.empty());
    EXPECT_TRUE (host.fds.empty());
}

TEST (ClapLifecycle, CanBeReactivatedAtAnotherRate)
{
    TestHost host;
    Instance vesk (host);
    const auto& p = vesk.plugin();
    // The first activation at 44100 with at most 128 frames is undone by deactivate. The second,
    // at 96000, must then take a 2048-frame block, and finite output is the only check on the
    // audio.
    ASSERT_TRUE (p.activate (&p, 44100.0, 1, 128));
    p.deactivate (&p);
    ASSERT_TRUE (vesk.activate (96000.0, 2048));

    Audio audio (4096);
    run (vesk, audio, 0, 2048);

    for (auto x : audio.left)
        ASSERT_TRUE (std::isfinite (x));
}

TEST (ClapLifecycle, ReadsTrackInfoWhenOfferedAndWhenItChanges)
{
    TestHost host;
    host.trackName = "Room L";
    Instance vesk (host);
    // One read after construction alone means track info is fetched during setup. Calling the
    // extension's changed callback must cause exactly one more read.
    EXPECT_EQ (host.trackInfoReads, 1);

    const auto& p = vesk.plugin();
    vesk.extension<clap_plugin_track_info_t> (CLAP_EXT_TRACK_INFO).changed (&p);
    EXPECT_EQ (host.trackInfoReads, 2);
}

//==============================================================================
TEST (ClapPorts, OneStereoPairInPlace)
{
    TestHost host;
    Instance vesk (host);
    const auto& ports = vesk.extension<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS);
    const auto& p = vesk.plugin();

    // The boolean selects inputs (true) or outputs (false); each side has exactly one port.
    ASSERT_EQ (ports.count (&p, true), 1u);
    ASSERT_EQ (ports.count (&p, false), 1u);

    clap_audio_port_info_t in {}, out {};
    ASSERT_TRUE (ports.get (&p, 0, true, &in));
    ASSERT_TRUE (ports.get (&p, 0, false, &out));
    // An index past the single port and a null info pointer are both refused rather than written
    // through.
    EXPECT_FALSE (ports.get (&p, 1, true, &in));
    EXPECT_FALSE (ports.get (&p, 0, true, nullptr));

    for (const auto* info : { &in, &out })
    {
        EXPECT_EQ (info->channel_count, 2u);
        EXPECT_STREQ (info->port_type, CLAP_PORT_STEREO);
        EXPECT_NE (info->flags & CLAP_AUDIO_PORT_IS_MAIN, 0u);
        EXPECT_EQ (info->flags & CLAP_AUDIO_PORT_SUPPORTS_64BITS, 0u);
    }

    EXPECT_STREQ (in.name, "Input");
    EXPECT_STREQ (out.name, "Output");
    // Each port names the other's id as its in-place pair, which allows the host to pass one set
    // of buffers for both input and output.
    EXPECT_EQ (in.in_place_pair, out.id);
    EXPECT_EQ (out.in_place_pair, in.id);
}

TEST (ClapPorts, LatencyTailRenderAndNoNotes)
{
    TestHost host;
    Instance vesk (host);
    const auto& p = vesk.plugin();
    ASSERT_TRUE (vesk.activate());

    // The reported latency is 6 samples and the tail is empty.
    EXPECT_EQ (vesk.extension<clap_plugin_latency_t> (CLAP_EXT_LATENCY).get (&p), 6u);
    EXPECT_EQ (vesk.extension<clap_plugin_tail_t> (CLAP_EXT_TAIL).get (&p), 0u);

    const auto& render = vesk.extension<clap_plugin_render_t> (CLAP_EXT_RENDER);
    EXPECT_FALSE (render.has_hard_realtime_requirement (&p));
    // Both defined render modes are accepted, and the undefined value 7 is refused.
    EXPECT_TRUE (render.set (&p, CLAP_RENDER_OFFLINE));
    EXPECT_TRUE (render.set (&p, CLAP_RENDER_REALTIME));
    EXPECT_FALSE (render.set (&p, 7));

    const auto& notePorts = vesk.extension<clap_plugin_note_ports_t> (CLAP_EXT_NOTE_PORTS);
    EXPECT_EQ (notePorts.count (&p, true), 0u);
    EXPECT_EQ (notePorts.count (&p, false), 0u);
    EXPECT_EQ (vesk.extension<clap_plugin_note_name_t> (CLAP_EXT_NOTE_NAME).count (&p), 0u);

    // An unknown extension id and a null id both yield null rather than a lookup failure.
    EXPECT_EQ (p.get_extension (&p, "clap.no-such-thing"), nullptr);
    EXPECT_EQ (p.get_extension (&p, nullptr), nullptr);
}

//==============================================================================
TEST (ClapAudio, InPlaceAndCopiedBuffersSoundTheSame)
{
    TestHost host;
    // Both instances get identical blocks. The call on `copied` passes extra arguments that, going
    // by the test's name, give it separate input and output buffers. Bit-equal results show that
    // the output does not depend on whether the buffers alias.
    Instance inPlace (host), copied (host);
    ASSERT_TRUE (inPlace.activate());
    ASSERT_TRUE (copied.activate());

    const Audio input (48000);

    // The loop stops at the last whole block: 48000 / 256 is 187.5, so 187 blocks cover 47872
    // samples and the remaining 128 are never processed.
    for (size_t start = 0; start + blockSize <= input.left.size(); start += blockSize)
    {
        std::vector<float> l1 (input.left.begin() + (long) start, input.left.begin() + (long) (start + blockSize));
        std::vector<float> r1 (input.right.begin() + (long) start, input.right.begin() + (long) (start + blockSize));
        auto l2 = l1, r2 = r1;

        ASSERT_EQ (inPlace.process (l1, r1), CLAP_PROCESS_CONTINUE);
        ASSERT_EQ (copied.process (l2, r2, {}, nullptr, false), CLAP_PROCESS_CONTINUE);
        ASSERT_EQ (l1, l2) << "block at " << start;
        ASSERT_EQ (r1, r2) << "block at " << start;
    }
}

TEST (ClapAudio, BlocksLongerThanAnnouncedAreProcessedInPieces)
{
    TestHost host;
    Instance small (host), large (host);
    // Both instances announce at most 64 frames, yet `large` is fed 512-frame blocks: 8 calls
    // against `small`'s 64. Equal output means an oversized block is handled as consecutive pieces
    // with no audible seam.
    ASSERT_TRUE (small.activate (48000.0, 64));
    ASSERT_TRUE (large.activate (48000.0, 64));

    Audio a (4096), b (4096);

    for (size_t start = 0; start < 4096; start += 64)
        run (small, a, start, 64);

    for (size_t start = 0; start < 4096; start += 512)
        run (large, b, start, 512);

    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
}

//==============================================================================
// An automation point at sample t must reach the processor exactly there: the
// block is split at t, so it sounds the same as a host that ended one block
// at t and started the next with the new value.
class ClapAutomation : public ::testing::TestWithParam<uint32_t>
{
protected:
    // Warm-up audio runs through all three instances before the block under test, so they share a
    // settled history.
    static constexpr size_t warmUp = 48000;
    // Four blocks, 1024 samples, follow the automated block, giving the new value room to be
    // heard.
    static constexpr size_t after = 4 * blockSize;
    static constexpr double newKnob = 80.0;
};

TEST_P (ClapAutomation, ValueTakesEffectAtItsSampleOffset)
{
    // One of 0, 1, 100, 255 or 256 frames into the block that starts at warmUp.
    const auto offset = GetParam();
    TestHost host;
    Instance automated (host), split (host), untouched (host);

    // 48000 + 256 + 1024 gives 49280 samples per channel.
    const auto total = warmUp + blockSize + after;
    Audio a (total), b (total), c (total);

    for (auto* vesk : { &automated, &split, &untouched })
        ASSERT_TRUE (vesk->activate());

    for (size_t start = 0; start < warmUp; start += blockSize)
    {
        run (automated, a, start, blockSize);
        run (split, b, start, blockSize);
        run (untouched, c, start, blockSize);
    }

    // `automated` gets the whole block in one call with the event at its offset, and the knob must
    // read the new value immediately afterwards.
    InputEvents atOffset;
    atOffset.paramValue (offset, automated.knobId(), newKnob);
    run (automated, a, warmUp, blockSize, atOffset);
    EXPECT_NEAR (automated.knob(), newKnob, 1.0e-4);

    InputEvents atStart;
    // `split` gets the same block as two calls: first [warmUp, warmUp + offset) with no events,
    // then the rest with the value at frame 0. With offset 100, that is 100 frames, then 156
    // frames starting at 80.
    atStart.paramValue (0, split.knobId(), newKnob);

    // Offset 0 leaves no first part. Offset 256 leaves no second part, and its event moves to the
    // next block's start in the loop below.
    if (offset > 0)
        run (split, b, warmUp, offset);

    if (offset < blockSize)
        run (split, b, warmUp + offset, blockSize - offset, atStart);

    // `untouched` never receives the value and serves as the reference for when the change is
    // first heard.
    run (untouched, c, warmUp, blockSize);

    for (size_t start = warmUp + blockSize; start < total; start += blockSize)
    {
        // An offset at the very end of the block is the next block's start.
        if (offset == blockSize && start == warmUp + blockSize)
            run (split, b, start, blockSize, atStart);
        else
            run (split, b, start, blockSize);

        run (automated, a, start, blockSize);
        run (untouched, c, start, blockSize);
    }

    // Splitting a block at the event's offset must give bit-identical output to delivering the
    // event inside the block.
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);

    // With offset 100, no sample before 48100 may differ from the reference, and some sample
    // before 49280 must differ, otherwise the value never reached the audio.
    const auto firstChange = firstDifference (a.left, c.left);
    EXPECT_GE (firstChange, warmUp + offset) << "the new value was heard before its offset";
    EXPECT_LT (firstChange, total) << "the new value was never heard";
}

// The offsets cover the block's first frame, the next one, a middle frame, its last frame and the
// boundary equal to blockSize.
INSTANTIATE_TEST_SUITE_P (Offsets, ClapAutomation, ::testing::Values (0u, 1u, 100u, 255u, 256u));

//==============================================================================
// What a careless host may pass: each case must be survived, must leave the
// audio finite and must still apply the one good value event in the list.
struct BadProcessCase
{
    const char* name;
    // Mutates an otherwise well-formed process call and event list before the one good event is
    // appended.
    void (*spoil) (clap_process_t&, InputEvents&, clap_id knob);

    // Lets gtest print a case by its name in parameter listings and failure messages.
    friend void PrintTo (const BadProcessCase& c, std::ostream* os) { *os << c.name; }
};

class ClapBadProcess : public ::testing::TestWithParam<BadProcessCase>
{};

TEST_P (ClapBadProcess, IsSurvivedAndTheGoodEventStillApplies)
{
    TestHost host;
    Instance vesk (host);
    ASSERT_TRUE (vesk.activate());
    const auto& p = vesk.plugin();

    // Both buffers point at the same channel array, so processing is in place over constant input.
    std::vector<float> l (blockSize, 0.25f), r (blockSize, -0.25f);
    float* channels[] { l.data(), r.data() };
    // The fields are, in order: 32-bit channel data, no 64-bit data, two channels, zero latency
    // and a zero constant mask.
    clap_audio_buffer_t in { channels, nullptr, 2, 0, 0 };
    clap_audio_buffer_t out { channels, nullptr, 2, 0, 0 };

    InputEvents events;
    clap_process_t process {};
    process.frames_count = blockSize;
    process.audio_inputs = &in;
    process.audio_outputs = &out;
    process.audio_inputs_count = 1;
    process.audio_outputs_count = 1;
    // The list is handed over before spoil and the good event add to `events`. The test therefore
    // expects the plugin to see events added after this point, which the final knob value checks.
    process.in_events = events.list();

    GetParam().spoil (process, events, vesk.knobId());
    // The good event is at frame 10 with value 64, and it always comes last in the list.
    events.paramValue (10, vesk.knobId(), 64.0);

    // Any status except an error passes, so the plugin may return CONTINUE or another status for a
    // broken call.
    EXPECT_NE (p.process (&p, &process), CLAP_PROCESS_ERROR);
    // The knob must end at 64 in every case, including those that put their own knob values
    // earlier in the list.
    EXPECT_NEAR (vesk.knob(), 64.0, 1.0e-4);

    for (size_t i = 0; i < blockSize; ++i)
        ASSERT_TRUE (std::isfinite (l[i]) && std::isfinite (r[i])) << i;
}

INSTANTIATE_TEST_SUITE_P (
    Cases, ClapBadProcess,
    ::testing::Values (
        BadProcessCase { "NoAudioPorts", [] (clap_process_t& p, InputEvents&, clap_id) {
                            // No ports at all, with null pointers behind the zero counts.
                            p.audio_inputs_count = p.audio_outputs_count = 0;
                            p.audio_inputs = nullptr;
                            p.audio_outputs = nullptr;
                        } },
        BadProcessCase { "ZeroChannels", [] (clap_process_t& p, InputEvents&, clap_id) {
                            // Input and output are separate structs sharing one channel array. The
                            // input is reached through a const pointer in clap_process_t, hence
                            // the const_cast.
                            const_cast<clap_audio_buffer_t*> (p.audio_inputs)->channel_count = 0;
                            p.audio_outputs->channel_count = 0;
                        } },
        BadProcessCase { "NullChannelArrays", [] (clap_process_t& p, InputEvents&, clap_id) {
                            // The channel counts still say two while the arrays are null.
                            const_cast<clap_audio_buffer_t*> (p.audio_inputs)->data32 = nullptr;
                            p.audio_outputs->data32 = nullptr;
                        } },
        BadProcessCase { "OneOutputChannel", [] (clap_process_t& p, InputEvents&, clap_id) {
                            // Output claims one channel while input keeps two.
                            p.audio_outputs->channel_count = 1;
                        } },
        BadProcessCase { "NoFrames", [] (clap_process_t& p, InputEvents&, clap_id) { p.frames_count = 0; } }, BadProcessCase { "NullOutputEvents", [] (clap_process_t& p, InputEvents&, clap_id) { p.out_events = nullptr; } }, BadProcessCase { "UnknownEvents", [] (clap_process_t&, InputEvents& e, clap_id knob) {
                                                                                                                                                                                                                                                    // These headers are correctly sized but carry a MIDI
                                                                                                                                                                                                                                                    // event, an undefined core type 999, and a
                                                                                                                                                                                                                                                    // param-value type in foreign space 77. None of them
                                                                                                                                                                                                                                                    // may be read as the knob.
                                                                                                                                                                                                                                                    e.raw ({ sizeof (clap_event_header_t), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0 });
                                                                                                                                                                                                                                                    e.raw ({ sizeof (clap_event_header_t), 1, CLAP_CORE_EVENT_SPACE_ID, 999, 0 });
                                                                                                                                                                                                                                                    e.raw ({ sizeof (clap_event_header_t), 2, 77, CLAP_EVENT_PARAM_VALUE, 0 });
                                                                                                                                                                                                                                                    e.raw ({ 8, 3, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 }); // shorter than its type
                                                                                                                                                                                                                                                    // A gesture brackets a value for an id that does not
                                                                                                                                                                                                                                                    // exist and a NaN for the knob. The finiteness check
                                                                                                                                                                                                                                                    // covers the frames between the NaN at 6 and the
                                                                                                                                                                                                                                                    // good value at 10.
                                                                                                                                                                                                                                                    e.gesture (4, knob, true);
                                                                                                                                                                                                                                                    e.paramValue (5, knob + 1, 1.0); // no such parameter
                                                                                                                                                                                                                                                    e.paramValue (6, knob, std::numeric_limits<double>::quiet_NaN());
                                                                                                                                                                                                                                                    e.gesture (7, knob, false);
                                                                                                                                                                                                                                                } },
        BadProcessCase { "OutOfOrderAndLateTimes", [] (clap_process_t&, InputEvents& e, clap_id knob) {
                            // Unsorted times, the last one far past the 256-frame block. The knob
                            // ends at 64 rather than 20, so the event last in list order wins
                            // whatever its time stamp.
                            e.paramValue (200, knob, 10.0);
                            e.paramValue (20, knob, 90.0);
                            e.paramValue (100000, knob, 20.0);
                        } },
        BadProcessCase { "ValuesOutOfRange", [] (clap_process_t&, InputEvents& e, clap_id knob) {
                            // Extreme values at frames 0 and 1 must be survived, and the
                            // finiteness check covers the frames before the good value replaces
                            // them at 10.
                            e.paramValue (0, knob, -1.0e9);
                            e.paramValue (1, knob, 1.0e9);
                        } }),
    ByCaseName {});

TEST (ClapBadProcess, NullEventListIsNoEvents)
{
    TestHost host;
    Instance vesk (host);
    ASSERT_TRUE (vesk.activate());
    const auto& p = vesk.plugin();

    std::vector<float> l (blockSize, 0.1f);
    float* channels[] { l.data() };
    // One mono buffer serves as both input and output, and in_events stays null because the
    // process struct was zero-initialized.
    clap_audio_buffer_t buffer { channels, nullptr, 1, 0, 0 };
    clap_process_t process {};
    process.frames_count = blockSize;
    process.audio_inputs = &buffer;
    process.audio_outputs = &buffer;
    process.audio_inputs_count = process.audio_outputs_count = 1;

    EXPECT_EQ (p.process (&p, &process), CLAP_PROCESS_CONTINUE);
    // With no events delivered, the knob keeps 35, the value this test expects from a freshly
    // activated instance.
    EXPECT_NEAR (vesk.knob(), 35.0, 1.0e-4);
}
