#include "BlockingCallCounter.h"

#include <atomic>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SKYFOLD_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SKYFOLD_SANITIZED 1
#endif

namespace
{
thread_local int armed = 0;
std::atomic<std::size_t> lockCalls{0};
std::atomic<std::size_t> writeCalls{0};
} // namespace

#ifndef SKYFOLD_SANITIZED
#include <dlfcn.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
void note(std::atomic<std::size_t>& calls)
{
    if (armed > 0)
        calls.fetch_add(1, std::memory_order_relaxed);
}

// The C library's function behind `name`, looked up on first use (dlsym takes no lock of the
// kinds counted here, so the look-up does not come back through these definitions).
template <typename Function> Function next(Function& cached, const char* name)
{
    if (cached == nullptr)
        cached = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
    return cached;
}

using MutexCall = int (*)(pthread_mutex_t*);
using RwlockCall = int (*)(pthread_rwlock_t*);
MutexCall realMutexLock = nullptr, realMutexTrylock = nullptr;
RwlockCall realRdlock = nullptr, realWrlock = nullptr;
ssize_t (*realWrite)(int, const void*, size_t) = nullptr;
ssize_t (*realSend)(int, const void*, size_t, int) = nullptr;
} // namespace

extern "C"
{
    int pthread_mutex_lock(pthread_mutex_t* mutex)
    {
        note(lockCalls);
        return next(realMutexLock, "pthread_mutex_lock")(mutex);
    }
    int pthread_mutex_trylock(pthread_mutex_t* mutex)
    {
        note(lockCalls);
        return next(realMutexTrylock, "pthread_mutex_trylock")(mutex);
    }
    int pthread_rwlock_rdlock(pthread_rwlock_t* lock)
    {
        note(lockCalls);
        return next(realRdlock, "pthread_rwlock_rdlock")(lock);
    }
    int pthread_rwlock_wrlock(pthread_rwlock_t* lock)
    {
        note(lockCalls);
        return next(realWrlock, "pthread_rwlock_wrlock")(lock);
    }
    ssize_t write(int fd, const void* data, size_t size)
    {
        note(writeCalls);
        return next(realWrite, "write")(fd, data, size);
    }
    ssize_t send(int fd, const void* data, size_t size, int flags)
    {
        note(writeCalls);
        return next(realSend, "send")(fd, data, size, flags);
    }
}
#endif

namespace skyfold::test
{

BlockingCallCounter::BlockingCallCounter()
{
    lockCalls.store(0);
    writeCalls.store(0);
    ++armed;
}

BlockingCallCounter::~BlockingCallCounter()
{
    --armed;
}

bool BlockingCallCounter::available()
{
#ifdef SKYFOLD_SANITIZED
    return false;
#else
    return true;
#endif
}

std::size_t BlockingCallCounter::locks() const
{
    return lockCalls.load();
}

std::size_t BlockingCallCounter::writes() const
{
    return writeCalls.load();
}

} // namespace skyfold::test
