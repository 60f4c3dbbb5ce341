/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstddef>
#include <string>

namespace clapvst3
{
/** Copies UTF-8 text into a zero-terminated UTF-16 buffer of `capacity` units, cut to fit. */
void utf8ToUtf16(const char *text, char16_t *out, size_t capacity);

/** Converts zero-terminated UTF-16 text to UTF-8; unpaired surrogates become U+FFFD. */
std::string utf16ToUtf8(const char16_t *text);
} // namespace clapvst3
