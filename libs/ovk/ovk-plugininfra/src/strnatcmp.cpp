/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/plugininfra/strnatcmp.h"

#include <cstdint>

namespace ovk::plugininfra
{
namespace
{
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

/** Runs with a leading zero compare digit by digit, as fractions. */
int compareLeftAligned(const char *a, const char *b)
{
    for (;; ++a, ++b)
    {
        bool da = isDigit(*a), db = isDigit(*b);
        if (!da && !db)
            return 0;
        if (!da)
            return -1;
        if (!db)
            return +1;
        if (*a != *b)
            return *a < *b ? -1 : +1;
    }
}

/** Runs without a leading zero compare as whole numbers: the longer one is greater. */
int compareRightAligned(const char *a, const char *b)
{
    int bias = 0;
    for (;; ++a, ++b)
    {
        bool da = isDigit(*a), db = isDigit(*b);
        if (!da && !db)
            return bias;
        if (!da)
            return -1;
        if (!db)
            return +1;
        if (bias == 0 && *a != *b)
            bias = *a < *b ? -1 : +1;
    }
}

// ASCII only, whatever locale the host set.
char upper(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }
} // namespace

int strnatcmp0(const char *a, const char *b, bool foldCase)
{
    for (;; ++a, ++b)
    {
        while (isSpace(*a))
            ++a;
        while (isSpace(*b))
            ++b;

        char ca = *a, cb = *b;
        if (isDigit(ca) && isDigit(cb))
        {
            bool fractional = ca == '0' || cb == '0';
            int r = fractional ? compareLeftAligned(a, b) : compareRightAligned(a, b);
            if (r != 0)
                return r;
        }
        if (ca == 0 && cb == 0)
            return 0;
        if (foldCase)
        {
            ca = upper(ca);
            cb = upper(cb);
        }
        // Compared as signed bytes: UTF-8 lead bytes sort before ASCII, the end before any text.
        auto sa = (int8_t)ca, sb = (int8_t)cb;
        if (sa < sb)
            return -1;
        if (sa > sb)
            return +1;
    }
}

int strnatcmp(const char *a, const char *b) { return strnatcmp0(a, b, false); }

int strnatcasecmp(const char *a, const char *b) { return strnatcmp0(a, b, true); }
} // namespace ovk::plugininfra
