/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace clapvst3
{
using ClassId = std::array<uint8_t, 16>;

/**
 * The VST3 class id of a CLAP plug-in, derived from its CLAP id alone.
 *
 * Rule: a name-based UUID in the version 5 style, i.e. the first 16 bytes of
 * SHA-1(namespace || plugin id in UTF-8), with byte 6's high nibble set to 5 and
 * byte 8's two high bits set to 10. The namespace is our own fixed UUID
 * ed342134-06b6-4370-b3d9-37edc6d42ac8. The 16 bytes are the TUID in order.
 * Saved host projects refer to plug-ins by this id, so neither the rule nor the
 * namespace may ever change.
 */
ClassId classIdForPluginId(std::string_view clapPluginId);
} // namespace clapvst3
