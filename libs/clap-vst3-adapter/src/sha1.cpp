/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "sha1.h"

#include <bit>
#include <vector>

namespace clapvst3
{
// Copies and pads the input, then runs the compression rounds on each 64-byte block, reading and
// writing words big-endian. Empty input still gives one block: the 0x80 byte, zeros, and a zero
// length.
std::array<uint8_t, 20> sha1(std::span<const uint8_t> data)
{
    uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};

    std::vector<uint8_t> msg(data.begin(), data.end());
    const uint64_t bitLength = uint64_t(data.size()) * 8;
    // Padding is a 0x80 marker byte, then zeros up to 8 bytes short of a 64-byte boundary, then
    // the bit length. For example, 3 bytes become 4 and are padded to 56, and 64 with the length,
    // so one block. 56 bytes become 57, so 120 and then 128, which is two blocks.
    msg.push_back(0x80);
    while (msg.size() % 64 != 56)
        msg.push_back(0);
    for (int i = 7; i >= 0; --i)
        msg.push_back(uint8_t(bitLength >> (i * 8)));

    for (size_t chunk = 0; chunk < msg.size(); chunk += 64)
    {
        uint32_t w[80];
        for (int i = 0; i < 16; ++i)
            w[i] = uint32_t(msg[chunk + 4 * i]) << 24 | uint32_t(msg[chunk + 4 * i + 1]) << 16 |
                   uint32_t(msg[chunk + 4 * i + 2]) << 8 | uint32_t(msg[chunk + 4 * i + 3]);
        // Expands the block's 16 words into the 80-word schedule the rounds consume.
        for (int i = 16; i < 80; ++i)
            w[i] = std::rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);

        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        // Four groups of 20 rounds, each with its own mixing function and constant.
        for (int i = 0; i < 80; ++i)
        {
            uint32_t f, k;
            if (i < 20)
                f = (b & c) | (~b & d), k = 0x5A827999;
            else if (i < 40)
                f = b ^ c ^ d, k = 0x6ED9EBA1;
            else if (i < 60)
                f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
            else
                f = b ^ c ^ d, k = 0xCA62C1D6;
            const uint32_t t = std::rotl(a, 5) + f + e + k + w[i];
            e = d;
            d = c;
            c = std::rotl(b, 30);
            b = a;
            a = t;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }

    // The digest is the five state words, most significant byte first.
    std::array<uint8_t, 20> out{};
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j)
            out[4 * i + j] = uint8_t(h[i] >> (24 - 8 * j));
    return out;
}
} // namespace clapvst3
