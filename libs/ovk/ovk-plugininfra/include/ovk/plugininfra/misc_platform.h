/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

namespace ovk::plugininfra::misc_platform
{
/** Whether the desktop prefers a dark appearance; this platform offers no query, so true. */
bool isDarkMode();
/** Gives the process a console for diagnostics; a Linux process already has one, so nothing. */
void allocateConsole();
} // namespace ovk::plugininfra::misc_platform
