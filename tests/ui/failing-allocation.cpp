/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "failing-allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace
{
// Set only by the FailingAllocation constructor; allocate reads it only after seeing armed true,
// so the arming test's own thread keeps allocating freely while another thread's request is
// refused.
std::atomic<bool> armed{false};
std::atomic<std::size_t> threshold{0};
std::atomic<int> refused{0};
std::thread::id armingThread;

void *allocate(std::size_t bytes)
{
    // The exchange is tried last, so that among threads passing the cheaper checks at once only
    // the one that flips armed from true to false refuses; each arming therefore refuses at most
    // one request.
    if (armed.load() && bytes >= threshold.load() && std::this_thread::get_id() != armingThread &&
        armed.exchange(false))
    {
        ++refused;
        return nullptr;
    }
    // A zero-byte request asks malloc for one byte, so operator new(0) does not get a null back
    // from malloc(0) and throw.
    return std::malloc(bytes ? bytes : 1);
}
} // namespace

// Every non-aligned form is replaced and exported (the tree builds with hidden
// visibility), so memory from these is never freed by another library's delete.
#define PLENNA_EXPORTED __attribute__((visibility("default")))

PLENNA_EXPORTED void *operator new(std::size_t bytes)
{
    if (void *p = allocate(bytes))
        return p;
    throw std::bad_alloc();
}
PLENNA_EXPORTED void *operator new[](std::size_t bytes) { return operator new(bytes); }
PLENNA_EXPORTED void *operator new(std::size_t bytes, const std::nothrow_t &) noexcept { return allocate(bytes); }
PLENNA_EXPORTED void *operator new[](std::size_t bytes, const std::nothrow_t &) noexcept { return allocate(bytes); }
PLENNA_EXPORTED void operator delete(void *p) noexcept { std::free(p); }
PLENNA_EXPORTED void operator delete[](void *p) noexcept { std::free(p); }
PLENNA_EXPORTED void operator delete(void *p, std::size_t) noexcept { std::free(p); }
PLENNA_EXPORTED void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
PLENNA_EXPORTED void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
PLENNA_EXPORTED void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }

namespace plenna_test
{
FailingAllocation::FailingAllocation(std::size_t minBytes)
{
    armingThread = std::this_thread::get_id();
    threshold = minBytes;
    refused = 0;
    // Armed is written after threshold and refused, so a thread that sees it true also sees this
    // arming's threshold and a reset count.
    armed = true;
}

FailingAllocation::~FailingAllocation() { armed = false; }

int FailingAllocation::failures() const { return refused.load(); }
} // namespace plenna_test
