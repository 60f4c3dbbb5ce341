/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

namespace clap::helpers
{

/** What the plug-in base does after it has logged a misbehaving call. */
enum class MisbehaviourHandler
{
    Ignore = 0,    ///< log it and go on
    Terminate = 1, ///< log it, then end the process (for test hosts and debugging)
};

/** How much of the host's calling discipline the plug-in base checks. */
enum class CheckingLevel
{
    None = 0,    ///< forward every call unchecked
    Minimal = 1, ///< lifecycle order, indexes in range, null arguments
    Maximal = 2, ///< as Minimal, plus main/audio thread (when the host offers thread-check)
};

} // namespace clap::helpers
