/*
 * Loads the built CLAP bundle once per test run and gives tests a small host around it. Bundle
 * opens the shared library, looks up clap_entry and initialises it. bundleEntry keeps it in a
 * function-local static, so it is loaded on first use and deinitialised and unloaded at program
 * exit, and pluginFactory reads the plug-in factory from it. InputEvents and OutputEvents connect
 * owned event lists to the CLAP list callbacks, and TestHost answers the host callbacks, records
 * what the plug-in asks of it, and drives its timers and descriptors in runLoop. Instance creates,
 * activates, processes and destroys one plug-in through that factory, and testSignal makes a
 * repeatable input.
 */
#include "ClapTestHost.h"

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <dlfcn.h>
#include <poll.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <stdexcept>

namespace vesk::clap::test
{
namespace
{
#if defined(_WIN32)
    // VESK_CLAP_BUNDLE is relative to the host program: the build tree moves
    // whole between machines and drive letters.
    std::string bundlePath()
    {
        char program[MAX_PATH] {};
        const auto length = GetModuleFileNameA (nullptr, program, MAX_PATH);
        std::string path (program, length);
        // Keeps the program's folder up to its last separator, so "C:\b\tests\host.exe" gives
        // "C:\b\tests\" followed by the bundle's relative path; with no separator, npos + 1 wraps
        // to 0 and the bundle path is used alone.
        return path.substr (0, path.find_last_of ("\\/") + 1) + VESK_CLAP_BUNDLE;
    }

    // clang-format off
    void* openLibrary (const std::string& path)   { return LoadLibraryA (path.c_str()); }
    // Windows reports only an error number, which goes into the exception text as it is.
    std::string libraryError()                    { return "error " + std::to_string (GetLastError()); }
    void closeLibrary (void* handle)              { FreeLibrary (static_cast<HMODULE> (handle)); }
    // clang-format on

    const void* findExport (void* handle, const char* name)
    {
        return reinterpret_cast<const void*> (GetProcAddress (static_cast<HMODULE> (handle), name));
    }
#else
    // clang-format off
    std::string bundlePath()                      { return VESK_CLAP_BUNDLE; }
    // RTLD_NOW resolves every symbol at load, so a missing one fails here and not in the middle of
    // a test; RTLD_LOCAL keeps the bundle's symbols out of the global namespace.
    void* openLibrary (const std::string& path)   { return dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL); }
    std::string libraryError()                    { return dlerror(); }
    void closeLibrary (void* handle)              { dlclose (handle); }
    // clang-format on
    const void* findExport (void* handle, const char* name) { return dlsym (handle, name); }
#endif

    struct Bundle
    {
        Bundle()
        {
            const auto path = bundlePath();
            handle = openLibrary (path);

            if (handle == nullptr)
                throw std::runtime_error ("cannot load " + path + ": " + libraryError());

            entry = static_cast<const clap_plugin_entry_t*> (findExport (handle, "clap_entry"));

            // The entry's init gets the bundle path, and a false from it is treated the same as a
            // missing entry.
            if (entry == nullptr || ! entry->init (path.c_str()))
                throw std::runtime_error ("no usable clap_entry");
        }

        ~Bundle()
        {
            // deinit comes before closing the library, because the entry's code lives inside it.
            entry->deinit();
            closeLibrary (handle);
        }

        void* handle = nullptr;
        const clap_plugin_entry_t* entry = nullptr;
    };
}

const clap_plugin_entry_t& bundleEntry()
{
    // Loaded on the first call and shared by every test; if the constructor throws, the static is
    // left unset and the next call tries again.
    static Bundle bundle;
    return *bundle.entry;
}

const clap_plugin_factory_t& pluginFactory()
{
    return *static_cast<const clap_plugin_factory_t*> (bundleEntry().get_factory (CLAP_PLUGIN_FACTORY_ID));
}

//==============================================================================
InputEvents::InputEvents()
{
    // The list's callbacks are static functions that find this object again through ctx.
    events.ctx = this;
    events.size = size;
    events.get = get;
}

