/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/filters/HalfRateFilter.h"

#include <algorithm>
#include <iterator>

namespace ovk::filters::HalfRate
{
namespace
{
/** The steep half-band set: even entries form path A, odd entries path B. */
constexpr float steepCoefficients[2 * HalfRateFilter::maxStages] = {
    0.036681503f, 0.13654763f, 0.27463177f, 0.42313862f, 0.561099f,  0.67754006f,
    0.76974183f,  0.83988965f, 0.8922608f,  0.931542f,   0.96209455f, 0.9878164f};
} // namespace

// Converts a stereo pair between the base rate and twice that rate through one chain of
// first-order allpass stages, run four lanes wide. load_coefficients stores each stage's even and
// odd coefficient as (a, b, a, b), so lanes 0 and 2 run path A and lanes 1 and 3 run path B, for
// left and right. reset zeroes the per-stage history that the chain keeps. upsample feeds each
// input to both paths and takes the two path outputs as the two new samples. downsample feeds the
// later sample to path A and the earlier one to path B, then averages the two paths. Both
// directions read and write the same chain history.
HalfRateFilter::HalfRateFilter()
{
    load_coefficients();
    reset();
}

void HalfRateFilter::load_coefficients()
{
    for (int k = 0; k < maxStages; ++k)
    {
        float a = steepCoefficients[2 * k];
        float b = steepCoefficients[2 * k + 1];
        coefficients[k] = _mm_setr_ps(a, b, a, b);
    }
}

void HalfRateFilter::reset()
{
    std::fill(std::begin(chain.previousInput), std::end(chain.previousInput), _mm_setzero_ps());
    std::fill(std::begin(chain.previousOutput), std::end(chain.previousOutput), _mm_setzero_ps());
}

__m128 HalfRateFilter::runChain(__m128 u)
{
    for (int k = 0; k < stageCount; ++k)
    {
        // Each stage computes y = c·(u − previous y) + previous u, a first-order allpass in every
        // lane. Only the first stageCount stages run.
        __m128 y = _mm_add_ps(_mm_mul_ps(coefficients[k], _mm_sub_ps(u, chain.previousOutput[k])),
                              chain.previousInput[k]);
        chain.previousInput[k] = u;
        chain.previousOutput[k] = y;
        u = y;
    }
    return u;
}

void HalfRateFilter::upsample(float inL, float inR, float &firstL, float &firstR, float &secondL,
                              float &secondR)
{
    alignas(16) float y[4];
    // Left fills lanes 0 and 1 and right fills lanes 2 and 3, so each channel passes through both
    // paths.
    _mm_store_ps(y, runChain(_mm_setr_ps(inL, inL, inR, inR)));
    firstL = y[0];
    firstR = y[2];
    secondL = y[1];
    secondR = y[3];
}

void HalfRateFilter::downsample(float earlierL, float earlierR, float laterL, float laterR, float &outL,
                                float &outR)
{
    alignas(16) float y[4];
    _mm_store_ps(y, runChain(_mm_setr_ps(laterL, earlierL, laterR, earlierR)));
    outL = 0.5f * (y[0] + y[1]);
    outR = 0.5f * (y[2] + y[3]);
}
} // namespace ovk::filters::HalfRate
