/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "plugin_rt_hooks.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

// glibc's own entry points, so the replacements below need no dlsym (which may
// itself allocate) to reach the real allocator.
extern "C"
{
    // Declared here so the replacements reach glibc's allocator under its internal names without
    // any lookup.
    void *__libc_malloc(size_t);
    void *__libc_calloc(size_t, size_t);
    void *__libc_realloc(void *, size_t);
    void *__libc_memalign(size_t, size_t);
    void __libc_free(void *);
}

namespace plenna::rthooks
{
namespace
{
// Set only while a Watch lives on this thread. Hooks running on other threads see false and count
// nothing.
thread_local bool watched{false};
// Shared by all threads and incremented with relaxed order. counted reads them after the watched
// work has been joined.
std::atomic<uint64_t> allocations{0}, locks{0}, sleeps{0};

/** The next definition of `name` after ours, looked up on first use (static
 * initialisers of other files may lock a mutex before ours have run). */
template <typename F> F realFunction(std::atomic<F> &slot, const char *name) noexcept
{
    // The acquire pairs with the release below, so a thread that sees a stored pointer sees a
    // usable one. A null slot means the lookup has not happened yet.
    auto f = slot.load(std::memory_order_acquire);
    if (!f)
    {
        // RTLD_NEXT finds the definition that follows this object in lookup order, so the hook
        // does not find itself.
        f = reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
        slot.store(f, std::memory_order_release);
    }
    return f;
}

void noteEvent(std::atomic<uint64_t> &counter) noexcept
{
    if (watched)
        counter.fetch_add(1, std::memory_order_relaxed);
}

using MutexLockFn = int (*)(pthread_mutex_t *);
using NanosleepFn = int (*)(const timespec *, timespec *);
using ClockNanosleepFn = int (*)(clockid_t, int, const timespec *, timespec *);

// One cached pointer per interposed function, null until that function is first called.
std::atomic<MutexLockFn> realMutexLock{nullptr}, realMutexTrylock{nullptr};
std::atomic<NanosleepFn> realNanosleep{nullptr};
std::atomic<ClockNanosleepFn> realClockNanosleep{nullptr};
} // namespace

Watch::Watch() noexcept { watched = true; }
Watch::~Watch() { watched = false; }

// These are three separate loads, so the snapshot is only consistent once no watched thread is
// still running.
Counts counted() noexcept
{
    return {allocations.load(), locks.load(), sleeps.load()};
}

void resetCounts() noexcept
{
    allocations = 0;
    locks = 0;
    sleeps = 0;
}
} // namespace plenna::rthooks


extern "C"
{
    void *malloc(size_t n)
    {
        // Each entry point that acquires memory counts one allocation when watched, then forwards
        // to glibc.
        plenna::rthooks::noteEvent(plenna::rthooks::allocations);
        return __libc_malloc(n);
    }
    void *calloc(size_t count, size_t n)
    {
        plenna::rthooks::noteEvent(plenna::rthooks::allocations);
        return __libc_calloc(count, n);
    }
    void *realloc(void *p, size_t n)
    {
        plenna::rthooks::noteEvent(plenna::rthooks::allocations);
        return __libc_realloc(p, n);
    }
    // This one and memalign both go to __libc_memalign.
    void *aligned_alloc(size_t alignment, size_t n)
    {
        plenna::rthooks::noteEvent(plenna::rthooks::allocations);
        return __libc_memalign(alignment, n);
    }
    void *memalign(size_t alignment, size_t n)
    {
        plenna::rthooks::noteEvent(plenna::rthooks::allocations);
        return __libc_memalign(alignment, n);
    }
    int posix_memalign(void **out, size_t alignment, size_t n)
    {
        plenna::rthooks::noteEvent(plenna::rthooks::allocations);
        auto *p = __libc_memalign(alignment, n);
        // On failure it returns ENOMEM and leaves *out as it was, as posix_memalign's contract
        // requires.
        if (!p)
            return ENOMEM;
        *out = p;
        return 0;
    }
    // Releasing memory is forwarded uncounted, so only acquisitions show in allocations.
    void free(void *p) { __libc_free(p); }

    int pthread_mutex_lock(pthread_mutex_t *m)
    {
        using namespace plenna::rthooks;
        // Lock and trylock each count one attempt, whether or not it succeeds. Unlocking is not
        // interposed.
        noteEvent(locks);
        return realFunction(realMutexLock, "pthread_mutex_lock")(m);
    }
    int pthread_mutex_trylock(pthread_mutex_t *m)
    {
        using namespace plenna::rthooks;
        noteEvent(locks);
        return realFunction(realMutexTrylock, "pthread_mutex_trylock")(m);
    }
    int nanosleep(const timespec *t, timespec *rest)
    {
        using namespace plenna::rthooks;
        // Both sleep entry points count one sleep each before forwarding.
        noteEvent(sleeps);
        return realFunction(realNanosleep, "nanosleep")(t, rest);
    }
    int clock_nanosleep(clockid_t clock, int flags, const timespec *t, timespec *rest)
    {
        using namespace plenna::rthooks;
        noteEvent(sleeps);
        return realFunction(realClockNanosleep, "clock_nanosleep")(clock, flags, t, rest);
    }
}
