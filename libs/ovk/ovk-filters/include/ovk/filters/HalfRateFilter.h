/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstdint>
#include <xmmintrin.h>

namespace ovk::filters::HalfRate
{
/**
 * Stereo polyphase half-band filter (two six-stage allpass paths) for 2x
 * oversampling: flat to 0.245, -3 dB at 0.25 and below -103 dB from 0.255 of
 * the doubled rate. Lanes: left path A, left path B, right path A, right path
 * B. Audio thread only; no allocation.
 */
class HalfRateFilter
{
  public:
    static constexpr int32_t maxStages = 6;

    HalfRateFilter();

    void load_coefficients();
    /** Clears the state so silence in gives exact silence out. */
    void reset();

    /** One stereo sample in, two stereo samples at twice the rate out (first, then second). */
    void upsample(float inL, float inR, float &firstL, float &firstR, float &secondL, float &secondR);

    /** Two stereo samples at twice the rate (earlier, later) in, one stereo sample out. */
    void downsample(float earlierL, float earlierR, float laterL, float laterR, float &outL, float &outR);

  private:
    struct Chain
    {
        __m128 previousInput[maxStages];
        __m128 previousOutput[maxStages];
    };

    __m128 runChain(__m128 u);

    __m128 coefficients[maxStages];
    int32_t stageCount{maxStages};
    /**
     * The up-sampler runs both paths on each input; the down-sampler needs path B only
     * on the earlier sample and path A only on the later one, so its lanes carry the
     * later left, earlier left, later right and earlier right samples.
     */
    Chain chain;
};
} // namespace ovk::filters::HalfRate
