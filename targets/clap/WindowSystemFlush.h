#pragma once

namespace vesk::clap
{
#if defined(_WIN32)
// Win32 carries out a window request when it is made; nothing waits in a
// buffer for the event loop.
inline void flushWindowSystem() {}
#else
/** Sends the framework's pending X11 requests to the server. */
void flushWindowSystem();

/** Whether the framework holds a connection to the X server. */
bool isWindowSystemOpen();
#endif
}
