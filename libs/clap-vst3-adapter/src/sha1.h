/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace clapvst3
{
/** SHA-1 digest of a byte string (FIPS 180-4); used only to derive name-based UUIDs. */
std::array<uint8_t, 20> sha1(std::span<const uint8_t> data);
} // namespace clapvst3
