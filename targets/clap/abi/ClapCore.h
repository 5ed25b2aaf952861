/*
 * Declares the C types a CLAP host and plug-in exchange. The host gets a clap_plugin_entry_t,
 * calls its init, and asks get_factory for a factory by id. The factory's create_plugin returns a
 * clap_plugin_t whose function pointers the host then drives. Each block reaches process through
 * clap_process_t: events are read with size and get and written with try_push. State moves through
 * the read and write callbacks of the byte streams. Each callback struct carries a ctx, host_data
 * or plugin_data pointer so the side that made it can find its own object again.
 */
#pragma once

/*  The core of the CLAP plug-in ABI (version 1.2) as far as Vesk uses it: the
    entry point, the plug-in factory, the descriptor, the host and plug-in
    objects, events, audio buffers, the process call and byte streams.

    Plain C layout on purpose: every struct here is passed across the library
    boundary to and from hosts built against the published standard, so field
    order, types and padding must stay exactly as they are. */

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
 // Every function pointer below is declared with CLAP_ABI, so on Windows host and plug-in agree on
 // __cdecl whatever their compilers default to.
 #define CLAP_ABI __cdecl
#else
 #define CLAP_ABI
#endif

#define CLAP_VERSION_MAJOR    1u
#define CLAP_VERSION_MINOR    2u
#define CLAP_VERSION_REVISION 7u
// Expands to a brace initialiser for clap_version_t, here { 1u, 2u, 7u }.
#define CLAP_VERSION_INIT { CLAP_VERSION_MAJOR, CLAP_VERSION_MINOR, CLAP_VERSION_REVISION }

typedef uint32_t clap_id;
// The largest clap_id is reserved to mean "no id", so real ids stay below 4294967295.
#define CLAP_INVALID_ID UINT32_MAX

enum
{
    // Fixed byte sizes for name and path buffers.
    CLAP_NAME_SIZE = 256,
    CLAP_PATH_SIZE = 1024
};

// clap_version_is_compatible looks at major alone: { 0, 9, 0 } is refused, while { 1, 0, 0 } and {
// 2, 0, 0 } are both accepted.
typedef struct clap_version
{
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
} clap_version_t;

/* Versions 0.x were development snapshots; everything from 1.0 on shares the ABI. */
static inline bool clap_version_is_compatible (clap_version_t v) { return v.major >= 1; }

//==============================================================================
typedef struct clap_plugin_descriptor
{
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    const char* const* features;   /* null-terminated */
} clap_plugin_descriptor_t;

typedef struct clap_host
{
    clap_version_t clap_version;
    // The host's own pointer, for its own use.
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    // Returns null when the host lacks the extension named by extension_id.
    const void* (CLAP_ABI* get_extension) (const struct clap_host* host, const char* extension_id);
    void (CLAP_ABI* request_restart) (const struct clap_host* host);
    void (CLAP_ABI* request_process) (const struct clap_host* host);
    // Asks the host to call the plug-in's on_main_thread later, on its main thread.
    void (CLAP_ABI* request_callback) (const struct clap_host* host);
} clap_host_t;

//==============================================================================
typedef struct clap_event_header
{
    uint32_t size;       /* size of the whole event, header included */
    uint32_t time;       /* sample offset within the block */
    uint16_t space_id;
    // type is read together with space_id; the event numbers below belong to
    // CLAP_CORE_EVENT_SPACE_ID.
    uint16_t type;
    uint32_t flags;
} clap_event_header_t;

#define CLAP_CORE_EVENT_SPACE_ID ((uint16_t) 0)

enum
{
    // These are bits that combine: flags 3 means both live and not to be recorded.
    CLAP_EVENT_IS_LIVE     = 1 << 0,
    CLAP_EVENT_DONT_RECORD = 1 << 1
};

enum
{
    CLAP_EVENT_NOTE_ON             = 0,
    CLAP_EVENT_NOTE_OFF            = 1,
    CLAP_EVENT_NOTE_CHOKE          = 2,
    CLAP_EVENT_NOTE_END            = 3,
    CLAP_EVENT_NOTE_EXPRESSION     = 4,
    CLAP_EVENT_PARAM_VALUE         = 5,
    CLAP_EVENT_PARAM_MOD           = 6,
    CLAP_EVENT_PARAM_GESTURE_BEGIN = 7,
    CLAP_EVENT_PARAM_GESTURE_END   = 8,
    CLAP_EVENT_TRANSPORT           = 9,
    CLAP_EVENT_MIDI                = 10,
    CLAP_EVENT_MIDI_SYSEX          = 11,
    CLAP_EVENT_MIDI2               = 12
};

typedef struct clap_event_param_value
{
    clap_event_header_t header;
    clap_id param_id;
    void* cookie;
    int32_t note_id;      /* -1 unless per-note */
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double value;         /* plain value, in the parameter's own range */
} clap_event_param_value_t;

