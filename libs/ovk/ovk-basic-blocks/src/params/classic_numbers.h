/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <optional>
#include <string_view>

// Typed value texts are read in the classic locale, as patch texts are: under a
// decimal-comma locale "12.5" still means 12.5.
namespace ovk::basic_blocks::params::detail
{
/**
 * The number at the start of text (leading blanks, sign, digits, point, exponent,
 * "inf", "nan"; the rest ignored, so "12.5 Hz" reads 12.5). Nothing when the text
 * starts with no number or the number is out of single-precision range.
 */
std::optional<float> readClassicFloat(std::string_view text);

/**
 * Whether a number the readers take from text is no finite single-precision value:
 * "inf", "nan" or one out of range such as "1e400", at the start of the text or
 * after a "/" (where the fraction forms read), with or without blanks and units.
 */
bool holdsNonFiniteNumber(std::string_view text);

/**
 * The integer at the start of text (leading blanks and sign allowed); 0 when there
 * are no digits; saturated to the int range.
 */
int readLeadingInteger(std::string_view text);
} // namespace ovk::basic_blocks::params::detail
