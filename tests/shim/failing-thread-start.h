/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

// Thread starts made to fail, as when the system has no threads left: the test
// executable defines pthread_create itself (std::thread reaches it through
// libstdc++), and passes every start on to the C library's unless armed.

namespace plenna_test
{
/**
 * While alive, the `firstFailing`-th thread start from now on (counting from 1)
 * and every later one fail with EAGAIN. One at a time; main thread.
 */
class FailingThreadStarts
{
  public:
    explicit FailingThreadStarts(int firstFailing);
    ~FailingThreadStarts();
    FailingThreadStarts(const FailingThreadStarts &) = delete;
    FailingThreadStarts &operator=(const FailingThreadStarts &) = delete;

    /** Thread starts asked for since construction, failed or not. */
    int attempts() const;
};
} // namespace plenna_test
