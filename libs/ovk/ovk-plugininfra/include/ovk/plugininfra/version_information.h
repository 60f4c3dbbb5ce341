/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

namespace ovk::plugininfra
{
/** Build information, fixed when the library is configured. */
struct VersionInformation
{
    /** The build's version string (the plug-in descriptor's version). */
    static const char *project_version_and_hash;
    /** The version as shown to the user. */
    static const char *project_version_display;
    /** Absolute path of the source tree; log lines show paths below it. */
    static const char *cmake_source_dir;
};
} // namespace ovk::plugininfra
