/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

// Natural-order comparison of NUL-terminated byte texts: runs of digits compare
// by value (A9 before A10), white space is skipped wherever it stands. Runs
// starting with 0 compare as fractions (05 before 5). Not a total order on
// distinct texts ("a b" equals "ab"). Stateless; safe from any thread.
namespace ovk::plugininfra
{
/** -1, 0 or +1 as a sorts before, with or after b; `foldCase` ignores letter case. */
int strnatcmp0(const char *a, const char *b, bool foldCase);
/** Natural order, letter case counting. */
int strnatcmp(const char *a, const char *b);
/** Natural order, letter case ignored. */
int strnatcasecmp(const char *a, const char *b);
} // namespace ovk::plugininfra
