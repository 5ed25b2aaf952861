#pragma once

namespace vesk::clap
{
/** Sends the framework's pending X11 requests to the server. */
void flushWindowSystem();

/** Whether the framework holds a connection to the X server. */
bool isWindowSystemOpen();
}
