/*
 * Builds the C function tables through which a CLAP host reaches a plug-in instance.
 * fillPluginCalls writes the lifecycle calls into a clap_plugin_t, and each const table serves one
 * extension. Every entry first turns the clap_plugin_t back into its ClapPlugin. It then checks
 * each pointer it will dereference and forwards the call. When the instance or an argument is
 * missing, bool calls return false, counts return 0, get_extension returns nullptr, process
 * returns CLAP_PROCESS_ERROR, and void calls do nothing. The tables hold no state of their own;
 * everything lives in the instance.
 */
#include "ClapTables.h"
#include "ClapPlugin.h"
#include "EditorWindow.h"

namespace vesk::clap::tables
{
namespace
{
    // Every entry below starts here and treats a null result as "no instance".
    ClapPlugin* self (const clap_plugin_t* plugin) noexcept { return ClapPlugin::fromClap (plugin); }
}

// Only the function pointers are written; desc and plugin_data stay as the caller set them. None
// of the lambdas capture anything, so each one converts to a plain function pointer.
void fillPluginCalls (clap_plugin_t& plugin)
{
    plugin.init = [] (const clap_plugin_t* p) {
        auto* s = self (p);
        // The && short-circuits, so init() runs only when there is an instance; otherwise the host
        // gets false.
        return s != nullptr && s->init();
    };

    // Ownership of the ClapPlugin ends here. Deleting a null pointer does nothing in C++, so no
    // check is needed.
    plugin.destroy = [] (const clap_plugin_t* p) { delete self (p); };

    // The sample rate and the smallest and largest block sizes are passed on unchanged.
    plugin.activate = [] (const clap_plugin_t* p, double sampleRate, uint32_t minFrames, uint32_t maxFrames) {
        auto* s = self (p);
        return s != nullptr && s->activate (sampleRate, minFrames, maxFrames);
    };

    // A void call cannot report failure, so a missing instance is simply skipped.
    plugin.deactivate = [] (const clap_plugin_t* p) {
        if (auto* s = self (p))
            s->deactivate();
    };

    plugin.start_processing = [] (const clap_plugin_t* p) {
        auto* s = self (p);
        return s != nullptr && s->startProcessing();
    };

    plugin.stop_processing = [] (const clap_plugin_t* p) {
        if (auto* s = self (p))
            s->stopProcessing();
    };

    plugin.reset = [] (const clap_plugin_t* p) {
        if (auto* s = self (p))
            s->reset();
    };

    // The instance and the process block must both be present, or the host gets CLAP_PROCESS_ERROR
    // (0). The block is passed by reference, so process never sees a null block.
    plugin.process = [] (const clap_plugin_t* p, const clap_process_t* process) -> clap_process_status {
        auto* s = self (p);
        return (s != nullptr && process != nullptr) ? s->process (*process) : CLAP_PROCESS_ERROR;
    };

    plugin.get_extension = [] (const clap_plugin_t* p, const char* id) -> const void* {
        auto* s = self (p);
        // nullptr tells the host the extension is absent, and it is also the answer when there is
        // no instance.
        return s != nullptr ? s->getExtension (id) : nullptr;
    };

    plugin.on_main_thread = [] (const clap_plugin_t* p) {
        if (auto* s = self (p))
            s->onMainThread();
    };
}

//==============================================================================
const clap_plugin_audio_ports_t audioPorts {
    [] (const clap_plugin_t* p, bool isInput) -> uint32_t {
        auto* s = self (p);
        return s != nullptr ? s->audioPortCount (isInput) : 0u;
    },
    [] (const clap_plugin_t* p, uint32_t index, bool isInput, clap_audio_port_info_t* info) {
        auto* s = self (p);
        // info is checked before it becomes a reference, so audioPortInfo can write into it
        // without testing it.
        return s != nullptr && info != nullptr && s->audioPortInfo (index, isInput, *info);
    }
};

const clap_plugin_latency_t latency {
    [] (const clap_plugin_t* p) -> uint32_t {
        auto* s = self (p);
        return s != nullptr ? s->latencySamples() : 0u;
    }
};

const clap_plugin_tail_t tail {
    [] (const clap_plugin_t* p) -> uint32_t {
        auto* s = self (p);
        return s != nullptr ? s->tailSamples() : 0u;
    }
};

const clap_plugin_params_t params {
    [] (const clap_plugin_t* p) -> uint32_t {
        auto* s = self (p);
        return s != nullptr ? s->paramCount() : 0u;
    },
    [] (const clap_plugin_t* p, uint32_t index, clap_param_info_t* info) {
        auto* s = self (p);
        return s != nullptr && info != nullptr && s->paramInfo (index, *info);
    },
    [] (const clap_plugin_t* p, clap_id id, double* value) {
        auto* s = self (p);
        // The value out-pointer is checked; an unknown id is left for paramValue to reject.
        return s != nullptr && value != nullptr && s->paramValue (id, *value);
    },
    [] (const clap_plugin_t* p, clap_id id, double value, char* buffer, uint32_t capacity) {
        auto* s = self (p);
        return s != nullptr && s->paramValueToText (id, value, buffer, capacity);
    },
    [] (const clap_plugin_t* p, clap_id id, const char* text, double* value) {
        auto* s = self (p);
        // Only the value out-pointer is checked; text is passed on as given.
        return s != nullptr && value != nullptr && s->paramTextToValue (id, text, *value);
    },
    [] (const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out) {
        if (auto* s = self (p))
            s->flushParams (in, out);
    }
};

const clap_plugin_state_t state {
    [] (const clap_plugin_t* p, const clap_ostream_t* stream) {
        auto* s = self (p);
        // The stream and its write callback are both checked first, so saveState can call write
        // without testing it.
        return s != nullptr && stream != nullptr && stream->write != nullptr && s->saveState (*stream);
    },
    [] (const clap_plugin_t* p, const clap_istream_t* stream) {
        auto* s = self (p);
        // Likewise the stream's read callback must exist before loadState runs.
        return s != nullptr && stream != nullptr && stream->read != nullptr && s->loadState (*stream);
    }
};

const clap_plugin_render_t render {
    [] (const clap_plugin_t*) { return false; },
    [] (const clap_plugin_t* p, clap_plugin_render_mode mode) {
        auto* s = self (p);
        return s != nullptr && s->setRenderMode (mode);
    }
};

// Vesk takes and makes no notes.
const clap_plugin_note_ports_t notePorts {
    [] (const clap_plugin_t*, bool) -> uint32_t { return 0; },
    [] (const clap_plugin_t*, uint32_t, bool, clap_note_port_info_t*) { return false; }
};

// No note names: the count is 0, and asking for any index fails.
const clap_plugin_note_name_t noteName {
    [] (const clap_plugin_t*) -> uint32_t { return 0; },
    [] (const clap_plugin_t*, uint32_t, clap_note_name_t*) { return false; }
};

const clap_plugin_track_info_t trackInfo {
    [] (const clap_plugin_t* p) {
        if (auto* s = self (p))
            s->readTrackInfo();
    }
};

const clap_plugin_timer_support_t timerSupport {
    [] (const clap_plugin_t* p, clap_id timerId) {
        if (auto* s = self (p))
            s->onTimer (timerId);
    }
};

const clap_plugin_posix_fd_support_t posixFdSupport {
    [] (const clap_plugin_t* p, int fd, clap_posix_fd_flags_t) {
        // The host's fd flags are dropped; onFd gets only the descriptor.
        if (auto* s = self (p))
            s->onFd (fd);
    }
};

//==============================================================================
const clap_plugin_gui_t gui {
    [] (const clap_plugin_t* p, const char* api, bool isFloating) {
        auto* s = self (p);
        return s != nullptr && s->guiApiSupported (api, isFloating);
    },
    [] (const clap_plugin_t* p, const char** api, bool* isFloating) {
        // This entry never asks the instance. Once the instance and both out-pointers exist, it
        // answers with the platform's native window API, non-floating.
        if (self (p) == nullptr || api == nullptr || isFloating == nullptr)
            return false;

        *api = nativeWindowApi;
        *isFloating = false;
        return true;
    },
    [] (const clap_plugin_t* p, const char* api, bool isFloating) {
        auto* s = self (p);
        return s != nullptr && s->guiCreate (api, isFloating);
    },
    [] (const clap_plugin_t* p) {
        if (auto* s = self (p))
            s->guiDestroy();
    },
    [] (const clap_plugin_t* p, double scale) {
        auto* s = self (p);
        return s != nullptr && s->guiSetScale (scale);
    },
    [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height) {
        auto* s = self (p);
        // Both size out-pointers must be present before guiGetSize can fill them.
        return s != nullptr && width != nullptr && height != nullptr && s->guiGetSize (*width, *height);
    },
    [] (const clap_plugin_t* p) {
        auto* s = self (p);
        return s != nullptr && s->guiCanResize();
    },
    [] (const clap_plugin_t* p, clap_gui_resize_hints_t* hints) {
        auto* s = self (p);
        return s != nullptr && hints != nullptr && s->guiResizeHints (*hints);
    },
    [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height) {
        auto* s = self (p);
        return s != nullptr && width != nullptr && height != nullptr && s->guiAdjustSize (*width, *height);
    },
    [] (const clap_plugin_t* p, uint32_t width, uint32_t height) {
        auto* s = self (p);
        return s != nullptr && s->guiSetSize (width, height);
    },
    [] (const clap_plugin_t* p, const clap_window_t* window) {
        auto* s = self (p);
        // window is checked before it is passed by reference to guiSetParent.
        return s != nullptr && window != nullptr && s->guiSetParent (*window);
    },
    // The editor is always embedded; there is no floating window to be transient.
    [] (const clap_plugin_t*, const clap_window_t*) { return false; },
    [] (const clap_plugin_t*, const char*) {},
    [] (const clap_plugin_t* p) {
        auto* s = self (p);
        return s != nullptr && s->guiShow();
    },
    [] (const clap_plugin_t* p) {
        auto* s = self (p);
        return s != nullptr && s->guiHide();
    }
};

} // namespace vesk::clap::tables
