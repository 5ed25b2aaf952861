/*
 * Declares, with C linkage, the plug-in side and host side function tables of the CLAP extensions
 * in use, each with its string id, its flag bits and its data structs. Every call goes through a
 * CLAP_ABI function pointer whose first argument is the plug-in or host object. Flag sets are
 * separate bits combined with OR and passed in fixed-width integer typedefs rather than the enum
 * types. On 64-bit C++ builds, static_asserts pin the sizes of these structs and of the core ones.
 */
#pragma once

/*  The CLAP 1.2 extensions Vesk offers or asks its host for: plug-in side and
    host side function tables, their ids and constants. Same layout rules as
    ClapCore.h: these are shared with hosts byte for byte. */

#include "abi/ClapCore.h"

#ifdef __cplusplus
extern "C" {
#endif

//==============================================================================
#define CLAP_EXT_AUDIO_PORTS "clap.audio-ports"
#define CLAP_PORT_MONO       "mono"
#define CLAP_PORT_STEREO     "stereo"

// Separate bits OR'd into clap_audio_port_info.flags: a main port that also takes 64-bit samples
// carries IS_MAIN | SUPPORTS_64BITS, which is 3.
enum
{
    CLAP_AUDIO_PORT_IS_MAIN                     = 1 << 0,
    CLAP_AUDIO_PORT_SUPPORTS_64BITS             = 1 << 1,
    CLAP_AUDIO_PORT_PREFERS_64BITS              = 1 << 2,
    CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 1 << 3
};

typedef struct clap_audio_port_info
{
    clap_id id;
    char name[CLAP_NAME_SIZE];
    uint32_t flags;
    uint32_t channel_count;
    // A pointer to a type string such as CLAP_PORT_MONO or CLAP_PORT_STEREO, so the struct holds
    // only the pointer and not the text.
    const char* port_type;
    clap_id in_place_pair;
} clap_audio_port_info_t;

typedef struct clap_plugin_audio_ports
{
    // count and get form one enumeration per direction: index runs from 0 to count − 1 for the
    // same is_input, and get fills the caller's info, returning false when it does not.
    uint32_t (CLAP_ABI* count) (const clap_plugin_t* plugin, bool is_input);
    bool (CLAP_ABI* get) (const clap_plugin_t* plugin, uint32_t index, bool is_input, clap_audio_port_info_t* info);
} clap_plugin_audio_ports_t;

//==============================================================================
#define CLAP_EXT_LATENCY "clap.latency"

typedef struct clap_plugin_latency
{
    uint32_t (CLAP_ABI* get) (const clap_plugin_t* plugin);
} clap_plugin_latency_t;

#define CLAP_EXT_TAIL "clap.tail"

typedef struct clap_plugin_tail
{
    uint32_t (CLAP_ABI* get) (const clap_plugin_t* plugin);
} clap_plugin_tail_t;

//==============================================================================
#define CLAP_EXT_PARAMS "clap.params"

// These flags use bits 0 to 16, so they fit the 32-bit clap_param_info_flags below;
// CLAP_PARAM_IS_ENUM at 1 << 16 is 65536.
enum
{
    CLAP_PARAM_IS_STEPPED                 = 1 << 0,
    CLAP_PARAM_IS_PERIODIC                = 1 << 1,
    CLAP_PARAM_IS_HIDDEN                  = 1 << 2,
    CLAP_PARAM_IS_READONLY                = 1 << 3,
    CLAP_PARAM_IS_BYPASS                  = 1 << 4,
    CLAP_PARAM_IS_AUTOMATABLE             = 1 << 5,
    CLAP_PARAM_IS_AUTOMATABLE_PER_NOTE_ID = 1 << 6,
    CLAP_PARAM_IS_AUTOMATABLE_PER_KEY     = 1 << 7,
    CLAP_PARAM_IS_AUTOMATABLE_PER_CHANNEL = 1 << 8,
    CLAP_PARAM_IS_AUTOMATABLE_PER_PORT    = 1 << 9,
    CLAP_PARAM_IS_MODULATABLE             = 1 << 10,
    CLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID = 1 << 11,
    CLAP_PARAM_IS_MODULATABLE_PER_KEY     = 1 << 12,
    CLAP_PARAM_IS_MODULATABLE_PER_CHANNEL = 1 << 13,
    CLAP_PARAM_IS_MODULATABLE_PER_PORT    = 1 << 14,
    CLAP_PARAM_REQUIRES_PROCESS           = 1 << 15,
    CLAP_PARAM_IS_ENUM                    = 1 << 16
};
// Flag fields use this fixed 32-bit type rather than the enum, whose size the compiler may choose,
// so the struct has the same layout on both sides.
typedef uint32_t clap_param_info_flags;

typedef struct clap_param_info
{
    clap_id id;
    clap_param_info_flags flags;
    void* cookie;
    char name[CLAP_NAME_SIZE];
    char module[CLAP_PATH_SIZE];
    // min_value, max_value and default_value are doubles whatever the flags say, so a stepped or
    // enum parameter also reports its range as doubles.
    double min_value;
    double max_value;
    double default_value;
} clap_param_info_t;

typedef struct clap_plugin_params
{
    uint32_t (CLAP_ABI* count) (const clap_plugin_t* plugin);
    // get_info takes a position from 0 to count − 1, while get_value, value_to_text and
    // text_to_value take the clap_id found in the filled info, so a caller walks the indices once
    // to learn the ids.
    bool (CLAP_ABI* get_info) (const clap_plugin_t* plugin, uint32_t param_index, clap_param_info_t* param_info);
    bool (CLAP_ABI* get_value) (const clap_plugin_t* plugin, clap_id param_id, double* out_value);
    // Writes into the caller's buffer, whose size in bytes is out_buffer_capacity; the bool
    // reports whether it succeeded.
    bool (CLAP_ABI* value_to_text) (const clap_plugin_t* plugin, clap_id param_id, double value,
                                    char* out_buffer, uint32_t out_buffer_capacity);
    bool (CLAP_ABI* text_to_value) (const clap_plugin_t* plugin, clap_id param_id,
                                    const char* param_value_text, double* out_value);
    void (CLAP_ABI* flush) (const clap_plugin_t* plugin, const clap_input_events_t* in, const clap_output_events_t* out);
} clap_plugin_params_t;

// CLAP_PARAM_RESCAN_ALL is its own bit, 8, not the OR of the three before it, which would be 7, so
// a test for one of those bits alone does not see a rescan-all request.
enum
{
    CLAP_PARAM_RESCAN_VALUES = 1 << 0,
    CLAP_PARAM_RESCAN_TEXT   = 1 << 1,
    CLAP_PARAM_RESCAN_INFO   = 1 << 2,
    CLAP_PARAM_RESCAN_ALL    = 1 << 3
};
typedef uint32_t clap_param_rescan_flags;

// CLAP_PARAM_CLEAR_ALL takes bit 0, and automations and modulations follow as 2 and 4, so passing
// 6 names both without setting the ALL bit.
enum
{
    CLAP_PARAM_CLEAR_ALL         = 1 << 0,
    CLAP_PARAM_CLEAR_AUTOMATIONS = 1 << 1,
    CLAP_PARAM_CLEAR_MODULATIONS = 1 << 2
};
typedef uint32_t clap_param_clear_flags;

typedef struct clap_host_params
{
    // flags is an OR of the CLAP_PARAM_RESCAN bits above.
    void (CLAP_ABI* rescan) (const clap_host_t* host, clap_param_rescan_flags flags);
    // flags is an OR of the CLAP_PARAM_CLEAR bits above, applied to param_id.
    void (CLAP_ABI* clear) (const clap_host_t* host, clap_id param_id, clap_param_clear_flags flags);
    void (CLAP_ABI* request_flush) (const clap_host_t* host);
} clap_host_params_t;

//==============================================================================
#define CLAP_EXT_STATE "clap.state"

typedef struct clap_plugin_state
{
    // Both work through the stream objects from ClapCore.h, and each returns false when the save
    // or load fails.
    bool (CLAP_ABI* save) (const clap_plugin_t* plugin, const clap_ostream_t* stream);
    bool (CLAP_ABI* load) (const clap_plugin_t* plugin, const clap_istream_t* stream);
} clap_plugin_state_t;

//==============================================================================
#define CLAP_EXT_RENDER "clap.render"

// The two modes are 0 and 1 and travel as the int32_t clap_plugin_render_mode, not as the enum
// type, so their width is fixed.
enum
{
    CLAP_RENDER_REALTIME = 0,
    CLAP_RENDER_OFFLINE  = 1
};
typedef int32_t clap_plugin_render_mode;

typedef struct clap_plugin_render
{
    bool (CLAP_ABI* has_hard_realtime_requirement) (const clap_plugin_t* plugin);
    // Takes CLAP_RENDER_REALTIME or CLAP_RENDER_OFFLINE; the bool reports whether the mode was
    // taken.
    bool (CLAP_ABI* set) (const clap_plugin_t* plugin, clap_plugin_render_mode mode);
} clap_plugin_render_t;

//==============================================================================
#define CLAP_EXT_NOTE_PORTS "clap.note-ports"

typedef struct clap_note_port_info
{
    clap_id id;
    uint32_t supported_dialects;
    uint32_t preferred_dialect;
    char name[CLAP_NAME_SIZE];
} clap_note_port_info_t;

typedef struct clap_plugin_note_ports
{
    uint32_t (CLAP_ABI* count) (const clap_plugin_t* plugin, bool is_input);
    bool (CLAP_ABI* get) (const clap_plugin_t* plugin, uint32_t index, bool is_input, clap_note_port_info_t* info);
} clap_plugin_note_ports_t;

#define CLAP_EXT_NOTE_NAME "clap.note-name"

typedef struct clap_note_name
{
    char name[CLAP_NAME_SIZE];
    int16_t port;
    int16_t key;
    int16_t channel;
} clap_note_name_t;

typedef struct clap_plugin_note_name
{
    uint32_t (CLAP_ABI* count) (const clap_plugin_t* plugin);
    bool (CLAP_ABI* get) (const clap_plugin_t* plugin, uint32_t index, clap_note_name_t* note_name);
} clap_plugin_note_name_t;

//==============================================================================
#define CLAP_EXT_TRACK_INFO        "clap.track-info"
// A second id string for the track info extension, kept beside CLAP_EXT_TRACK_INFO so that either
// one can be matched.
#define CLAP_EXT_TRACK_INFO_COMPAT "clap.track-info.draft/1"

// These bits go in clap_track_info.flags, which is uint64_t, unlike the 32-bit flag fields
// elsewhere in this header.
enum
{
    CLAP_TRACK_INFO_HAS_TRACK_NAME     = 1 << 0,
    CLAP_TRACK_INFO_HAS_TRACK_COLOR    = 1 << 1,
    CLAP_TRACK_INFO_HAS_AUDIO_CHANNEL  = 1 << 2,
    CLAP_TRACK_INFO_IS_FOR_RETURN_TRACK = 1 << 3,
    CLAP_TRACK_INFO_IS_FOR_BUS         = 1 << 4,
    CLAP_TRACK_INFO_IS_FOR_MASTER      = 1 << 5
};

// Four single-byte channels with alpha first, so the struct is 4 bytes with no padding.
typedef struct clap_color
{
    uint8_t alpha;
    uint8_t red;
    uint8_t green;
    uint8_t blue;
} clap_color_t;

typedef struct clap_track_info
{
    uint64_t flags;
    char name[CLAP_NAME_SIZE];
    clap_color_t color;
    int32_t audio_channel_count;
    const char* audio_port_type;
} clap_track_info_t;

typedef struct clap_plugin_track_info
{
    void (CLAP_ABI* changed) (const clap_plugin_t* plugin);
} clap_plugin_track_info_t;

typedef struct clap_host_track_info
{
    bool (CLAP_ABI* get) (const clap_host_t* host, clap_track_info_t* info);
} clap_host_track_info_t;

//==============================================================================
#define CLAP_EXT_TIMER_SUPPORT "clap.timer-support"

typedef struct clap_plugin_timer_support
{
    void (CLAP_ABI* on_timer) (const clap_plugin_t* plugin, clap_id timer_id);
} clap_plugin_timer_support_t;

typedef struct clap_host_timer_support
{
    // The new id comes back through timer_id; on_timer and unregister_timer both take a clap_id,
    // so the plug-in keeps the written value to tell its timers apart and to stop them.
    bool (CLAP_ABI* register_timer) (const clap_host_t* host, uint32_t period_ms, clap_id* timer_id);
    bool (CLAP_ABI* unregister_timer) (const clap_host_t* host, clap_id timer_id);
} clap_host_timer_support_t;

#define CLAP_EXT_POSIX_FD_SUPPORT "clap.posix-fd-support"

// READ, WRITE and ERROR are 1, 2 and 4; register_fd and modify_fd take their OR, such as 3 to
// watch an fd for both reading and writing.
enum
{
    CLAP_POSIX_FD_READ  = 1 << 0,
    CLAP_POSIX_FD_WRITE = 1 << 1,
    CLAP_POSIX_FD_ERROR = 1 << 2
};
typedef uint32_t clap_posix_fd_flags_t;

typedef struct clap_plugin_posix_fd_support
{
    void (CLAP_ABI* on_fd) (const clap_plugin_t* plugin, int fd, clap_posix_fd_flags_t flags);
} clap_plugin_posix_fd_support_t;

typedef struct clap_host_posix_fd_support
{
    bool (CLAP_ABI* register_fd) (const clap_host_t* host, int fd, clap_posix_fd_flags_t flags);
    bool (CLAP_ABI* modify_fd) (const clap_host_t* host, int fd, clap_posix_fd_flags_t flags);
    bool (CLAP_ABI* unregister_fd) (const clap_host_t* host, int fd);
} clap_host_posix_fd_support_t;

//==============================================================================
#define CLAP_EXT_GUI "clap.gui"
#define CLAP_WINDOW_API_X11 "x11"
#define CLAP_WINDOW_API_WIN32 "win32"

// An X11 window is an integer id, not a pointer, so it gets its own member in the union below.
typedef unsigned long clap_xwnd;

// api says which union member is meant: CLAP_WINDOW_API_X11 goes with x11 and
// CLAP_WINDOW_API_WIN32 with win32, while ptr reads any of the pointer members.
typedef struct clap_window
{
    const char* api;
    union
    {
        void* cocoa;
        clap_xwnd x11;
        void* win32;
        void* ptr;
    };
} clap_window_t;

typedef struct clap_gui_resize_hints
{
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    uint32_t aspect_ratio_width;
    uint32_t aspect_ratio_height;
} clap_gui_resize_hints_t;

typedef struct clap_plugin_gui
{
    // API names are passed as C strings such as CLAP_WINDOW_API_X11, together with whether the
    // window floats; create takes the same pair.
    bool (CLAP_ABI* is_api_supported) (const clap_plugin_t* plugin, const char* api, bool is_floating);
    bool (CLAP_ABI* get_preferred_api) (const clap_plugin_t* plugin, const char** api, bool* is_floating);
    bool (CLAP_ABI* create) (const clap_plugin_t* plugin, const char* api, bool is_floating);
    void (CLAP_ABI* destroy) (const clap_plugin_t* plugin);
    bool (CLAP_ABI* set_scale) (const clap_plugin_t* plugin, double scale);
    bool (CLAP_ABI* get_size) (const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
    bool (CLAP_ABI* can_resize) (const clap_plugin_t* plugin);
    bool (CLAP_ABI* get_resize_hints) (const clap_plugin_t* plugin, clap_gui_resize_hints_t* hints);
    bool (CLAP_ABI* adjust_size) (const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
    bool (CLAP_ABI* set_size) (const clap_plugin_t* plugin, uint32_t width, uint32_t height);
    bool (CLAP_ABI* set_parent) (const clap_plugin_t* plugin, const clap_window_t* window);
    bool (CLAP_ABI* set_transient) (const clap_plugin_t* plugin, const clap_window_t* window);
    void (CLAP_ABI* suggest_title) (const clap_plugin_t* plugin, const char* title);
    bool (CLAP_ABI* show) (const clap_plugin_t* plugin);
    bool (CLAP_ABI* hide) (const clap_plugin_t* plugin);
} clap_plugin_gui_t;

typedef struct clap_host_gui
{
    void (CLAP_ABI* resize_hints_changed) (const clap_host_t* host);
    bool (CLAP_ABI* request_resize) (const clap_host_t* host, uint32_t width, uint32_t height);
    bool (CLAP_ABI* request_show) (const clap_host_t* host);
    bool (CLAP_ABI* request_hide) (const clap_host_t* host);
    void (CLAP_ABI* closed) (const clap_host_t* host, bool was_destroyed);
} clap_host_gui_t;

#ifdef __cplusplus
}
#endif

#if defined(__cplusplus) && UINTPTR_MAX == UINT64_MAX
// The sizes every 64-bit CLAP host lays these out with; a field moved or
// retyped above shows up here rather than as a crash in someone's host.
static_assert (sizeof (clap_plugin_descriptor_t) == 88, "descriptor layout");
static_assert (sizeof (clap_host_t) == 88, "host layout");
static_assert (sizeof (clap_plugin_t) == 96, "plug-in layout");
static_assert (sizeof (clap_event_header_t) == 16, "event header layout");
static_assert (sizeof (clap_event_param_value_t) == 56, "param value event layout");
static_assert (sizeof (clap_event_param_gesture_t) == 20, "gesture event layout");
static_assert (sizeof (clap_audio_buffer_t) == 32, "audio buffer layout");
static_assert (sizeof (clap_process_t) == 64, "process layout");
// port_type follows three 4-byte fields and the name, so padding lifts it to an 8-byte boundary,
// and the final in_place_pair is padded out to bring the total to 288.
static_assert (sizeof (clap_audio_port_info_t) == 288, "audio port info layout");
static_assert (sizeof (clap_param_info_t) == 1320, "param info layout");
static_assert (sizeof (clap_track_info_t) == 280, "track info layout");
// 8 bytes for the api pointer plus an 8-byte union whose size comes from its pointer members, even
// where unsigned long is only 4 bytes.
static_assert (sizeof (clap_window_t) == 16, "window layout");
// The three bools take bytes 0 to 2, one byte of padding aligns the two uint32_t fields to offset
// 4, and those add 8, giving 12.
static_assert (sizeof (clap_gui_resize_hints_t) == 12, "resize hints layout");
// clap_plugin_gui holds 15 function pointers, from is_api_supported to hide, and nothing else, so
// its size is exactly 15 pointers.
static_assert (sizeof (clap_plugin_gui_t) == 15 * sizeof (void*), "gui table layout");
#endif
