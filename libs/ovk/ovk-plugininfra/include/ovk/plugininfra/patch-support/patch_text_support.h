/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstddef>
#include <string_view>

namespace ovk::plugininfra::patch_support
{
/** What the patch reader made of a text; anything but Accepted is a rejection. */
enum struct StateReadResult
{
    Accepted,
    NoPatchElement,
    WrongId,
    NoVersion,
    NoParams
};

/** The reason of a rejection as the reader reports it ("Accepted" when accepted). */
const char *toString(StateReadResult r);

/**
 * One complaint line on standard error, flushed: file, ":", line, then the message
 * with no blank in between (messages that want one bring it).
 */
void complain(const char *file, int line, std::string_view message);

/**
 * The length of the longest prefix of text of at most maxBytes bytes that does not
 * end inside a UTF-8 sequence. Bytes that are not valid UTF-8 count as characters
 * of their own.
 */
size_t utf8PrefixLength(std::string_view text, size_t maxBytes);

/**
 * The length of the longest prefix of text that holds at most maxTags "<" characters.
 * The XML parser recurses once per nesting level, so a text nested deeply enough
 * would exhaust the stack; bounding the tags bounds the depth.
 */
size_t tagLimitedPrefixLength(std::string_view text, size_t maxTags);
} // namespace ovk::plugininfra::patch_support
