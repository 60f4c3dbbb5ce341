/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstdint>

namespace plenna::rthooks
{
/** What the watched thread did that an audio thread must not do. */
struct Counts
{
    uint64_t allocations{0};
    uint64_t locks{0};
    uint64_t sleeps{0};
};

/**
 * Counts allocations, mutex locks and sleeps of the calling thread while a
 * `Watch` lives on it. The hooks replace the process's allocator entry points
 * and interpose pthread_mutex_lock and nanosleep, so they see the plug-in's
 * calls too; other threads are not counted.
 */
class Watch
{
  public:
    Watch() noexcept;
    ~Watch();
    Watch(const Watch &) = delete;
    Watch &operator=(const Watch &) = delete;
};

/** Everything counted so far, on every thread, while watched. */
Counts counted() noexcept;
void resetCounts() noexcept;
} // namespace plenna::rthooks
