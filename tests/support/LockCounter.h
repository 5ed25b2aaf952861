#pragma once

#include <cstddef>

/** Counts the mutexes the calling thread locks (or tries to) while a scope is
    open, so tests can prove that audio callbacks take no lock. It sees every
    pthread mutex taken through the process's dynamic symbols, which covers
    the framework's critical sections and std::mutex in a plug-in the test
    loads; the test program must export its symbols (ENABLE_EXPORTS). */
class ScopedLockCounter
{
public:
    ScopedLockCounter();
    ~ScopedLockCounter();

    std::size_t count() const;

    ScopedLockCounter (const ScopedLockCounter&) = delete;
    ScopedLockCounter& operator= (const ScopedLockCounter&) = delete;
};
