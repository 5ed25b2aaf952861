#pragma once

// What the CLAP test host does with Vesk.clap in one go, the same code on
// both sides: the Linux suite calls it in process on the Linux bundle, and the
// Windows host program calls it on Vesk.clap under wine, so that the two can
// be compared line for line and sample for sample.

#include <cstdint>
#include <string>
#include <vector>

namespace vesk::clap::test
{
/** What a host reads before it plays: the descriptor, the audio ports, the
    latency once active and each parameter; one line per fact. */
std::string describePlugin();

struct Stereo
{
    std::vector<float> left, right;
};

/** The input through a fresh instance at 48 kHz, in blocks of 512, with the
    knob set at the first sample. */
Stereo render (const Stereo& input, double knob);

/** The state block a fresh instance saves with its knob at the value. */
std::vector<uint8_t> stateAt (double knob);

/** A block loaded into a fresh instance: whether it took, the knob then,
    and the block that instance saves in turn. */
struct Reloaded
{
    bool loaded = false;
    double knob = -1.0;
    std::vector<uint8_t> saved;
};

Reloaded reload (const std::vector<uint8_t>& block);

/** Files between the two sides: state blocks as they are, audio as the left
    channel's 32-bit floats then the right's, in the byte order both share. */
std::vector<uint8_t> readFile (const std::string& path);
bool writeFile (const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> toBytes (const Stereo& audio);
Stereo fromBytes (const std::vector<uint8_t>& bytes);

} // namespace vesk::clap::test
