/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <string>
#include <string_view>

namespace ovk::plugininfra
{
/**
 * Shortens a source path to its part below the source root (the root and the
 * separator after it are dropped); a path outside the root comes back unchanged.
 * Pure; safe from any thread. Never throws.
 */
std::string fileTrunc(std::string_view path, std::string_view sourceRoot);
/** fileTrunc against the build's own source root. */
std::string fileTrunc(std::string_view path);
} // namespace ovk::plugininfra