typedef struct clap_event_param_gesture
{
    clap_event_header_t header;
    clap_id param_id;
} clap_event_param_gesture_t;

/* The transport event is passed by pointer only; Vesk does not read it. */
typedef struct clap_event_transport clap_event_transport_t;

typedef struct clap_input_events
{
    void* ctx;
    uint32_t (CLAP_ABI* size) (const struct clap_input_events* list);
    // Valid indexes run from 0 to size() - 1; ctx belongs to the host's list.
    const clap_event_header_t* (CLAP_ABI* get) (const struct clap_input_events* list, uint32_t index);
} clap_input_events_t;

typedef struct clap_output_events
{
    void* ctx;
    // Returns false when the host could not take the event.
    bool (CLAP_ABI* try_push) (const struct clap_output_events* list, const clap_event_header_t* event);
} clap_output_events_t;

//==============================================================================
typedef struct clap_audio_buffer
{
    float** data32;
    double** data64;
    uint32_t channel_count;
    uint32_t latency;
    // Bit i set means every sample of channel i has the same value, so a channel can be skipped
    // without reading it.
    uint64_t constant_mask;
} clap_audio_buffer_t;

typedef int32_t clap_process_status;

enum
{
    // Zero is the error value, so a status left at zero reads as a failure.
    CLAP_PROCESS_ERROR                 = 0,
    CLAP_PROCESS_CONTINUE              = 1,
    CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,
    CLAP_PROCESS_TAIL                  = 3,
    CLAP_PROCESS_SLEEP                 = 4
};

typedef struct clap_process
{
    int64_t steady_time;
    // The number of samples in this block, for every audio buffer and for each event's time field.
    uint32_t frames_count;
    const clap_event_transport_t* transport;
    const clap_audio_buffer_t* audio_inputs;
    clap_audio_buffer_t* audio_outputs;
    // Each count gives the length of the buffer array beside it; with a count of 0 there are no
    // buffers to read.
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    const clap_input_events_t* in_events;
    const clap_output_events_t* out_events;
} clap_process_t;

//==============================================================================
typedef struct clap_plugin
{
    const clap_plugin_descriptor_t* desc;
    // The plug-in's own pointer, which the host carries but never reads.
    void* plugin_data;
    bool (CLAP_ABI* init) (const struct clap_plugin* plugin);
    void (CLAP_ABI* destroy) (const struct clap_plugin* plugin);
    bool (CLAP_ABI* activate) (const struct clap_plugin* plugin, double sample_rate,
                               uint32_t min_frames_count, uint32_t max_frames_count);
    void (CLAP_ABI* deactivate) (const struct clap_plugin* plugin);
    bool (CLAP_ABI* start_processing) (const struct clap_plugin* plugin);
    void (CLAP_ABI* stop_processing) (const struct clap_plugin* plugin);
    void (CLAP_ABI* reset) (const struct clap_plugin* plugin);
    clap_process_status (CLAP_ABI* process) (const struct clap_plugin* plugin, const clap_process_t* process);
    const void* (CLAP_ABI* get_extension) (const struct clap_plugin* plugin, const char* id);
    void (CLAP_ABI* on_main_thread) (const struct clap_plugin* plugin);
} clap_plugin_t;

//==============================================================================
#define CLAP_PLUGIN_FACTORY_ID "clap.plugin-factory"

typedef struct clap_plugin_factory
{
    uint32_t (CLAP_ABI* get_plugin_count) (const struct clap_plugin_factory* factory);
    const clap_plugin_descriptor_t* (CLAP_ABI* get_plugin_descriptor) (const struct clap_plugin_factory* factory,
                                                                       uint32_t index);
    // Creates an instance for the plugin_id given; it takes the host that will drive it.
    const clap_plugin_t* (CLAP_ABI* create_plugin) (const struct clap_plugin_factory* factory,
                                                    const clap_host_t* host,
                                                    const char* plugin_id);
} clap_plugin_factory_t;

typedef struct clap_plugin_entry
{
    clap_version_t clap_version;
    // Called once before get_factory, with the path the host loaded the plug-in from.
    bool (CLAP_ABI* init) (const char* plugin_path);
    void (CLAP_ABI* deinit) (void);
    const void* (CLAP_ABI* get_factory) (const char* factory_id);
} clap_plugin_entry_t;

//==============================================================================
typedef struct clap_istream
{
    // The host's own stream state, passed back to read on every call.
    void* ctx;
    /* bytes read; 0 at the end of the stream, -1 on error */
    int64_t (CLAP_ABI* read) (const struct clap_istream* stream, void* buffer, uint64_t size);
} clap_istream_t;

typedef struct clap_ostream
{
    void* ctx;
    /* bytes written; -1 on error */
    int64_t (CLAP_ABI* write) (const struct clap_ostream* stream, const void* buffer, uint64_t size);
} clap_ostream_t;

#ifdef __cplusplus
}
#endif
