/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace quorvel::plenna::clapimpl
{
/**
 * A stereo delay of `length` whole samples on the plug-in's output, where it hands its
 * audio to the host. The plug-in reports one constant latency, the delay of the
 * oversampled path; without oversampling its output goes through this delay, so that
 * the reported latency is the delay a host measures in both states and a switch needs
 * no restart of the plug-in.
 *
 * Audio thread; never allocates. Works in place.
 */
template <uint32_t length> class OutputDelay
{
  public:
    static_assert(length > 0);

    /** Forgets what it holds (silence comes out first). Audio or main thread while not processing. */
    void clear() noexcept
    {
        for (auto &channel : line)
            channel.fill(0.f);
        pos = 0;
    }

    /**
     * Runs `frames` samples of both channels. With `delay`, they come out `length`
     * samples late; without, they pass unchanged, and the delay still keeps the last
     * `length` of them, so that a later delayed run carries on from what was heard.
     */
    void run(float *left, float *right, uint32_t frames, bool delay) noexcept
    {
        if (!delay)
        {
            // Only the last `length` samples can come out later.
            for (uint32_t i = frames - std::min(frames, length); i < frames; ++i)
                keep(left[i], right[i]);
            return;
        }
        for (uint32_t i = 0; i < frames; ++i)
        {
            const float l = left[i], r = right[i];
            left[i] = line[0][pos];
            right[i] = line[1][pos];
            keep(l, r);
        }
    }

  private:
    /** Puts a sample pair in place of the oldest. */
    void keep(float l, float r) noexcept
    {
        line[0][pos] = l;
        line[1][pos] = r;
        pos = pos + 1 == length ? 0 : pos + 1;
    }

    std::array<std::array<float, length>, 2> line{};
    uint32_t pos{0};
};
} // namespace quorvel::plenna::clapimpl
