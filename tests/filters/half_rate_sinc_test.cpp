/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ovk/filters/HalfRateFilter.h"
#include "ovk/filters/sinc_table.h"

using ovk::filters::HalfRate::HalfRateFilter;
using ovk::filters::utilities::globalSincTable;
using ovk::filters::utilities::SincTable;

TEST(SincTable, RowsAreShiftedWindowedSincs)
{
    const auto &t = globalSincTable.sinctable;
    EXPECT_FLOAT_EQ(t[0][5], 0.455f);
    for (int k = 0; k <= 10; ++k)
        EXPECT_EQ(t[0][k], t[0][10 - k]) << k;
    EXPECT_LT(std::fabs(t[0][11]), 1e-18f);

    for (int k = 1; k < SincTable::taps; ++k)
        EXPECT_EQ(t[256][k], t[0][k - 1]) << k;
    for (int k = 0; k < SincTable::taps; ++k)
        EXPECT_NEAR(t[128][k], t[128][11 - k], 1e-7f) << k;

    for (int j = 0; j < SincTable::rows; ++j)
    {
        double sum = 0;
        for (float tap : t[j])
            sum += tap;
        EXPECT_GE(sum, 0.99950) << j;
        EXPECT_LE(sum, 0.99956) << j;
    }
}

namespace
{
constexpr int settle = 4000;
constexpr int measure = 20000;

/**
 * Gain of the down-sampler for a left-channel sine at `cycles` of the doubled
 * rate: output amplitude (RMS x sqrt 2) over input amplitude.
 */
double downsampleGain(double cycles)
{
    HalfRateFilter h;
    double sumSquares = 0;
    for (int i = 0; i < settle + measure; ++i)
    {
        float a = (float)std::sin(2 * M_PI * cycles * (2 * i));
        float b = (float)std::sin(2 * M_PI * cycles * (2 * i + 1));
        float l, r;
        h.downsample(a, 0.f, b, 0.f, l, r);
        if (i >= settle)
            sumSquares += (double)l * l;
    }
    return std::sqrt(2.0 * sumSquares / measure);
}

/** Gain of the up-sampler at `cycles` of the doubled rate, measured at `probe` cycles. */
double upsampleGain(double cycles, double probe)
{
    HalfRateFilter h;
    double re = 0, im = 0;
    for (int i = 0; i < settle + measure; ++i)
    {
        float in = (float)std::sin(2 * M_PI * cycles * (2 * i));
        float l1, r1, l2, r2;
        h.upsample(in, 0.f, l1, r1, l2, r2);
        if (i < settle)
            continue;
        for (auto [n, v] : {std::pair{2 * i, l1}, std::pair{2 * i + 1, l2}})
        {
            re += v * std::sin(2 * M_PI * probe * n);
            im += v * std::cos(2 * M_PI * probe * n);
        }
    }
    return 2.0 * std::hypot(re, im) / (2 * measure);
}

double db(double g) { return 20 * std::log10(std::max(g, 1e-15)); }
} // namespace

// Flat to 0.245, about 3 dB down at 0.25 and more than 100 dB down from 0.255
// of the doubled rate; single precision limits how flat we can measure.
TEST(HalfRateFilter, DownsamplerPassbandAndStopband)
{
    for (double c : {0.01, 0.1, 0.2, 0.245})
        EXPECT_NEAR(db(downsampleGain(c)), 0.0, 0.01) << c;
    EXPECT_NEAR(db(downsampleGain(0.25)), -3.01, 0.05);
    for (double c : {0.255, 0.3, 0.4, 0.49})
        EXPECT_LT(db(downsampleGain(c)), -100.0) << c;
}

TEST(HalfRateFilter, UpsamplerPassbandAndImageRejection)
{
    for (double c : {0.01, 0.1, 0.2, 0.245})
    {
        EXPECT_NEAR(db(upsampleGain(c, c)), 0.0, 0.01) << c;
        // The zero-stuffing image lies at half the doubled rate minus the tone.
        if (c < 0.245)
        {
            EXPECT_LT(db(upsampleGain(c, 0.5 - c)), -100.0) << c;
        }
    }
}

TEST(HalfRateFilter, ConstantInSettlesToTheSameConstantOut)
{
    HalfRateFilter up, down;
    float l1 = 0, r1 = 0, l2 = 0, r2 = 0, l = 0, r = 0;
    for (int i = 0; i < 2000; ++i)
    {
        up.upsample(0.5f, -0.25f, l1, r1, l2, r2);
        down.downsample(0.5f, -0.25f, 0.5f, -0.25f, l, r);
    }
    for (float v : {l1, l2, l})
        EXPECT_NEAR(v, 0.5f, 1e-5f);
    for (float v : {r1, r2, r})
        EXPECT_NEAR(v, -0.25f, 1e-5f);
}

TEST(HalfRateFilter, ResetGivesExactSilenceForSilence)
{
    HalfRateFilter h;
    float l1, r1, l2, r2, l, r;
    for (int i = 0; i < 100; ++i)
    {
        h.upsample(1.f, -1.f, l1, r1, l2, r2);
        h.downsample(0.3f, 0.2f, -0.1f, 0.9f, l, r);
    }
    h.reset();
    for (int i = 0; i < 100; ++i)
    {
        h.upsample(0.f, 0.f, l1, r1, l2, r2);
        h.downsample(0.f, 0.f, 0.f, 0.f, l, r);
        for (float v : {l1, r1, l2, r2, l, r})
            ASSERT_EQ(v, 0.f);
    }
}

TEST(HalfRateFilter, ChannelsDoNotLeak)
{
    HalfRateFilter h;
    float l1, r1, l2, r2;
    for (int i = 0; i < 500; ++i)
    {
        h.upsample((float)std::sin(0.1 * i), 0.f, l1, r1, l2, r2);
        ASSERT_EQ(r1, 0.f);
        ASSERT_EQ(r2, 0.f);
    }
}
