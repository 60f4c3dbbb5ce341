/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "classic_numbers.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace ovk::basic_blocks::params::detail
{
namespace
{
locale_t classicLocale()
{
    // Built once, thread-safely, and kept for the life of the process.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t{});
    return loc;
}
} // namespace

// strtof_l needs a terminated buffer, which a string_view need not have, so the text is copied
// into a std::string first.
std::optional<float> readClassicFloat(std::string_view text)
{
    std::string s(text);
    char *end{nullptr};
    // strtof_l only ever sets errno, so a stale ERANGE left by an earlier call would otherwise
    // refuse a good number.
    errno = 0;
    float v = strtof_l(s.c_str(), &end, classicLocale());
    // An end pointer still at the start means no number was read, so "Hz" or "abc" gives nothing.
    if (end == s.c_str() || errno == ERANGE)
        return std::nullopt;
    return v;
}

bool holdsNonFiniteNumber(std::string_view text)
{
    auto nonFiniteAtStart = [](std::string_view t) {
        std::string s(t);
        char *end{nullptr};
        const float v = strtof_l(s.c_str(), &end, classicLocale());
        // This parses as readClassicFloat does but keeps an ERANGE result, so an overflowing
        // "1e400" reads as infinity and counts.
        return end != s.c_str() && !std::isfinite(v);
    };
    if (nonFiniteAtStart(text))
        return true;
    // Every slash is tried, so a non-finite number after any of them, as in "1/inf", counts.
    for (auto slash = text.find('/'); slash != std::string_view::npos; slash = text.find('/', slash + 1))
        if (nonFiniteAtStart(text.substr(slash + 1)))
            return true;
    return false;
}

int readLeadingInteger(std::string_view text)
{
    std::string s(text);
    // On overflow strtoll saturates to the long long limits, and the clamp then gives INT_MAX for
    // "99999999999".
    long long v = std::strtoll(s.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}
} // namespace ovk::basic_blocks::params::detail
