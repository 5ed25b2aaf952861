// Saving and loading through clap.state, over streams that behave like real
// hosts' and streams that do not.

#include "ClapTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

using namespace vesk::clap::test;

namespace
{
/** An output stream that takes at most `chunk` bytes per call and may
        fail after `failAfter` bytes. */
struct MemoryOut
{
    // Collects every byte accepted so far.
    std::vector<uint8_t> bytes;
    // Caps the bytes taken per call; SIZE_MAX imposes no cap.
    size_t chunk = SIZE_MAX;
    size_t failAfter = SIZE_MAX;
    // The stream's ctx points at this object, so a copy of a MemoryOut would still write into the
    // original.
    clap_ostream_t stream { this, write };

    // Reports a short write by returning fewer bytes than asked: chunk 3 with 10 bytes returns 3,
    // and the caller must call again. The failure check runs before taking any bytes, so with
    // failAfter and chunk both 4, the first call takes 4 and the second returns -1.
    static int64_t write (const clap_ostream_t* s, const void* data, uint64_t size)
    {
        auto& self = *static_cast<MemoryOut*> (s->ctx);

        if (self.bytes.size() >= self.failAfter)
            return -1;

        const auto n = (size_t) std::min<uint64_t> (size, self.chunk);
        const auto* p = static_cast<const uint8_t*> (data);
        self.bytes.insert (self.bytes.end(), p, p + n);
        return (int64_t) n;
    }
};

/** An input stream over given bytes that hands out at most `chunk` per call. */
struct MemoryIn
{
    explicit MemoryIn (std::vector<uint8_t> b, size_t c = SIZE_MAX)
        : bytes (std::move (b))
        , chunk (c)
    {}

    std::vector<uint8_t> bytes;
    size_t chunk;
    size_t position = 0;
    bool failing = false;
    clap_istream_t stream { this, read };

    // Returns 0 once position reaches the end, since the three-way minimum is then 0, and returns
    // -1 when `failing` is set.
    static int64_t read (const clap_istream_t* s, void* data, uint64_t size)
    {
        auto& self = *static_cast<MemoryIn*> (s->ctx);

        if (self.failing)
            return -1;

        const auto n = (size_t) std::min<uint64_t> ({ size, self.chunk, self.bytes.size() - self.position });
        std::copy_n (self.bytes.begin() + (long) self.position, n, static_cast<uint8_t*> (data));
        self.position += n;
        return (int64_t) n;
    }
};

struct StateFixture : ::testing::Test
{
    TestHost host;
    // Both instances share one host, so host.rescans records rescans from either.
    Instance source { host }, target { host };

    static const clap_plugin_state_t& state (const Instance& vesk)
    {
        return vesk.extension<clap_plugin_state_t> (CLAP_EXT_STATE);
    }

    // Sets the knob through the params flush, the path used outside processing, with one value at
    // time 0; any output events are discarded.
    static void setKnob (Instance& vesk, double value)
    {
        InputEvents in;
        in.paramValue (0, vesk.knobId(), value);
        OutputEvents out;
        vesk.extension<clap_plugin_params_t> (CLAP_EXT_PARAMS).flush (&vesk.plugin(), in.list(), out.list());
    }

    // A failed save is reported through EXPECT, but the bytes written so far are still returned.
    static std::vector<uint8_t> save (const Instance& vesk, size_t chunk = SIZE_MAX)
    {
        MemoryOut out;
        out.chunk = chunk;
        EXPECT_TRUE (state (vesk).save (&vesk.plugin(), &out.stream));
        return out.bytes;
    }

