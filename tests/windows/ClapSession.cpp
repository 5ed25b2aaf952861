/*
 * Drives a fresh CLAP instance through the plug-in's extensions, with its own TestHost and
 * Instance in each call, so nothing carries from one call to the next. describePlugin turns the
 * descriptor, ports, parameters and latency into text. render feeds audio in blocks with a single
 * knob event at the start. stateAt and reload move state through stream callbacks backed by byte
 * vectors. The file helpers at the end keep raw bytes, and store audio as all the left floats
 * followed by all the right.
 */
#include "ClapSession.h"
#include "ClapTestHost.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace vesk::clap::test
{
namespace
{
    // Sets the knob outside processing: one event at time 0 goes to the params extension's flush,
    // and whatever the plug-in sends back is collected and dropped.
    void setKnob (Instance& vesk, double value)
    {
        InputEvents in;
        in.paramValue (0, vesk.knobId(), value);
        OutputEvents out;
        vesk.extension<clap_plugin_params_t> (CLAP_EXT_PARAMS).flush (&vesk.plugin(), in.list(), out.list());
    }

    std::vector<uint8_t> save (const Instance& vesk)
    {
        std::vector<uint8_t> bytes;
        // Appends whatever it is given and reports the full size as written, so the plug-in never
        // sees a short write; ctx points at the target vector.
        clap_ostream_t stream { &bytes, [] (const clap_ostream_t* s, const void* data, uint64_t size) -> int64_t {
                                   auto& written = *static_cast<std::vector<uint8_t>*> (s->ctx);
                                   const auto* p = static_cast<const uint8_t*> (data);
                                   written.insert (written.end(), p, p + size);
                                   return (int64_t) size;
                               } };

        // A failed save returns no bytes rather than a partial block.
        if (! vesk.extension<clap_plugin_state_t> (CLAP_EXT_STATE).save (&vesk.plugin(), &stream))
            bytes.clear();

        return bytes;
    }

    // Read cursor over a borrowed block; the vector must outlive every read made through it.
    struct BytesIn
    {
        const std::vector<uint8_t>& bytes;
        size_t position = 0;
    };

    void describePorts (std::ostream& out, const Instance& vesk, bool isInput)
    {
        const auto& ports = vesk.extension<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS);
        const auto count = ports.count (&vesk.plugin(), isInput);

        for (uint32_t i = 0; i < count; ++i)
        {
            clap_audio_port_info_t info {};
            ports.get (&vesk.plugin(), i, isInput, &info);
            // A null port_type prints as '-', and each port takes one line, so the two sides' text
            // compares line for line.
            out << (isInput ? "input " : "output ") << info.id << " '" << info.name << "' channels "
                << info.channel_count << " flags " << info.flags << " type "
                << (info.port_type != nullptr ? info.port_type : "-") << " pair " << info.in_place_pair << "\n";
        }
    }
}

std::string describePlugin()
{
    std::ostringstream out;
    // Seventeen significant digits let each double print exactly, which the sample-for-sample
    // comparison needs.
    out.precision (17);

    const auto& factory = pluginFactory();
    out << "plugins " << factory.get_plugin_count (&factory) << "\n";

    // Only descriptor 0 is described; the count line above shows whether the factory has others.
    const auto* d = factory.get_plugin_descriptor (&factory, 0);
    out << "id " << d->id << "\nname " << d->name << "\nvendor " << d->vendor << "\nurl " << d->url
        << "\nversion " << d->version << "\ndescription " << d->description << "\nfeatures";

    // features is a null-terminated array of strings.
    for (auto* feature = d->features; *feature != nullptr; ++feature)
        out << " " << *feature;

    TestHost host;
    Instance vesk (host);
    out << "\n";
    describePorts (out, vesk, true);
    describePorts (out, vesk, false);

    const auto& params = vesk.extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);

    for (uint32_t i = 0; i < params.count (&vesk.plugin()); ++i)
    {
        clap_param_info_t info {};
        params.get_info (&vesk.plugin(), i, &info);
        double value = 0.0;
        params.get_value (&vesk.plugin(), info.id, &value);
        char text[64] {};
        params.value_to_text (&vesk.plugin(), info.id, value, text, sizeof (text));
        out << "param " << info.id << " '" << info.name << "' module '" << info.module << "' flags " << info.flags
            << " range " << info.min_value << " " << info.max_value << " default " << info.default_value
            << " value " << value << " '" << text << "'\n";
    }

    // Latency is asked for only after activation, as a host reads it once the plug-in is active.
    vesk.activate();
    out << "latency " << vesk.extension<clap_plugin_latency_t> (CLAP_EXT_LATENCY).get (&vesk.plugin()) << "\n";
    return out.str();
}

