/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "plenna/testhost/wav.h"

namespace
{
using namespace plenna::testhost;
namespace fs = std::filesystem;

// Tests the test host's WAV reader and writer through files in the temp directory, named with the
// process id. One test writes two channels as float and as 16-bit PCM and reads them back. Float
// must come back exactly, NaN as NaN. PCM must be within one step, clipped to ±1, with non-finite
// samples as silence. Another test feeds malformed byte images and a missing path and expects each
// to be refused, with an error message when one is asked for. The last reads a data chunk that
// claims more bytes than the file holds and keeps the whole frames present.
fs::path scratch(const char *name)
{
    return fs::temp_directory_path() / (std::string("plenna-wav-test-") + std::to_string(::getpid()) + "-" + name);
}

TEST(Wav, RoundTripsBothFormats)
{
    AudioData audio;
    audio.sampleRate = 44100;
    audio.channels = {{0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 1.5f}, {0.25f, -0.25f, 1e-6f, -1.0f, 0.999f, NAN}};
    struct Case
    {
        WavFormat format;
        float tolerance;
    };
    // Float32 must round-trip bit for bit, so its tolerance is 0; for Pcm16 the tolerance is one
    // 16-bit step, 1/32768.
    for (auto [format, tolerance] : {Case{WavFormat::Float32, 0.0f}, Case{WavFormat::Pcm16, 1.0f / 32768}})
    {
        const auto path = scratch("roundtrip.wav");
        ASSERT_TRUE(writeWav(path, audio, format));
        std::string error;
        const auto back = readWav(path, &error);
        fs::remove(path);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->sampleRate, 44100u);
        ASSERT_EQ(back->channels.size(), 2u);
        ASSERT_EQ(back->frames(), 6u);
        for (size_t c = 0; c < 2; ++c)
        {
            for (size_t f = 0; f < 6; ++f)
            {
                const float original = audio.channels[c][f];
                const float got = back->channels[c][f];
                if (format == WavFormat::Float32)
                    EXPECT_TRUE(got == original || (std::isnan(got) && std::isnan(original)));
                else // clipped to full scale, non-finite written as silence
                    EXPECT_NEAR(got, std::isfinite(original) ? std::clamp(original, -1.0f, 1.0f) : 0.0f, tolerance);
            }
        }
    }
}

TEST(Wav, RefusesWhatItCannotRead)
{
    const std::vector<std::pair<const char *, std::vector<uint8_t>>> files = {
        {"empty", {}},
        {"not RIFF", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
        {"no chunks", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}},
        {"8-bit PCM",
         {'R', 'I', 'F',  'F',  36, 0, 0,    0,    'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16,  0,   0, 0, 1, 0,
          1,   0,   0x44, 0xAC, 0,  0, 0x44, 0xAC, 0,   0,   1,   0,   8,   0,   'd', 'a', 't', 'a', 0, 0, 0, 0}},
    };
    for (const auto &[name, bytes] : files)
    {
        SCOPED_TRACE(name);
        const auto path = scratch("bad.wav");
        // The temporary stream is flushed and closed at the end of this statement, before readWav
        // opens the file.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
        std::string error;
        EXPECT_FALSE(readWav(path, &error));
        EXPECT_FALSE(error.empty());
        fs::remove(path);
    }
    EXPECT_FALSE(readWav("/nonexistent/in.wav"));
}

TEST(Wav, ReadsATruncatedDataChunkAsFarAsItGoes)
{
    // 16-bit stereo at 8000 Hz, the data chunk claims 400 bytes but holds 6.
    const std::vector<uint8_t> bytes = {'R', 'I',  'F', 'F',  42, 0,    0,    0,    'W',  'A',  'V', 'E',  'f',
                                        'm', 't',  ' ', 16,   0,  0,    0,    1,    0,    2,    0,   0x40, 0x1F,
                                        0,   0,    0,   0x7D, 0,  0,    4,    0,    16,   0,    'd', 'a',  't',
                                        'a', 0x90, 1,   0,    0,  0x00, 0x40, 0x00, 0xC0, 0x01, 0x00};
    const auto path = scratch("short.wav");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    const auto audio = readWav(path);
    fs::remove(path);
    ASSERT_TRUE(audio);
    // Six bytes at 4 bytes per frame (2 channels of 2 bytes) make one whole frame; the last two
    // bytes are dropped.
    ASSERT_EQ(audio->frames(), 1u);
    // Little-endian 0x4000 is 16384, half of 32768, giving 0.5; 0xC000 is -16384, giving -0.5.
    EXPECT_EQ(audio->channels[0][0], 0.5f);
    EXPECT_EQ(audio->channels[1][0], -0.5f);
}

} // namespace
