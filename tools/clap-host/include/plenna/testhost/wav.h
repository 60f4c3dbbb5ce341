/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace plenna::testhost
{

/** Audio in memory: one vector of samples per channel, all of equal length. */
struct AudioData
{
    uint32_t sampleRate{48000};
    std::vector<std::vector<float>> channels;

    size_t frames() const noexcept { return channels.empty() ? 0 : channels.front().size(); }
};

enum class WavFormat
{
    Float32, ///< IEEE float, written as is (non-finite values too)
    Pcm16,   ///< clipped to [-1, 1] and rounded; non-finite samples become 0
};

/**
 * Reads a RIFF/WAVE file of 16-bit PCM or 32-bit float samples (plain or
 * extensible format header). Answers nothing, with the reason in *error, for
 * any other or a damaged file.
 */
std::optional<AudioData> readWav(const std::filesystem::path &path, std::string *error = nullptr);

/** Writes the audio; false, with the reason in *error, on failure. */
bool writeWav(const std::filesystem::path &path, const AudioData &audio, WavFormat format,
              std::string *error = nullptr);

} // namespace plenna::testhost