Stereo render (const Stereo& input, double knob)
{
    constexpr size_t blockSize = 512;

    TestHost host;
    Instance vesk (host);
    vesk.activate (48000.0, blockSize);

    Stereo output;

    // The left channel sets the length, so the right must be at least as long. The last block may
    // be short: 1100 samples give blocks of 512, 512 and 76.
    for (size_t start = 0; start < input.left.size(); start += blockSize)
    {
        const auto end = std::min (input.left.size(), start + blockSize);
        std::vector<float> left (input.left.begin() + (long) start, input.left.begin() + (long) end);
        std::vector<float> right (input.right.begin() + (long) start, input.right.begin() + (long) end);

        InputEvents events;

        // The knob event sits only in the first block, at sample 0, so the whole input is
        // processed at that setting.
        if (start == 0)
            events.paramValue (0, vesk.knobId(), knob);

        vesk.process (left, right, events);
        output.left.insert (output.left.end(), left.begin(), left.end());
        output.right.insert (output.right.end(), right.begin(), right.end());
    }

    return output;
}

std::vector<uint8_t> stateAt (double knob)
{
    TestHost host;
    Instance vesk (host);
    setKnob (vesk, knob);
    return save (vesk);
}

Reloaded reload (const std::vector<uint8_t>& block)
{
    TestHost host;
    Instance vesk (host);

    BytesIn source { block };
    clap_istream_t stream { &source, [] (const clap_istream_t* s, void* data, uint64_t size) -> int64_t {
                               auto& in = *static_cast<BytesIn*> (s->ctx);
                               // Reads at most what remains and returns 0 at the end. A 10-byte
                               // block read 4 bytes at a time gives 4, 4, 2, then 0.
                               const auto n = (size_t) std::min<uint64_t> (size, in.bytes.size() - in.position);
                               std::copy_n (in.bytes.begin() + (long) in.position, n, static_cast<uint8_t*> (data));
                               in.position += n;
                               return (int64_t) n;
                           } };

    Reloaded result;
    result.loaded = vesk.extension<clap_plugin_state_t> (CLAP_EXT_STATE).load (&vesk.plugin(), &stream);
    // The knob is read whether or not the load took, so a refused block shows the fresh instance's
    // knob.
    result.knob = vesk.knob();
    result.saved = save (vesk);
    return result;
}

//==============================================================================
std::vector<uint8_t> readFile (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    // A missing or unreadable file gives an empty vector, not an error.
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

bool writeFile (const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out (path, std::ios::binary);
    out.write (reinterpret_cast<const char*> (bytes.data()), (std::streamsize) bytes.size());
    return out.good();
}

std::vector<uint8_t> toBytes (const Stereo& audio)
{
    const auto channelBytes = audio.left.size() * sizeof (float);
    // Sized from the left channel alone, so the right must hold at least as many samples.
    std::vector<uint8_t> bytes (2 * channelBytes);
    std::memcpy (bytes.data(), audio.left.data(), channelBytes);
    std::memcpy (bytes.data() + channelBytes, audio.right.data(), channelBytes);
    return bytes;
}

Stereo fromBytes (const std::vector<uint8_t>& bytes)
{
    // Integer division drops any trailing partial frame: 20 bytes give 2 samples per channel, with
    // the right channel starting at byte 8 and bytes 16 to 19 ignored.
    const auto numSamples = bytes.size() / (2 * sizeof (float));
    Stereo audio { std::vector<float> (numSamples), std::vector<float> (numSamples) };
    std::memcpy (audio.left.data(), bytes.data(), numSamples * sizeof (float));
    std::memcpy (audio.right.data(), bytes.data() + numSamples * sizeof (float), numSamples * sizeof (float));
    return audio;
}

} // namespace vesk::clap::test
