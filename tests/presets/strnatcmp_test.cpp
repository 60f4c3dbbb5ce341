/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <gtest/gtest.h>

#include "ovk/plugininfra/strnatcmp.h"

using ovk::plugininfra::strnatcasecmp;
using ovk::plugininfra::strnatcmp;

namespace
{
// Each row gives two strings and the expected sign of comparing a with b: caseSensitive for
// strnatcmp and caseIgnored for strnatcasecmp, each -1, 0 or +1.
struct NatCase
{
    const char *a;
    const char *b;
    int caseSensitive;
    int caseIgnored;
};

// Digit runs compare by value ("A9" before "A10"), whitespace does not count ("a b" equals "ab"),
// and case splits only the "abc"/"ABD" row, where byte order puts lowercase after uppercase.
const NatCase natCases[] = {
    {"A9", "A10", -1, -1},
    {"A10", "A9 ", +1, +1},
    {"img12", "img10", +1, +1},
    {"x05", "x5", -1, -1},
    {"x010", "x01", +1, +1},
    {"0.5", "0.10", -1, -1},
    {"0", "00", -1, -1},
    {"9", "10", -1, -1},
    {"12", "10", +1, +1},
    {"Phase Pad.plenx", "Phase Pad II.plenx", -1, -1},
    {"abc", "ABD", +1, -1},
    {"a b", "ab", 0, 0},
    {" ab", "ab", 0, 0},
    {"ab ", "ab", 0, 0},
    {"", "", 0, 0},
    {"", "a", -1, -1},
    {" \t\n", "a", -1, -1},
    {"\xc3\xa9t\xc3\xa9", "apple", -1, -1},
    {"A2b10", "A2b9", +1, +1},
    {"v1.10", "v1.9", +1, +1},
};
} // namespace

// Each row is also checked with its arguments swapped, and the result must be negated, so a row
// proves both directions.
TEST(NaturalOrder, ComparesTheTableBothWaysRound)
{
    for (const auto &c : natCases)
    {
        // Labels any failure with the row's two strings.
        SCOPED_TRACE(std::string("'") + c.a + "' vs '" + c.b + "'");
        EXPECT_EQ(strnatcmp(c.a, c.b), c.caseSensitive);
        EXPECT_EQ(strnatcmp(c.b, c.a), -c.caseSensitive);
        EXPECT_EQ(strnatcasecmp(c.a, c.b), c.caseIgnored);
        EXPECT_EQ(strnatcasecmp(c.b, c.a), -c.caseIgnored);
    }
}
