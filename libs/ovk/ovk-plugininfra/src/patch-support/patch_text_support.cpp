/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/plugininfra/patch-support/patch_text_support.h"

#include <algorithm>
#include <cctype>
#include <iostream>

namespace ovk::plugininfra::patch_support
{
// Gives readable text for each read outcome; a value outside the enumerators falls through to
// Unknown.
const char *toString(StateReadResult r)
{
    switch (r)
    {
    case StateReadResult::Accepted:
        return "Accepted";
    case StateReadResult::NoPatchElement:
        return "No Patch Element";
    case StateReadResult::WrongId:
        return "Wrong ID in patch file";
    case StateReadResult::NoVersion:
        return "No Version in Patch";
    case StateReadResult::NoParams:
        return "No Params Element";
    case StateReadResult::TooLong:
        return "Patch text too long";
    case StateReadResult::TooDeep:
        return "Patch text nested too deeply";
    case StateReadResult::Malformed:
        return "Patch text malformed or cut short";
    }
    return "Unknown";
}

void complain(const char *file, int line, std::string_view message)
{
    std::cerr << file << ":" << line << message << std::endl;
}

// Returns the longest prefix of at most maxBytes that does not split a UTF-8 character. For
// example, take maxBytes 5 over "abcd" followed by a three-byte character at bytes 4 to 6. text[5]
// is a continuation byte, len backs up to 4, and byte 4 is a lead byte, so 4 is returned.
size_t utf8PrefixLength(std::string_view text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text.size();
    auto isContinuation = [&](size_t i) {
        return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
    };
    // text[maxBytes] is the first byte cut off; back up to the start of its character,
    // but never further than one sequence can reach.
    size_t len = maxBytes;
    constexpr size_t longestSequence{4};
    while (len > 0 && maxBytes - len < longestSequence - 1 && isContinuation(len))
        --len;
    // If it is still on a continuation byte after three steps back, or after reaching byte 0, no
    // lead byte is in reach, and the cut stays at maxBytes.
    if (isContinuation(len))
        return maxBytes;
    return len;
}

// Copies the text without comments, CDATA sections, declarations or processing instructions, while
// counting open elements. It returns nothing once a start tag makes more than maxDepth elements
// open. With maxDepth 2, <a><b><c/></b></a> passes because the self-closing c adds no level, but
// <a><b><c></c></b></a> fails at c.
std::optional<std::string> elementsWithinDepth(std::string_view text, size_t maxDepth)
{
    std::string out;
    out.reserve(text.size());
    size_t depth{0};
    size_t i{0};
    // Drops text[i..] up to and including the first `end`; the rest when there is none.
    auto skipPast = [&](std::string_view end) {
        const auto at = text.find(end, i);
        i = at == std::string_view::npos ? text.size() : at + end.size();
    };
    while (i < text.size())
    {
        if (text[i] != '<')
        {
            const auto next = std::min(text.find('<', i), text.size());
            out.append(text.substr(i, next - i));
            i = next;
            continue;
        }
        const auto rest = text.substr(i);
        // The character after '<' picks the kind of markup; it is 0 when the text ends on the '<'.
        const auto c = rest.size() > 1 ? static_cast<unsigned char>(rest[1]) : 0;
        if (rest.starts_with("<!--"))
        {
            skipPast("-->");
        }
        else if (rest.starts_with("<![CDATA["))
        {
            skipPast("]]>");
        }
        else if (c == '/')
        {
            // An end tag; the parser checks its name.
            const auto end = std::min(text.find('>', i), text.size() - 1);
            // Without a closing '>', the end tag runs to the end of the text. The depth never goes
            // below zero, so stray end tags are left for the parser to reject.
            out.append(text.substr(i, end + 1 - i));
            i = end + 1;
            if (depth > 0)
                --depth;
        }
        else if (std::isalpha(c) || c == '_' || c >= 127)
        {
            // A start tag: its end is the first ">" outside quotes.
            size_t j = i + 1;
            char quote{0};
            // Quoted attribute values may hold '>', so the scan remembers which quote character is
            // open.
            for (; j < text.size(); ++j)
            {
                if (quote)
                    quote = text[j] == quote ? 0 : quote;
                else if (text[j] == '"' || text[j] == '\'')
                    quote = text[j];
                else if (text[j] == '>')
                    break;
            }
            const bool closed = j < text.size();
            // A tag ending in '/>' opens no level. A tag with no '>' is copied to the end and
            // counts no level either.
            const bool empty = closed && text[j - 1] == '/';
            out.append(text.substr(i, std::min(j + 1, text.size()) - i));
            i = j + 1;
            if (closed && !empty && ++depth > maxDepth)
                return std::nullopt;
        }
        else
        {
            // Declarations, processing instructions and a '<' that does not start a name are
            // dropped up to their '>'.
            skipPast(">");
        }
    }
    return out;
}
} // namespace ovk::plugininfra::patch_support
