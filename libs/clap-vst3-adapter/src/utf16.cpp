/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "utf16.h"

#include <cstdint>

namespace clapvst3
{
namespace
{
// U+FFFD, written for every malformed or unrepresentable input.
constexpr char32_t replacement = 0xFFFD;

// Decodes one code point and advances `p`; malformed sequences give U+FFFD.
char32_t decodeUtf8(const unsigned char *&p)
{
    // After a multi-byte lead, decoding stops at the first byte that is not a continuation byte.
    // It leaves p on that byte so the caller decodes it next. The terminating zero also fails the
    // continuation test, so it is never skipped.
    const unsigned char lead = *p++;
    if (lead < 0x80)
        return lead;
    // A lone continuation byte (0x80 to 0xBF) as lead gives the replacement.
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0)
        return replacement;
    // Keeps the lead's payload bits: mask 0x1F for two-byte, 0x0F for three-byte and 0x07 for
    // four-byte sequences.
    char32_t cp = lead & (0x3F >> extra);
    for (int i = 0; i < extra; ++i)
    {
        if ((*p & 0xC0) != 0x80)
            return replacement;
        cp = (cp << 6) | (*p++ & 0x3F);
    }
    // Values above U+10FFFF, which leads 0xF5 to 0xF7 can produce, are replaced.
    return cp > 0x10FFFF ? replacement : cp;
}

void appendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80)
        out += char(cp);
    else if (cp < 0x800)
    {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
    else
    {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}
} // namespace

// With capacity 0 nothing is written. With any other capacity the output is always
// zero-terminated. A null text counts as empty.
void utf8ToUtf16(const char *text, char16_t *out, size_t capacity)
{
    if (capacity == 0)
        return;
    size_t n = 0;
    auto p = reinterpret_cast<const unsigned char *>(text ? text : "");
    while (*p)
    {
        const char32_t cp = decodeUtf8(p);
        // The test n + units >= capacity keeps a slot for the terminator, and a surrogate pair
        // that does not fit is dropped whole, never split. For example, with capacity 4, "ab"
        // followed by a four-byte character stops at n=2 and writes "ab" and a zero.
        const size_t units = cp >= 0x10000 ? 2 : 1;
        if (n + units >= capacity)
            break;
        if (units == 2)
        {
            // For example, U+1F600 minus 0x10000 is 0xF600. The high unit is 0xD800+0x3D = 0xD83D
            // and the low unit is 0xDC00+0x200 = 0xDE00.
            out[n++] = char16_t(0xD800 + ((cp - 0x10000) >> 10));
            out[n++] = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
        else
            out[n++] = char16_t(cp);
    }
    out[n] = 0;
}

// A null pointer gives an empty string.
std::string utf16ToUtf8(const char16_t *text)
{
    std::string out;
    for (auto p = text; p && *p; ++p)
    {
        char32_t cp = *p;
        // Reading p[1] never passes the terminator, because *p is nonzero. A valid pair is
        // combined, and the increment consumes its low half.
        if (cp >= 0xD800 && cp < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (*++p - 0xDC00);
        else if (cp >= 0xD800 && cp < 0xE000)
            cp = replacement;
        appendUtf8(out, cp);
    }
    return out;
}
} // namespace clapvst3
