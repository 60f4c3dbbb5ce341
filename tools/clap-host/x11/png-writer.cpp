/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <zlib.h>

#include <fstream>
#include <string>

#include "plenna/testhost/host-window.h"

namespace plenna::testhost
{
namespace
{
// Appends the most significant byte first: 13 becomes 00 00 00 0D.
void putBigEndian(std::string &out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char((value >> shift) & 0xff));
}

// Writes one chunk as length, type, data, then a CRC-32 taken over the type and data but not the
// length.
void writeChunk(std::ofstream &file, const char *type, const std::string &data)
{
    std::string chunk;
    putBigEndian(chunk, uint32_t(data.size()));
    // The type is appended up to its terminator and must be exactly four characters long.
    chunk += type;
    chunk += data;
    const auto *typeAndData = reinterpret_cast<const Bytef *>(chunk.data() + 4);
    putBigEndian(chunk, uint32_t(crc32(0, typeAndData, uInt(chunk.size() - 4))));
    file.write(chunk.data(), std::streamsize(chunk.size()));
}
} // namespace

// Writes rgb as an 8-bit RGB image. Returns false if the buffer size is not width * height * 3, if
// compression fails, or if the stream reports an error.
bool writeRgbPng(const std::filesystem::path &path, const std::vector<uint8_t> &rgb, uint32_t width,
                 uint32_t height)
{
    if (rgb.size() != size_t(width) * height * 3)
        return false;
    // Every row starts with filter type 0 (none).
    std::string raw;
    for (uint32_t y = 0; y < height; ++y)
    {
        raw.push_back('\0');
        raw.append(reinterpret_cast<const char *>(rgb.data()) + size_t(y) * width * 3, size_t(width) * 3);
    }
    // compressBound gives the worst-case compressed size, so compress has room enough. The buffer
    // is then cut to the real size.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress(reinterpret_cast<Bytef *>(packed.data()), &packedSize, reinterpret_cast<const Bytef *>(raw.data()),
                 uLong(raw.size())) != Z_OK)
        return false;
    packed.resize(packedSize);

    std::ofstream file(path, std::ios::binary);
    file.write("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    putBigEndian(header, width);
    putBigEndian(header, height);
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB, no interlace
    writeChunk(file, "IHDR", header);
    writeChunk(file, "IDAT", packed);
    writeChunk(file, "IEND", "");
    // The stream state reflects the open and all three chunk writes.
    return bool(file);
}
} // namespace plenna::testhost