InputEvents& InputEvents::paramValue (uint32_t time, clap_id id, double value)
{
    clap_event_param_value_t e {};
    e.header = { sizeof (e), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
    e.param_id = id;
    // -1 in the note, port, channel and key fields leaves the value unbound to any one note, so it
    // applies to the whole parameter.
    e.note_id = -1;
    e.port_index = e.channel = e.key = -1;
    e.value = value;
    return raw (e.header);
}

InputEvents& InputEvents::gesture (uint32_t time, clap_id id, bool begin)
{
    clap_event_param_gesture_t e {};
    // The cast is needed because the header's type field is 16 bits wide.
    e.header = { sizeof (e), time, CLAP_CORE_EVENT_SPACE_ID,
                 (uint16_t) (begin ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END), 0 };
    e.param_id = id;
    return raw (e.header);
}

InputEvents& InputEvents::raw (const clap_event_header_t& header)
{
    // The caller's event starts with this header and is header.size bytes
    // long; a shorter claim still copies the header itself.
    const auto bytes = std::max<size_t> (header.size, sizeof (header));
    // Rounded up to whole 64-bit words, which keeps the copy aligned for events holding doubles: a
    // 40-byte event takes 5 words, a 41-byte one 6, the tail zeroed.
    std::vector<uint64_t> copy ((bytes + 7) / 8, 0);
    std::memcpy (copy.data(), &header, bytes);
    storage.push_back (std::move (copy));
    events.ctx = this;
    return *this;
}

uint32_t InputEvents::size (const clap_input_events_t* list)
{
    return (uint32_t) static_cast<const InputEvents*> (list->ctx)->storage.size();
}

const clap_event_header_t* InputEvents::get (const clap_input_events_t* list, uint32_t index)
{
    const auto& storage = static_cast<const InputEvents*> (list->ctx)->storage;
    // An index past the end gives nullptr rather than reading outside the stored events.
    return index < storage.size() ? reinterpret_cast<const clap_event_header_t*> (storage[index].data()) : nullptr;
}

OutputEvents::OutputEvents()
{
    events.ctx = this;
    events.try_push = tryPush;
}

bool OutputEvents::tryPush (const clap_output_events_t* list, const clap_event_header_t* header)
{
    auto& self = *static_cast<OutputEvents*> (list->ctx);

    // A null event or one outside the core space is refused with false.
    if (header == nullptr || header->space_id != CLAP_CORE_EVENT_SPACE_ID)
        return false;

    if (header->type == CLAP_EVENT_PARAM_VALUE)
    {
        const auto& e = *reinterpret_cast<const clap_event_param_value_t*> (header);
        self.received.push_back ({ header->type, e.param_id, e.value });
    }
    else if (header->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || header->type == CLAP_EVENT_PARAM_GESTURE_END)
    {
        const auto& e = *reinterpret_cast<const clap_event_param_gesture_t*> (header);
        // Gestures carry no value, so they are recorded with 0.0.
        self.received.push_back ({ header->type, e.param_id, 0.0 });
    }

    // Other core events are accepted but not recorded.
    return true;
}

//==============================================================================
TestHost::TestHost (bool offerEventLoopIn)
    : offerEventLoop (offerEventLoopIn)
{
    clapHost.clap_version = CLAP_VERSION_INIT;
    clapHost.host_data = this;
    clapHost.name = "Vesk test host";
    clapHost.vendor = "Brennick";
    clapHost.url = "";
    clapHost.version = "1";
    clapHost.get_extension = getExtension;
    clapHost.request_restart = [] (const clap_host_t*) {};
    clapHost.request_process = [] (const clap_host_t*) {};
    // Callback requests are only counted.
    clapHost.request_callback = [] (const clap_host_t* h) { ++from (h).callbackRequests; };
}

TestHost& TestHost::from (const clap_host_t* h)
{
    return *static_cast<TestHost*> (h->host_data);
}

const void* TestHost::getExtension (const clap_host_t* h, const char* id)
{
    // These tables are static and shared by every TestHost; each callback finds its own host
    // through from(host).
    static const clap_host_params_t params {
        [] (const clap_host_t* host, clap_param_rescan_flags flags) { from (host).rescans.push_back (flags); },
        [] (const clap_host_t*, clap_id, clap_param_clear_flags) {},
        [] (const clap_host_t* host) { ++from (host).flushRequests; }
    };

    static const clap_host_gui_t gui {
        [] (const clap_host_t*) {},
        [] (const clap_host_t* host, uint32_t w, uint32_t hgt) {
            from (host).resizeRequests.emplace_back (w, hgt);
            return true;
        },
        [] (const clap_host_t*) { return false; },
        [] (const clap_host_t*) { return false; },
        [] (const clap_host_t*, bool) {}
    };

    static const clap_host_timer_support_t timerSupport {
        [] (const clap_host_t* host, uint32_t periodMs, clap_id* timerId) {
            auto& self = from (host);
            *timerId = self.nextTimerId++;
            self.timers[*timerId] = periodMs;
            return true;
        },
        [] (const clap_host_t* host, clap_id timerId) { return from (host).timers.erase (timerId) == 1; }
    };

    static const clap_host_posix_fd_support_t fdSupport {
        [] (const clap_host_t* host, int fd, clap_posix_fd_flags_t) { return from (host).fds.insert (fd).second; },
        [] (const clap_host_t* host, int fd, clap_posix_fd_flags_t) { return from (host).fds.count (fd) == 1; },
        [] (const clap_host_t* host, int fd) { return from (host).fds.erase (fd) == 1; }
    };

    static const clap_host_track_info_t trackInfo {
        [] (const clap_host_t* host, clap_track_info_t* info) {
            auto& self = from (host);
            ++self.trackInfoReads;

            if (self.trackName.empty())
                return false;

            *info = {};
            info->flags = CLAP_TRACK_INFO_HAS_TRACK_NAME;
            // The zeroed info and the CLAP_NAME_SIZE - 1 limit leave the name ending in a null
            // even when trackName is longer.
            std::strncpy (info->name, self.trackName.c_str(), CLAP_NAME_SIZE - 1);
            return true;
        }
    };

    const auto& self = from (h);
    const std::string name (id);

    // clang-format off
    if (name == CLAP_EXT_PARAMS)        return &params;
    if (name == CLAP_EXT_GUI)           return &gui;
    if (name == CLAP_EXT_TRACK_INFO)    return &trackInfo;
    // clang-format on

    if (self.offerEventLoop && name == CLAP_EXT_TIMER_SUPPORT)
        return &timerSupport;
    if (self.offerEventLoop && name == CLAP_EXT_POSIX_FD_SUPPORT)
        return &fdSupport;

    // Any other extension id is answered with nullptr, meaning unsupported.
    return nullptr;
}

void TestHost::runLoop (const clap_plugin_t& plugin, int milliseconds)
{
    const auto& timerExt = *static_cast<const clap_plugin_timer_support_t*> (plugin.get_extension (&plugin, CLAP_EXT_TIMER_SUPPORT));
    [[maybe_unused]] const auto& fdExt = *static_cast<const clap_plugin_posix_fd_support_t*> (plugin.get_extension (&plugin, CLAP_EXT_POSIX_FD_SUPPORT));

    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds (milliseconds);
    // A timer met for the first time gets a default time point, which lies in the past, so it
    // fires on its first pass.
    std::map<clap_id, Clock::time_point> due;

    while (Clock::now() < end)
    {
#if defined(_WIN32)
        // The plug-in's windows and the framework's messages arrive in this
        // thread's queue, as in any Windows host's main loop.
        MsgWaitForMultipleObjects (0, nullptr, FALSE, 2, QS_ALLINPUT);
        MSG message;

        // Drains every queued message before the timers are looked at.
        while (PeekMessageA (&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage (&message);
            DispatchMessageA (&message);
        }
#else
        // The poll set is rebuilt on each pass, so descriptors registered during the last pass are
        // watched from this one.
        std::vector<pollfd> polled;

        for (auto fd : fds)
            polled.push_back ({ fd, POLLIN, 0 });

        // Waits at most 2 ms, which sets the loop's pace and how late a timer can fire.
        poll (polled.data(), polled.size(), 2);

        // The plug-in may change its descriptors from inside a callback.
        for (const auto& p : polled)
        {
            // Skips a descriptor that an earlier callback in this pass unregistered.
            if (p.revents != 0 && fds.count (p.fd) == 1)
            {
                ++fdCallbacks;
                fdExt.on_fd (&plugin, p.fd, CLAP_POSIX_FD_READ);
            }
        }
#endif

        const auto now = Clock::now();

        // Iterates over a copy because on_timer may register or unregister timers while the loop
        // runs.
        for (const auto& [id, periodMs] : std::map<clap_id, uint32_t> (timers))
        {
            auto& next = due[id];

            if (now >= next)
            {
                // The next time is counted from now, not from the last due time, so a late pass
                // fires once rather than catching up: a 16 ms timer run at 17 ms is next due at 33
                // ms.
                next = now + std::chrono::milliseconds (periodMs);
                ++timerCallbacks;
                timerExt.on_timer (&plugin, id);
            }
        }
    }
}

//==============================================================================
Instance::Instance (TestHost& host)
{
    clapPlugin = pluginFactory().create_plugin (&pluginFactory(), host.host(), VESK_CLAP_ID);

    // A null plug-in or a failed init ends the test with an exception.
    if (clapPlugin == nullptr || ! clapPlugin->init (clapPlugin))
        throw std::runtime_error ("the factory did not make a working Vesk");
}

Instance::~Instance()
{
    // A plug-in that was activated is stopped and deactivated before destroy.
    if (active)
    {
        clapPlugin->stop_processing (clapPlugin);
        clapPlugin->deactivate (clapPlugin);
    }

    clapPlugin->destroy (clapPlugin);
}

bool Instance::activate (double sampleRate, uint32_t maxFrames)
{
    // start_processing runs only if activate succeeded, with a minimum block size of 1 frame.
    active = clapPlugin->activate (clapPlugin, sampleRate, 1, maxFrames)
             && clapPlugin->start_processing (clapPlugin);
    return active;
}

clap_id Instance::knobId() const
{
    clap_param_info_t info {};
    // The knob is the parameter at index 0.
    extension<clap_plugin_params_t> (CLAP_EXT_PARAMS).get_info (clapPlugin, 0, &info);
    return info.id;
}

double Instance::knob() const
{
    // Stays -1 when get_value does not write a value.
    double value = -1.0;
    extension<clap_plugin_params_t> (CLAP_EXT_PARAMS).get_value (clapPlugin, knobId(), &value);
    return value;
}

clap_process_status Instance::process (std::vector<float>& left, std::vector<float>& right,
                                       const InputEvents& events, OutputEvents* out, bool inPlace)
{
    // Copies only when asked for: in place, the host side allocates nothing,
    // so that what a test counts is the plug-in's.
    std::vector<float> inLeft, inRight;

    if (! inPlace)
    {
        inLeft = left;
        inRight = right;
    }

    // In place, the input and output pointers are the same buffers.
    float* inputs[] { inPlace ? left.data() : inLeft.data(), inPlace ? right.data() : inRight.data() };
    float* outputs[] { left.data(), right.data() };

    if (! inPlace)
    {
        // Out of place, the outputs start as 12345 so any sample the plug-in leaves unwritten
        // shows up.
        std::fill (left.begin(), left.end(), 12345.0f);
        std::fill (right.begin(), right.end(), 12345.0f);
    }

    clap_audio_buffer_t in { inputs, nullptr, 2, 0, 0 };
    clap_audio_buffer_t outBuffer { outputs, nullptr, 2, 0, 0 };
    // Without a caller's list, output events go to a throwaway one, so the plug-in always gets a
    // valid list.
    OutputEvents ignored;

    clap_process_t p {};
    p.steady_time = -1;
    // Both channels are taken to be as long as left.
    p.frames_count = (uint32_t) left.size();
    p.audio_inputs = &in;
    p.audio_outputs = &outBuffer;
    p.audio_inputs_count = 1;
    p.audio_outputs_count = 1;
    p.in_events = events.list();
    p.out_events = (out != nullptr ? out : &ignored)->list();
    return clapPlugin->process (clapPlugin, &p);
}

//==============================================================================
std::vector<float> testSignal (size_t numSamples, uint32_t seed)
{
    // Seeded, so the same seed always gives the same signal.
    std::mt19937 rng (seed);
    std::normal_distribution<float> noise (0.0f, 0.02f);
    std::vector<float> signal (numSamples);

    for (size_t i = 0; i < numSamples; ++i)
    {
        // A decaying 80 Hz thump every 250 ms at 48 kHz, over room noise.
        const auto sinceHit = (double) (i % 12000) / 48000.0;
        // At i = 150 the hit is 0.003125 s old: 80 Hz gives sin(π/2) = 1 and exp(-0.09375) ≈ 0.91,
        // so about 0.73.
        const auto hit = 0.8 * std::exp (-sinceHit * 30.0) * std::sin (2.0 * M_PI * 80.0 * sinceHit);
        signal[i] = (float) hit + noise (rng);
    }

    return signal;
}

} // namespace vesk::clap::test