    static bool load (const Instance& vesk, std::vector<uint8_t> bytes, size_t chunk = SIZE_MAX)
    {
        MemoryIn in (std::move (bytes), chunk);
        return state (vesk).load (&vesk.plugin(), &in.stream);
    }
};

// Reads four bytes starting at `at`, lowest first. The caller must ensure at + 4 does not exceed
// bytes.size().
uint32_t readLittleEndian (const std::vector<uint8_t>& bytes, size_t at)
{
    return (uint32_t) bytes[at] | (uint32_t) bytes[at + 1] << 8 | (uint32_t) bytes[at + 2] << 16
           | (uint32_t) bytes[at + 3] << 24;
}

void appendLittleEndian (std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back ((uint8_t) (value >> (8 * i)));
}

/** A block as earlier builds wrapped it: "Vsk1", the size, the block. */
std::vector<uint8_t> withEarlierTag (const std::vector<uint8_t>& block, uint32_t claimedSize)
{
    // claimedSize is written separately from the block, so tests can make the size disagree with
    // the bytes that actually follow.
    std::vector<uint8_t> stream { 'V', 's', 'k', '1' };
    appendLittleEndian (stream, claimedSize);
    stream.insert (stream.end(), block.begin(), block.end());
    return stream;
}

/** A whole block in the framework's container, its text padded with
        spaces after the XML to `totalBytes`. */
std::vector<uint8_t> paddedBlock (const std::vector<uint8_t>& block, size_t totalBytes)
{
    // The block's text sits between its 8-byte header and a final zero. It is padded with spaces
    // so that 9 + text length equals totalBytes: for 65536, the text becomes 65527 bytes.
    // totalBytes must be at least the block's own size.
    std::string text (block.begin() + 8, block.end() - 1); // without the closing zero
    text.append (totalBytes - 9 - text.size(), ' ');

    // Keeps the original first four bytes and rewrites the length to match the padded text.
    std::vector<uint8_t> padded (block.begin(), block.begin() + 4);
    appendLittleEndian (padded, (uint32_t) text.size());
    padded.insert (padded.end(), text.begin(), text.end());
    padded.push_back (0);
    return padded;
}

// The size limit under test: a block padded to exactly this loads, and one byte more is refused.
constexpr size_t largestState = 64 * 1024;
}

TEST_F (StateFixture, RoundTripsIntoASecondInstance)
{
    setKnob (source, 72.5);
    const auto saved = save (source);
    ASSERT_FALSE (saved.empty());

    ASSERT_TRUE (load (target, saved));
    EXPECT_NEAR (target.knob(), 72.5, 1.0e-4);
    // Saving the loaded target must reproduce the bytes exactly. The last rescan the host saw must
    // include the values flag.
    EXPECT_EQ (save (target), saved);
    EXPECT_FALSE (host.rescans.empty());
    EXPECT_NE (host.rescans.back() & CLAP_PARAM_RESCAN_VALUES, 0u);
}

TEST_F (StateFixture, RoundTripsWhileActiveAfterAudio)
{
    ASSERT_TRUE (source.activate());
    ASSERT_TRUE (target.activate());
    setKnob (source, 12.3);

    auto l = testSignal (48000, 3), r = testSignal (48000, 4);
    ASSERT_EQ (source.process (l, r), CLAP_PROCESS_CONTINUE);

    ASSERT_TRUE (load (target, save (source)));
    EXPECT_NEAR (target.knob(), 12.3, 1.0e-4);
}

TEST_F (StateFixture, ShortReadsAndWritesAreCompleted)
{
    setKnob (source, 61.0);
    const auto whole = save (source);

    // At every chunk size, save must keep writing until the whole state is out, and load must keep
    // reading until it is all in.
    for (const size_t chunk : { 1, 3, 7, 64 })
    {
        EXPECT_EQ (save (source, chunk), whole) << chunk;

        setKnob (target, 0.0);
        ASSERT_TRUE (load (target, whole, chunk)) << chunk;
        EXPECT_NEAR (target.knob(), 61.0, 1.0e-4) << chunk;
    }
}

TEST_F (StateFixture, AStreamThatEndsEarlyIsRefusedAndChangesNothing)
{
    setKnob (source, 90.0);
    const auto whole = save (source);
    setKnob (target, 20.0);

    // The cuts fall at nothing, inside the first four bytes, at the end of the header, half-way,
    // and one short of the end. After each refusal the knob keeps 20.
    for (const size_t length : { (size_t) 0, (size_t) 3, (size_t) 8, whole.size() / 2, whole.size() - 1 })
    {
        EXPECT_FALSE (load (target, { whole.begin(), whole.begin() + (long) length })) << length;
        EXPECT_NEAR (target.knob(), 20.0, 1.0e-4) << length;
    }
}

TEST_F (StateFixture, GarbageIsRefusedOrIgnoredWithoutHarm)
{
    setKnob (target, 20.0);
    std::mt19937 rng (7);
    std::vector<uint8_t> noise (4096);
    std::generate (noise.begin(), noise.end(), [&] { return (uint8_t) rng(); });
    EXPECT_FALSE (load (target, noise));

    // A proper header in front of junk reaches the processor, which keeps
    // its state when the block makes no sense.
    auto junk = save (source);
    ASSERT_GT (junk.size(), 8u);
    std::fill (junk.begin() + 8, junk.end(), (uint8_t) 0xA5);
    load (target, junk);
    EXPECT_NEAR (target.knob(), 20.0, 1.0e-4);

    // A header that claims far more than any state could be.
    std::vector<uint8_t> huge (junk.begin(), junk.begin() + 8);
    // Byte 7 is the highest byte of the little-endian length, so the claimed text is at least
    // 0x7f000000 bytes, with nothing after the header.
    huge[7] = 0x7f;
    EXPECT_FALSE (load (target, huge));
}

