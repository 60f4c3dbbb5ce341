/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstdint>

namespace quorvel::plenna
{
/**
 * The noise generator: the minimal-standard linear congruential generator
 * (multiplier 48271, modulus 2^31 - 1) with uniform draws over [-1, 1).
 * Audio thread; no allocation.
 */
struct NoiseSource
{
    static constexpr uint64_t modulus{2147483647u};

    uint64_t state{1};

    /** A seed of 0 would lock the generator at 0. */
    void seed(uint64_t s)
    {
        state = s % modulus;
        if (state == 0)
            state = 1;
    }

    float draw()
    {
        // x mod (2^31 - 1) without a division: 2^31 is 1 modulo the modulus, and the
        // product (below 2^47) folds to below twice the modulus.
        const uint64_t x = state * 48271u;
        state = (x & modulus) + (x >> 31);
        if (state >= modulus)
            state -= modulus;
        float u = static_cast<float>(state - 1) * (1.f / 2147483648.f);
        if (u >= 1.f)
            u = 0.99999994f;
        return -1.f + 2.f * u;
    }
};
} // namespace quorvel::plenna
