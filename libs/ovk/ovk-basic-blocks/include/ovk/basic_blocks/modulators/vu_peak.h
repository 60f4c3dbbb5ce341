/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace ovk::basic_blocks::dsp
{
/** Stereo output peak meter with an exponential fall-off; the peaks are never reset by reading. */
struct VUPeak
{
    float sampleRate{0.f};
    /** Per-sample decay factor of a held peak. */
    float decay{1.f};
    float vuLeft{0.f};
    float vuRight{0.f};

    /** Main thread, not while processing: a 60 Hz fall-off at `rate` Hz. */
    void setSampleRate(double rate)
    {
        sampleRate = static_cast<float>(rate);
        decay = static_cast<float>(std::exp(-2.0 * M_PI * 60.0 / rate));
    }

    /** One output sample. Audio thread. */
    void process(float left, float right)
    {
        vuLeft = std::max(std::fabs(left), std::min(decay * vuLeft, 2.f));
        vuRight = std::max(std::fabs(right), std::min(decay * vuRight, 2.f));
    }
};
} // namespace ovk::basic_blocks::dsp
