/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "failing-thread-start.h"

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <pthread.h>

namespace
{
std::atomic<bool> armed{false};
std::atomic<int> attemptCount{0};
std::atomic<int> failFrom{0};

using CreateFn = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
} // namespace

// Exported (the tree builds with hidden visibility), so the dynamic linker binds
// libstdc++'s call here rather than to the C library.
extern "C" __attribute__((visibility("default"))) int pthread_create(pthread_t *thread, const pthread_attr_t *attr,
                                                                     void *(*start)(void *), void *arg)
{
    static const auto next = reinterpret_cast<CreateFn>(dlsym(RTLD_NEXT, "pthread_create"));
    if (armed.load() && ++attemptCount >= failFrom.load())
        return EAGAIN;
    return next(thread, attr, start, arg);
}

namespace plenna_test
{
FailingThreadStarts::FailingThreadStarts(int firstFailing)
{
    attemptCount = 0;
    failFrom = firstFailing;
    armed = true;
}

FailingThreadStarts::~FailingThreadStarts() { armed = false; }

int FailingThreadStarts::attempts() const { return attemptCount.load(); }
} // namespace plenna_test