TEST_F (StateFixture, StreamErrorsAreRefused)
{
    // A stream that takes the first piece and fails on the next.
    MemoryOut failingOut;
    // The first write of 4 bytes succeeds and the next fails, so save must report failure rather
    // than a partial state.
    failingOut.chunk = 4;
    failingOut.failAfter = 4;
    EXPECT_FALSE (state (source).save (&source.plugin(), &failingOut.stream));

    MemoryIn failingIn (save (source));
    failingIn.failing = true;
    EXPECT_FALSE (state (target).load (&target.plugin(), &failingIn.stream));

    EXPECT_FALSE (state (source).save (&source.plugin(), nullptr));
    EXPECT_FALSE (state (target).load (&target.plugin(), nullptr));
}

//==============================================================================
TEST_F (StateFixture, SavesTheProcessorsOwnBlockWithNothingInFront)
{
    setKnob (source, 66.0);
    const auto saved = save (source);
    ASSERT_GT (saved.size(), 9u);

    // The framework's container, as the other deliverables store it: its
    // magic number, the text's length, the text, a closing zero.
    EXPECT_EQ (readLittleEndian (saved, 0), 0x21324356u);
    // The length field counts only the text: the total minus 8 header bytes and the closing zero.
    EXPECT_EQ (readLittleEndian (saved, 4), saved.size() - 9);
    EXPECT_EQ (saved.back(), 0);

    const std::string text (saved.begin() + 8, saved.end() - 1);
    // rfind starting at position 0 matches only a prefix, so the text must begin with the XML
    // declaration.
    EXPECT_EQ (text.rfind ("<?xml", 0), 0u) << text;
    EXPECT_NE (text.find ("\"vesk\""), std::string::npos) << text;
}

TEST_F (StateFixture, StreamsSavedWithTheEarlierTagStillLoad)
{
    setKnob (source, 83.5);
    const auto block = save (source);

    // chunk 1 splits the tag itself across reads; SIZE_MAX delivers it all at once.
    for (const size_t chunk : { (size_t) 1, (size_t) 5, SIZE_MAX })
    {
        setKnob (target, 10.0);
        ASSERT_TRUE (load (target, withEarlierTag (block, (uint32_t) block.size()), chunk)) << chunk;
        EXPECT_NEAR (target.knob(), 83.5, 1.0e-4) << chunk;
        EXPECT_EQ (save (target), block) << "saved again without the tag";
    }
}

TEST_F (StateFixture, StreamsThatAreNotOneWholeBlockRestoreNothing)
{
    setKnob (source, 80.0);
    const auto block = save (source);
    // A block of exactly 64 KiB still loads.
    ASSERT_TRUE (load (target, paddedBlock (block, largestState))) << "the largest block is accepted";
    EXPECT_NEAR (target.knob(), 80.0, 1.0e-4);

    auto withTrailer = block;
    withTrailer.insert (withTrailer.end(), { 'x', 'y', 'z' });

    const struct
    {
        const char* name;
        std::vector<uint8_t> stream;
    } cases[] {
        { "nothing", {} },
        { "the block without its last byte", { block.begin(), block.end() - 1 } },
        { "half the block", { block.begin(), block.begin() + (long) block.size() / 2 } },
        { "the block's header alone", { block.begin(), block.begin() + 8 } },
        { "the block with bytes after it", withTrailer },
        { "a block one byte over the largest", paddedBlock (block, largestState + 1) },
        { "a block far over the largest", paddedBlock (block, 16 * largestState) },
        { "the earlier tag claiming more than follows", withEarlierTag (block, (uint32_t) block.size() + 1) },
        { "the earlier tag claiming less than follows", withEarlierTag (block, (uint32_t) block.size() - 1) },
        { "the earlier tag around a cut block", withEarlierTag ({ block.begin(), block.end() - 1 }, (uint32_t) block.size() - 1) },
        { "the earlier tag around an oversized block",
          withEarlierTag (paddedBlock (block, largestState + 100), (uint32_t) largestState + 100) },
    };

    // Each stream is tried whole and in 7-byte reads. It must be refused both ways, with the knob
    // still at 20 afterwards.
    for (const auto& c : cases)
    {
        setKnob (target, 20.0);
        EXPECT_FALSE (load (target, c.stream)) << c.name;
        EXPECT_FALSE (load (target, c.stream, 7)) << c.name << ", in pieces";
        EXPECT_NEAR (target.knob(), 20.0, 1.0e-4) << c.name;
    }
}
