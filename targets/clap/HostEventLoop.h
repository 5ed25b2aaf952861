#pragma once

#include "abi/ClapExtensions.h"

#include <juce_events/juce_events.h>

#if JUCE_WINDOWS
namespace vesk::clap
{
/** On Windows the framework's messages go to a hidden window owned by the
    thread that started it, the host's main thread, and the host's own message
    loop on that thread delivers them, timers and painting included. There is
    nothing to drive; the calls are the Linux loop's so that an instance does
    the same everywhere. */
class HostEventLoop
{
public:
    /** The editor runs without the host's timer or descriptors. */
    static constexpr bool needsHostCalls = false;

    void attach (const clap_host_t&, const clap_host_posix_fd_support_t*) {}
    void detach (const clap_host_t&) {}
    void pump() {}
    void handleFd (int) {}
    static void adoptCallingThread();
    bool canServeEditor() const noexcept { return true; }
    bool sharesQueue() const noexcept { return false; }
};

} // namespace vesk::clap
#else
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <vector>

namespace vesk::clap
{
/** Runs the framework's message loop on the host's main thread.

    On Linux the framework's messages, timers and X11 events all arrive on file
    descriptors. A CLAP host owns the main thread and its loop, so each
    plug-in instance hands us its host's posix-fd-support (and its own timer
    ticks); every descriptor the framework watches is registered with exactly
    one of those hosts at a time, and moved to another when that instance goes
    away or when the framework's set of descriptors changes.

    One per process, shared by the instances (juce::SharedResourcePointer);
    main thread only. */
class HostEventLoop : private juce::LinuxEventLoopInternal::Listener
{
public:
    /** The editor is painted only while the host calls us. */
    static constexpr bool needsHostCalls = true;

    HostEventLoop();
    ~HostEventLoop() override;

    /** An instance whose host can call us back. Passing a host without
        posix-fd-support is fine: that instance then only pumps on its timer. */
    void attach (const clap_host_t& host, const clap_host_posix_fd_support_t* fdSupport);
    void detach (const clap_host_t& host);

    /** Dispatches whatever is pending, bounded so that a busy queue cannot
        hold the host's main thread. */
    void pump();

    /** The host saw activity on one of the descriptors we registered. */
    void handleFd (int fd);

    /** Makes the calling thread, which a CLAP host guarantees to be its main
        thread, the framework's message thread. */
    static void adoptCallingThread();

    /** Whether an editor can run in this process. Not in a forked child
        that inherited the framework's X11 connection (it is the parent's),
        nor after a fork where the framework's queue could not be made safe
        to share. */
    bool canServeEditor();

    /** Whether the framework's queue is shared with a process forked from
        this one; its messages then also need the host's timer. */
    bool sharesQueue() const noexcept { return queueShared; }

private:
    struct Client
    {
        const clap_host_t* host;
        const clap_host_posix_fd_support_t* fdSupport;
    };

    void fdCallbacksChanged() override;
    void unregisterFds();
    void registerFds();
    void followFork();
    void dispatchSharedQueue();

    std::vector<Client> clients;
    const Client* fdOwner = nullptr;
    std::vector<int> registeredFds;

    // The read end of the framework's message queue, a socket pair made when
    // its message loop starts; -1 where it could not be told apart.
    int queueFd = -1;
    int forksSeen = 0;
    bool forkedSinceStart = false;
    bool queueShared = false;
    bool windowSystemShared = false;

    JUCE_DECLARE_NON_COPYABLE (HostEventLoop)
};

} // namespace vesk::clap
#endif
