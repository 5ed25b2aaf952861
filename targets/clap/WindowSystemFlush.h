#pragma once

namespace vesk::clap
{
/** Sends the framework's pending X11 requests to the server. */
void flushWindowSystem();
}
