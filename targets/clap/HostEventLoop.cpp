#include "HostEventLoop.h"

#include <algorithm>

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
}

HostEventLoop::HostEventLoop()
{
    juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
}

HostEventLoop::~HostEventLoop()
{
    unregisterFds();
    juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);
}

void HostEventLoop::adoptCallingThread()
{
    auto* mm = juce::MessageManager::getInstance();

    if (! mm->isThisTheMessageThread())
        mm->setCurrentThreadAsMessageThread();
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

    for (int i = 0; i < maxDispatchesPerPump; ++i)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            break;
}

void HostEventLoop::handleFd (int fd)
{
    adoptCallingThread();
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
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
    const auto owner = std::find_if (clients.begin(), clients.end(), [] (const Client& c)
    {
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
