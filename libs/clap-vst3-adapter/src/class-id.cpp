/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "class-id.h"

#include <vector>

#include "sha1.h"

namespace clapvst3
{
namespace
{
constexpr ClassId classIdNamespace = {0xed, 0x34, 0x21, 0x34, 0x06, 0xb6, 0x43, 0x70,
                                      0xb3, 0xd9, 0x37, 0xed, 0xc6, 0xd4, 0x2a, 0xc8};
}

// The hash input is the namespace bytes followed by the id's raw bytes, with no terminator. Only
// the first 16 of the 20 digest bytes are used.
ClassId classIdForPluginId(std::string_view clapPluginId)
{
    std::vector<uint8_t> bytes(classIdNamespace.begin(), classIdNamespace.end());
    bytes.insert(bytes.end(), clapPluginId.begin(), clapPluginId.end());
    const auto digest = sha1(bytes);

    ClassId id{};
    for (size_t i = 0; i < id.size(); ++i)
        id[i] = digest[i];
    // Example: a digest byte 6 of 0xA3 becomes 0x53. A byte 8 of 0xF1 becomes (0xF1 & 0x3F) | 0x80
    // = 0xB1.
    id[6] = uint8_t((id[6] & 0x0F) | 0x50);
    id[8] = uint8_t((id[8] & 0x3F) | 0x80);
    return id;
}
} // namespace clapvst3
