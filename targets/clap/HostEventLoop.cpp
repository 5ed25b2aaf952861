#include "HostEventLoop.h"

namespace vesk::clap
{
void HostEventLoop::adoptCallingThread()
{
    auto* mm = juce::MessageManager::getInstance();

    if (! mm->isThisTheMessageThread())
        mm->setCurrentThreadAsMessageThread();
}
} // namespace vesk::clap

#if ! JUCE_WINDOWS
#include "WindowSystemFlush.h"

#include <algorithm>
#include <atomic>

#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace juce
{
// The framework's own dispatcher for Linux (juce_linux_Messaging.cpp); the
// plug-in clients of the framework drive their hosts' loops through it too.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace vesk::clap
{
namespace
{
    // Enough to empty a normal queue in one tick, few enough that a flood of
    // messages cannot starve the host.
    constexpr int maxDispatchesPerPump = 256;

    // Forks this process took part in, and whether it was ever the child.
    std::atomic<int> forks { 0 };
    std::atomic<bool> isForkedChild { false };

    void countForkInParent() { forks.fetch_add (1, std::memory_order_relaxed); }

    void countForkInChild()
    {
        forks.fetch_add (1, std::memory_order_relaxed);
        isForkedChild.store (true, std::memory_order_relaxed);
    }

    void watchForks()
    {
        [[maybe_unused]] static const bool watching = pthread_atfork (nullptr, countForkInParent, countForkInChild) == 0;
    }

    /** Whether the descriptor is one end of an unnamed local stream socket
        pair, as the framework's queue is; the X server's socket has a name. */
    bool isSocketPairEnd (int fd)
    {
        int type = 0;
        socklen_t typeLength = sizeof (type);
        sockaddr_un peer {};
        socklen_t peerLength = sizeof (peer);

        return getsockopt (fd, SOL_SOCKET, SO_TYPE, &type, &typeLength) == 0 && type == SOCK_STREAM
               && getpeername (fd, reinterpret_cast<sockaddr*> (&peer), &peerLength) == 0
               && peer.sun_family == AF_UNIX && peerLength <= sizeof (sa_family_t);
    }
}

HostEventLoop::HostEventLoop()
{
    watchForks();
    forksSeen = forks.load (std::memory_order_relaxed);

    // Made with the framework's message loop, just before us: its queue's
    // socket is the one socket pair it watches.
    for (auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
        if (isSocketPairEnd (fd))
            queueFd = fd;

    juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
}

HostEventLoop::~HostEventLoop()
{
    unregisterFds();
    juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);
}

void HostEventLoop::attach (const clap_host_t& host, const clap_host_posix_fd_support_t* fdSupport)
{
    if (std::any_of (clients.begin(), clients.end(), [&] (const Client& c) { return c.host == &host; }))
        return;

    unregisterFds();
    clients.push_back ({ &host, fdSupport });
    registerFds();
}

void HostEventLoop::detach (const clap_host_t& host)
{
    unregisterFds();
    clients.erase (std::remove_if (clients.begin(), clients.end(), [&] (const Client& c) { return c.host == &host; }),
                   clients.end());
    registerFds();
}

void HostEventLoop::pump()
{
    adoptCallingThread();
    followFork();

    // A forked child keeps off the X11 connection it inherited: what comes
    // in on it is the parent's.
    if (! windowSystemShared)
        for (int i = 0; i < maxDispatchesPerPump; ++i)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                break;

    if (queueShared)
        dispatchSharedQueue();
}

void HostEventLoop::handleFd (int fd)
{
    adoptCallingThread();
    followFork();

    if (queueShared && fd == queueFd)
        dispatchSharedQueue();
    else if (! windowSystemShared)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
}

bool HostEventLoop::canServeEditor()
{
    followFork();
    return ! windowSystemShared && (! forkedSinceStart || queueShared);
}

void HostEventLoop::followFork()
{
    const auto forksNow = forks.load (std::memory_order_relaxed);

    if (forksNow == forksSeen)
        return;

    forksSeen = forksNow;
    forkedSinceStart = true;

    // Nothing of the framework has run here since the fork, so a connection
    // that exists now was made before it, and in a child it is the parent's.
    windowSystemShared = windowSystemShared
                         || (isForkedChild.load (std::memory_order_relaxed) && isWindowSystemOpen());

    // After a fork both processes hold the same queue socket: the framework
    // counts the wake-up bytes it wrote and reads as many back, blocking,
    // so one that the other process took leaves it waiting forever. Reads
    // that never block, and the queue served on every tick whether or not a
    // byte came, keep each process's messages flowing.
    if (queueFd >= 0)
    {
        const auto flags = fcntl (queueFd, F_GETFL);
        queueShared = flags != -1 && fcntl (queueFd, F_SETFL, flags | O_NONBLOCK) == 0;
    }
}

void HostEventLoop::dispatchSharedQueue()
{
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (queueFd);

    // The queue is empty now. Bytes left in the socket woke nobody of ours
    // or belong to the other process, which serves its queue on its ticks
    // too; left there they would keep the host's poll awake for good.
    char bytes[64];

    while (read (queueFd, bytes, sizeof (bytes)) > 0)
    {
    }
}

void HostEventLoop::fdCallbacksChanged()
{
    // The framework has no call for a single descriptor, so re-register the
    // whole set with the owning host.
    unregisterFds();
    registerFds();
}

void HostEventLoop::unregisterFds()
{
    if (fdOwner != nullptr)
        for (auto fd : registeredFds)
            fdOwner->fdSupport->unregister_fd (fdOwner->host, fd);

    registeredFds.clear();
    fdOwner = nullptr;
}

void HostEventLoop::registerFds()
{
    const auto owner = std::find_if (clients.begin(), clients.end(), [] (const Client& c) {
        return c.fdSupport != nullptr && c.fdSupport->register_fd != nullptr && c.fdSupport->unregister_fd != nullptr;
    });

    if (owner == clients.end())
        return;

    fdOwner = &*owner;

    for (auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
        if (fdOwner->fdSupport->register_fd (fdOwner->host, fd, CLAP_POSIX_FD_READ | CLAP_POSIX_FD_ERROR))
            registeredFds.push_back (fd);
}

} // namespace vesk::clap
#endif
