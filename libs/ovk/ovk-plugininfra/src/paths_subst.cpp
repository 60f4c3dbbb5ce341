/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/plugininfra/paths.h"

namespace ovk::plugininfra::paths
{
const char *installPrefix = "/usr/local";
} // namespace ovk::plugininfra::paths
