/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "patch/patch.h"

// Feeds arbitrary bytes to the patch reader. Beyond crashes and sanitizer reports it
// checks that every value lands in its range and that what was read survives a
// write and a second read (values to within the six written decimals).

namespace
{
using quorvel::plenna::Patch;

void check(bool ok, const char *what)
{
    if (!ok)
    {
        std::fprintf(stderr, "patch reader fuzzer: %s\n", what);
        std::abort();
    }
}

void checkSane(const Patch &patch)
{
    for (const auto *p : patch.params)
    {
        const auto &md = p->meta;
        check(std::isfinite(p->value), "value not finite");
        check(p->value >= md.minVal && p->value <= md.maxVal, "value out of range");
        if (md.type == md.INT)
            check(p->value == std::round(p->value), "integer value not integral");
    }
    check(patch.name[sizeof(patch.name) - 1] == 0, "name not terminated");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Patch first;
    static Patch second;

    first.fromState(std::string(reinterpret_cast<const char *>(data), size));
    checkSane(first);

    second.fromState(first.toState());
    checkSane(second);
    for (size_t i = 0; i < first.params.size(); ++i)
        check(std::fabs(first.params[i]->value - second.params[i]->value) <= 2e-6f,
              "value changed on re-read");
    for (size_t f = 0; f < first.filterNodes.size(); ++f)
    {
        check(first.filterNodes[f].filterModel == second.filterNodes[f].filterModel,
              "filter model changed on re-read");
        check(first.filterNodes[f].filterConfig == second.filterNodes[f].filterConfig,
              "filter configuration changed on re-read");
    }
    return 0;
}
