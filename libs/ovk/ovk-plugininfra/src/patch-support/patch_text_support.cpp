/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/plugininfra/patch-support/patch_text_support.h"

#include <iostream>

namespace ovk::plugininfra::patch_support
{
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
    }
    return "Unknown";
}

void complain(const char *file, int line, std::string_view message)
{
    std::cerr << file << ":" << line << message << std::endl;
}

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
    if (isContinuation(len))
        return maxBytes;
    return len;
}

size_t tagLimitedPrefixLength(std::string_view text, size_t maxTags)
{
    size_t tags{0};
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '<' && ++tags > maxTags)
            return i;
    }
    return text.size();
}
} // namespace ovk::plugininfra::patch_support
