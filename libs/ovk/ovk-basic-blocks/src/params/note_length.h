/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <optional>
#include <string>

namespace ovk::basic_blocks::params::detail
{
/**
 * The note length that y stands for, where 2^(y - 1) is the length in whole notes
 * with its fraction snapped to plain, triplet (4/3) or dotted (3/2): 0 is
 * "1/2 note", 1 "whole note", 0.585 "1/2 dotted", 3 "4 whole notes". Nothing when y
 * is not finite or the note count would not fit an int.
 */
std::optional<std::string> noteLengthText(float y);
} // namespace ovk::basic_blocks::params::detail
