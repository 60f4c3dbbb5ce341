/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/plugininfra/misc_platform.h"

namespace ovk::plugininfra::misc_platform
{
bool isDarkMode() { return true; }

void allocateConsole() {}
} // namespace ovk::plugininfra::misc_platform
