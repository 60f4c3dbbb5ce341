/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

// Checks inside a death-test child, where gtest's own expectations cannot report back:
// a failed check ends the child with an exit code of its own, saying what failed.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace plenna_test
{
/** The exit code of a death-test child whose own check failed. */
constexpr int failedCheck = 87;

/** In a death-test child: a failed check ends it, saying what failed. */
inline void require(bool ok, const std::string &what)
{
    if (ok)
        return;
    std::fprintf(stderr, "Failed: %s\n", what.c_str());
    std::_Exit(failedCheck);
}
} // namespace plenna_test
