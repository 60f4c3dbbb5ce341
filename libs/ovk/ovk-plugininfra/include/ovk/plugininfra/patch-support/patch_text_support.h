/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstddef>
#include <optional>
#include <string>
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
    NoParams,
    /** Longer than any patch could be; nothing was read. */
    TooLong,
    /** Nested deeper than any patch is; nothing was read. */
    TooDeep,
    /**
     * Not well-formed XML, for example cut short (a damaged project, a file half
     * written): what preceded the fault was read, but the rest of the patch is unknown.
     */
    Malformed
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
 * The elements and character data of an XML text, ready for the XML parser, or
 * nothing when elements nest deeper than maxDepth.
 *
 * The parser recurses once per nesting level, so a text nested deeply enough would
 * exhaust the stack. The depth is measured here with the parser's own reading of
 * tags, attribute quotes and end tags; the markup a patch never uses and whose
 * extent the parser judges differently (declarations, comments, CDATA, processing
 * instructions, anything else after "<!" or "<?", and a "<" that starts no name)
 * is dropped, so that what the parser gets nests exactly as measured. Text of any
 * length that stays within the depth passes whole.
 */
std::optional<std::string> elementsWithinDepth(std::string_view text, size_t maxDepth);
} // namespace ovk::plugininfra::patch_support
