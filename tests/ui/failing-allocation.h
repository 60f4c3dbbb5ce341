/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

// Running out of memory on demand: the test executable that links this replaces the
// global operator new, which passes every request to malloc unless armed.

#include <cstddef>

namespace plenna_test
{
/**
 * While alive, the next request of at least `minBytes` made on a thread other than
 * the one that built it throws std::bad_alloc; later requests succeed. One at a time.
 */
class FailingAllocation
{
  public:
    explicit FailingAllocation(std::size_t minBytes);
    ~FailingAllocation();
    FailingAllocation(const FailingAllocation &) = delete;
    FailingAllocation &operator=(const FailingAllocation &) = delete;

    /** Requests refused so far (0 or 1). */
    int failures() const;
};
} // namespace plenna_test
