/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/plugininfra/cpufeatures.h"

#include <cpuid.h>
#include <fstream>

namespace ovk::plugininfra::cpufeatures
{
namespace
{
/** CPUID of `leaf` with sub-leaf 0: EAX, EBX, ECX and EDX in this order. */
void cpuid(int32_t info[4], int32_t leaf)
{
    unsigned a{0}, b{0}, c{0}, d{0};
    __cpuid_count(static_cast<unsigned>(leaf), 0u, a, b, c, d);
    info[0] = static_cast<int32_t>(a);
    info[1] = static_cast<int32_t>(b);
    info[2] = static_cast<int32_t>(c);
    info[3] = static_cast<int32_t>(d);
}
} // namespace

bool hasAVX()
{
    int32_t info[4];
    cpuid(info, 0);
    if (info[0] == 0)
        return false;
    cpuid(info, 1);
    return (info[2] & (1 << 28)) != 0;
}

std::string brand()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (cpuinfo && std::getline(cpuinfo, line))
    {
        if (line.rfind("model name", 0) == 0 || line.rfind("Model", 0) == 0)
        {
            auto colon = line.find(':');
            return colon == std::string::npos ? line : line.substr(colon + 1);
        }
    }
    return "Unknown CPU";
}
} // namespace ovk::plugininfra::cpufeatures
