#pragma once

#include <atomic>
#include <cstddef>

/** Counts heap allocations made by the calling thread while a scope is open,
    so tests can prove that audio callbacks allocate nothing. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    std::size_t count() const;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;
};
