/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "plenna/testhost/wav.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace plenna::testhost
{
namespace
{
// Format tags stored in the fmt chunk. The extensible tag means the real tag sits at the start of
// the sub-format field.
constexpr uint16_t formatPcm = 1;
constexpr uint16_t formatFloat = 3;
constexpr uint16_t formatExtensible = 0xFFFE;

// Reads two bytes, low byte first; the caller must make sure both bytes lie inside the buffer.
uint16_t le16(const uint8_t *p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t le32(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
// put16 and put32 append low byte first, so put32(out, 0x11223344) appends 44 33 22 11.
void put16(std::vector<uint8_t> &out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}
// Appends exactly four characters of the tag and never its terminator.
void putTag(std::vector<uint8_t> &out, const char *tag)
{
    out.insert(out.end(), tag, tag + 4);
}

// Stores the reason only when the caller passed somewhere to put it, and returns the empty result,
// so each error path in readWav is a single return.
std::optional<AudioData> fail(std::string *error, std::string why)
{
    if (error)
        *error = std::move(why);
    return std::nullopt;
}
} // namespace

// Reads the whole file into memory, walks its chunks to find fmt and data, then splits the
// interleaved samples into one float vector per channel. On failure it returns nullopt and sets
// *error when one is given.
std::optional<AudioData> readWav(const std::filesystem::path &path, std::string *error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return fail(error, "cannot open " + path.string());
    // The chunk pointers below point into this buffer, which lives until the function returns.
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0)
        return fail(error, path.string() + " is not a RIFF/WAVE file");

    // Zero values mark a missing fmt chunk and are checked after the scan.
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t *data = nullptr;
    size_t dataBytes = 0;
    // Each chunk header is 8 bytes, a tag and a size, so the scan stops once fewer than 8 bytes
    // remain. A later fmt or data chunk replaces an earlier one.
    for (size_t pos = 12; pos + 8 <= file.size();)
    {
        const uint8_t *chunk = file.data() + pos;
        // A chunk may claim more than the file holds: read what is there.
        const size_t size = std::min<size_t>(le32(chunk + 4), file.size() - pos - 8);
        const uint8_t *body = chunk + 8;
        // An fmt chunk shorter than 16 bytes is skipped, so the fields keep zero or the values
        // from an earlier chunk.
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16)
        {
            format = le16(body);
            channels = le16(body + 2);
            rate = le32(body + 4);
            // Bits per sample sits at offset 14, after the byte rate at 8 and the block align at
            // 12, which are not read.
            bits = le16(body + 14);
            if (format == formatExtensible && size >= 26)
                format = le16(body + 24); // the sub-format GUID starts with the plain tag
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            data = body;
            dataBytes = size;
        }
        // Chunks are padded to an even length, so an odd size skips one pad byte: a 5-byte chunk
        // moves pos by 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);
    }
    if (channels == 0 || rate == 0)
        return fail(error, path.string() + " has no usable format chunk");
    if (!data)
        return fail(error, path.string() + " has no data chunk");
    // Only these two encodings are decoded; for example, 24-bit PCM and 64-bit float are rejected
    // below.
    const bool isFloat = format == formatFloat && bits == 32;
    const bool isPcm16 = format == formatPcm && bits == 16;
    if (!isFloat && !isPcm16)
        return fail(error, path.string() + ": only 16-bit PCM and 32-bit float are read");

    const size_t bytesPerSample = bits / 8;
    // Trailing bytes that do not fill a whole frame are dropped: 10 bytes of stereo 16-bit data
    // give 10 / 4 = 2 frames.
    const size_t frames = dataBytes / (bytesPerSample * channels);
    AudioData audio;
    audio.sampleRate = rate;
    audio.channels.assign(channels, std::vector<float>(frames));
    for (size_t f = 0; f < frames; ++f)
    {
        for (size_t c = 0; c < channels; ++c)
        {
            // Samples are interleaved frame by frame: with 2 channels, frame 3 of channel 1 is
            // sample 3 * 2 + 1 = 7.
            const uint8_t *p = data + (f * channels + c) * bytesPerSample;
            if (isFloat)
            {
                const uint32_t raw = le32(p);
                // The bits are copied, not converted, so each stored float keeps its exact value.
                std::memcpy(&audio.channels[c][f], &raw, sizeof(float));
            }
            else
            {
                // The unsigned bits are read as signed and divided by 32768, so -32768 becomes
                // -1.0 and 32767 becomes about 0.99997.
                audio.channels[c][f] = static_cast<float>(static_cast<int16_t>(le16(p))) / 32768.0f;
            }
        }
    }
    return audio;
}

// Writes a 44-byte header followed by interleaved samples. It returns false and sets *error when
// the audio cannot be written or the file write fails.
bool writeWav(const std::filesystem::path &path, const AudioData &audio, WavFormat format, std::string *error)
{
    const auto channels = static_cast<uint16_t>(audio.channels.size());
    const size_t frames = audio.frames();
    if (channels == 0 || audio.sampleRate == 0)
    {
        if (error)
            *error = "no channels or no sample rate to write";
        return false;
    }
    // Every channel must have the length given by audio.frames(), because the interleaving loop
    // reads each channel at the same frame index.
    for (const auto &channel : audio.channels)
    {
        if (channel.size() != frames)
        {
            if (error)
                *error = "channels of different lengths";
            return false;
        }
    }
    const bool isFloat = format == WavFormat::Float32;
    const uint16_t bits = isFloat ? 32 : 16;
    const uint16_t blockAlign = static_cast<uint16_t>(channels * bits / 8);
    const uint64_t dataBytes = static_cast<uint64_t>(frames) * blockAlign;
    // Keeps the RIFF size field, 36 + dataBytes, inside 32 bits with some margin.
    if (dataBytes > UINT32_MAX - 64)
    {
        if (error)
            *error = "too long for a WAV file";
        return false;
    }

    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(dataBytes) + 44);
    putTag(out, "RIFF");
    // The RIFF size leaves out the 8-byte RIFF header itself: 36 is the 4-byte WAVE tag, plus the
    // 24-byte fmt chunk, plus the 8-byte data header.
    put32(out, static_cast<uint32_t>(36 + dataBytes));
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, isFloat ? formatFloat : formatPcm);
    put16(out, channels);
    put32(out, audio.sampleRate);
    // Byte rate: at 48000 Hz, stereo 16-bit, blockAlign is 4, so this writes 192000.
    put32(out, audio.sampleRate * blockAlign);
    put16(out, blockAlign);
    put16(out, bits);
    putTag(out, "data");
    put32(out, static_cast<uint32_t>(dataBytes));
    for (size_t f = 0; f < frames; ++f)
    {
        for (const auto &channel : audio.channels)
        {
            const float s = channel[f];
            if (isFloat)
            {
                uint32_t raw;
                std::memcpy(&raw, &s, sizeof(raw));
                put32(out, raw);
            }
            else
            {
                // Non-finite samples become silence and the rest are clamped to [-1, 1]. After
                // scaling by 32768 and capping at 32767, 1.0 becomes 32767 and -1.0 becomes
                // -32768.
                const float clipped = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
                const auto v = static_cast<int16_t>(std::lround(std::min(clipped * 32768.0f, 32767.0f)));
                put16(out, static_cast<uint16_t>(v));
            }
        }
    }

    // The file is built in memory first. A failed open or write then shows up once, in the flush
    // check.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char *>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!file.flush())
    {
        if (error)
            *error = "cannot write " + path.string();
        return false;
    }
    return true;
}

} // namespace plenna::testhost
