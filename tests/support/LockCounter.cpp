// Stands in for the pthread mutex calls of the whole process (a program's own
// definitions come before the C library's) and counts, per thread, while a
// ScopedLockCounter is open; the C library's own functions, found behind
// ours, do the locking.
#include "support/LockCounter.h"
#include "support/SanitizerBuild.h"

#include <dlfcn.h>
#include <pthread.h>

namespace
{
thread_local bool counting = false;
thread_local std::size_t locks = 0;
}

ScopedLockCounter::ScopedLockCounter()
{
    locks = 0;
    counting = true;
}

ScopedLockCounter::~ScopedLockCounter() { counting = false; }

std::size_t ScopedLockCounter::count() const { return locks; }

#if ! VESK_THREAD_SANITIZER
namespace
{
using MutexCall = int (*) (pthread_mutex_t*);

/** The C library's function of that name. Looked up on first use, which
        comes while the program starts on one thread. */
MutexCall next (MutexCall& cached, const char* name)
{
    if (cached == nullptr)
        cached = reinterpret_cast<MutexCall> (dlsym (RTLD_NEXT, name));

    return cached;
}

MutexCall nextLock = nullptr;
MutexCall nextTryLock = nullptr;
}

extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        if (counting)
            ++locks;

        return next (nextLock, "pthread_mutex_lock") (mutex);
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex)
    {
        if (counting)
            ++locks;

        return next (nextTryLock, "pthread_mutex_trylock") (mutex);
    }
}
#endif
