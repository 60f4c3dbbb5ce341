/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "note_length.h"

#include <cmath>
#include <fmt/format.h>

namespace ovk::basic_blocks::params::detail
{
namespace
{
// log2 of 3/2 (dotted) and of 4/3 (triplet).
constexpr float dottedStep{0.5849625f};
constexpr float tripletStep{0.41503754f};

// The length is counted in triplet units of 2/3 whole. The 0.02 lets a value just under a whole
// count round up, so 4.0 wholes give floor(6.02) = 6.
std::string wholeTriplets(float wholes)
{
    return fmt::format("{} whole triplets", static_cast<int>(std::floor(1.5 * wholes + 0.02)));
}

// This handles q >= 1, where w = 2^(q - 1) is the length in whole notes: q = 3 gives w = 4, "4
// whole notes", and q = 3.415 gives w ≈ 5.33, "8 whole triplets".
std::string longNote(float q)
{
    float w = std::exp2(q - 1.f);
    if (w >= 3.f)
    {
        double t = std::trunc(static_cast<double>(w) + 0.01);
        if (std::fabs(w - t) < 0.01)
            return fmt::format("{} whole notes", static_cast<int>(t));
        return wholeTriplets(w);
    }

    std::string base = "whole";
    if (w >= 2.f)
    {
        base = "double whole";
        // Halving makes the plain, triplet and dotted tests below look at the fraction of a double
        // whole; q = 2 gives w = 1, "double whole note".
        w = w / 2.f;
    }
    // Here w lies in [1, 2): below 1.3 is plain, 1.3 to 1.4 is the 4/3 triplet, and anything above
    // is the 3/2 dotted.
    if (static_cast<double>(w) < 1.3)
        return base + " note";
    if (static_cast<double>(w) < 1.4)
    {
        if (base == "double whole")
            return wholeTriplets(std::exp2(q - 1.f));
        return "double whole triplet";
    }
    return base + " dotted";
}

// This handles q < 1: k = 2^(2 - m) is the note denominator and r its snap ratio. q = 0 gives k =
// 2 and r = 1, "1/2 note"; q = -1.585 gives k = 8 and r ≈ 1.33, so k halves to 4: "1/4 triplet".
std::string shortNote(float q)
{
    float m = std::floor(q) + 1.f;
    float g = q - m;
    float k = std::exp2(2.f - m);
    float r = std::exp2(g + 1.f);

    const char *kind = "dotted";
    if (r < 1.3f)
    {
        kind = "note";
    }
    else if (r < 1.4f)
    {
        kind = "triplet";
        k = k / 2.f;
    }
    // A k of exactly 1 reads "whole", as with q = 0.415, which gives "whole triplet".
    auto base = (k == 1.f) ? std::string("whole") : fmt::format("1/{}", static_cast<int>(k));
    return base + " " + kind;
}
} // namespace

std::optional<std::string> noteLengthText(float y)
{
    // Beyond this the counts below overflow an int.
    constexpr float largestLength{28.f};
    // The test is written as !(<=) so that a NaN also returns nothing.
    if (!(std::fabs(y) <= largestLength))
        return std::nullopt;

    float n = std::floor(y);
    float f = y - n;
    // The fraction becomes a ratio p in [1, 2). Above 1.41 it snaps to dotted, above 1.167 to
    // triplet, and otherwise to plain, and q takes the exact step.
    float p = std::exp2(f);
    float s = 0.f;
    if (p > 1.41f)
        s = dottedStep;
    else if (p > 1.167f)
        s = tripletStep;
    float q = n + s;
    return q >= 1.f ? longNote(q) : shortNote(q);
}
} // namespace ovk::basic_blocks::params::detail
