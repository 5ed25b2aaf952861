#pragma once

// A small CLAP host for the tests: loads the built Vesk.clap (dlopen, or
// LoadLibrary in its Windows build) and drives it the way a host does, on one
// thread that plays both the main and the audio thread.

#include "abi/ClapExtensions.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vesk::clap::test
{
/** The bundle's entry, opened once per test program. */
const clap_plugin_entry_t& bundleEntry();
const clap_plugin_factory_t& pluginFactory();

/** Events for process() or flush(): a list the plug-in reads... */
class InputEvents
{
public:
    InputEvents();
    InputEvents (const InputEvents&) = delete;
    InputEvents& operator= (const InputEvents&) = delete;

    InputEvents& paramValue (uint32_t time, clap_id id, double value);
    InputEvents& gesture (uint32_t time, clap_id id, bool begin);
    /** Any header at all, for events the plug-in should pass over. */
    InputEvents& raw (const clap_event_header_t& header);

    const clap_input_events_t* list() const noexcept { return &events; }

private:
    static uint32_t size (const clap_input_events_t*);
    static const clap_event_header_t* get (const clap_input_events_t*, uint32_t);

    std::vector<std::vector<uint64_t>> storage; // 8-byte aligned event copies
    clap_input_events_t events {};
};

/** ...and one it writes to. */
class OutputEvents
{
public:
    OutputEvents();

    struct Event
    {
        uint16_t type;
        clap_id paramId;
        double value;
    };

    std::vector<Event> received;
    const clap_output_events_t* list() const noexcept { return &events; }

private:
    static bool tryPush (const clap_output_events_t*, const clap_event_header_t*);
    clap_output_events_t events {};
};

/** The host side: the clap_host_t with the extensions Vesk asks for, and a
    record of what the plug-in asked of it. */
class TestHost
{
public:
    explicit TestHost (bool offerEventLoop = true);

    const clap_host_t* host() const noexcept { return &clapHost; }

    /** Runs the host's loop for a while: descriptors the plug-in registered
        and its timers, each calling back into the plug-in. */
    void runLoop (const clap_plugin_t& plugin, int milliseconds);

    // What the plug-in asked for
    std::map<clap_id, uint32_t> timers;
    std::set<int> fds;
    int flushRequests = 0;
    int callbackRequests = 0;
    std::vector<uint32_t> rescans;
    std::vector<std::pair<uint32_t, uint32_t>> resizeRequests;
    int timerCallbacks = 0;
    int fdCallbacks = 0;
    int trackInfoReads = 0;

    // What the host offers
    bool offerEventLoop;
    std::string trackName;

private:
    static TestHost& from (const clap_host_t*);
    static const void* getExtension (const clap_host_t*, const char*);

    clap_host_t clapHost {};
    clap_id nextTimerId = 1;
};

/** One plug-in instance, created and initialised; destroyed with the object. */
class Instance
{
public:
    explicit Instance (TestHost& host);
    ~Instance();

    const clap_plugin_t& plugin() const { return *clapPlugin; }

    template <typename Extension>
    const Extension& extension (const char* id) const
    {
        return *static_cast<const Extension*> (clapPlugin->get_extension (clapPlugin, id));
    }

    bool activate (double sampleRate = 48000.0, uint32_t maxFrames = 512);
    clap_id knobId() const;
    double knob() const;

    /** Processes stereo audio in place (or copied from a separate input
        when inPlace is false). */
    clap_process_status process (std::vector<float>& left, std::vector<float>& right,
                                 const InputEvents& events = {}, OutputEvents* out = nullptr,
                                 bool inPlace = true);

private:
    const clap_plugin_t* clapPlugin = nullptr;
    bool active = false;
};

/** Test audio: a few seconds of drum-like bursts over low noise. */
std::vector<float> testSignal (size_t numSamples, uint32_t seed);

} // namespace vesk::clap::test
