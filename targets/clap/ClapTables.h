#pragma once

#include "abi/ClapExtensions.h"

/** The C function tables a host calls: the plug-in's own calls and one table
    per extension. Each entry checks the pointers it is given and forwards to
    the ClapPlugin behind the clap_plugin_t. */
namespace vesk::clap::tables
{
void fillPluginCalls (clap_plugin_t& plugin);

extern const clap_plugin_audio_ports_t audioPorts;
extern const clap_plugin_latency_t latency;
extern const clap_plugin_tail_t tail;
extern const clap_plugin_params_t params;
extern const clap_plugin_state_t state;
extern const clap_plugin_render_t render;
extern const clap_plugin_note_ports_t notePorts;
extern const clap_plugin_note_name_t noteName;
extern const clap_plugin_track_info_t trackInfo;
extern const clap_plugin_timer_support_t timerSupport;
extern const clap_plugin_posix_fd_support_t posixFdSupport;
extern const clap_plugin_gui_t gui;
} // namespace vesk::clap::tables
