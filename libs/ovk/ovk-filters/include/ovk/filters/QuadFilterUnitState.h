/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstdint>
#include <xmmintrin.h>

namespace ovk::filters
{
/**
 * The kernel family a model configuration maps to. The numbers are stored in
 * patch files and messages through the configuration tables: never renumber.
 */
enum struct FilterType : int32_t
{
    None = 0,
    LowPass12 = 1,
    LowPass24 = 2,
    LowPassLadder = 3,
    HighPass12 = 4,
    HighPass24 = 5,
    BandPass12 = 6,
    Notch12 = 7,
    CombPositive = 8,
    SampleAndHold = 9,
    VintageLadder = 10,
    ObxdLowPass2Pole = 11,
    Obxd4Pole = 12,
    K35LowPass = 13,
    K35HighPass = 14,
    DiodeLadder = 15,
    CutoffWarpLowPass = 16,
    CutoffWarpHighPass = 17,
    CutoffWarpNotch = 18,
    CutoffWarpBandPass = 19,
    ObxdHighPass2Pole = 20,
    ObxdNotch2Pole = 21,
    ObxdBandPass2Pole = 22,
    BandPass24 = 23,
    Notch24 = 24,
    CombNegative = 25,
    AllPass = 26,
    CutoffWarpAllPass = 27,
    ResonanceWarpLowPass = 28,
    ResonanceWarpHighPass = 29,
    ResonanceWarpNotch = 30,
    ResonanceWarpBandPass = 31,
    ResonanceWarpAllPass = 32,
    TriPole = 33,
    CytomicSvf = 34,
    ObxdXpander = 35,
};

/** Number of FilterType values, None included. */
inline constexpr int32_t numFilterTypes = 36;

/** The variant within a FilterType; its meaning depends on the type. */
using FilterSubType = int32_t;

/** Coefficients per lane a kernel can read. */
inline constexpr int numCoefficients = 8;
/** State registers per lane a kernel can use. */
inline constexpr int numRegisters = 16;

/**
 * One filter instance for four independent lanes (lane 0 left, lane 1 right
 * in the engine; lanes 2 and 3 unused there). Every vector holds one value per
 * lane. Owned by one thread at a time.
 */
struct alignas(16) QuadFilterUnitState
{
    /** Coefficients C[0..7]; a kernel adds coefficientDeltas every sample. */
    __m128 coefficients[numCoefficients];
    /** Per-sample increments gliding the coefficients to the block's target. */
    __m128 coefficientDeltas[numCoefficients];
    __m128 registers[numRegisters];
    /** Per-lane delay memory of the comb kernels; owned by the payload's owner. */
    float *delayBuffers[4];
    /** Non-zero (all bits set) when the lane is processed. */
    int32_t laneActive[4];
    /** Per-lane write index into delayBuffers. */
    int32_t writePositions[4];
    /** Rate the filter runs at in Hz, after oversampling. */
    float sampleRate;
    float sampleRateInv;
};

/**
 * A filter kernel: processes one sample on all four lanes, reading and
 * updating only the state it is given. Called on the audio thread (or a plot
 * worker) once per sample; never allocates or blocks.
 */
using QuadFilterKernel = __m128 (*)(QuadFilterUnitState *__restrict, __m128 in);
} // namespace ovk::filters
