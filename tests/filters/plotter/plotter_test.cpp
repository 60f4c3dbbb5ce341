/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

#include "ovk/filters/plotter.h"

using namespace ovk::filters;

namespace
{
constexpr int editorOrder = 14;
// 2^14 = 16384, so points = 8193: bins 0 through N/2 of a 16384-point real spectrum.
constexpr int points = (1 << editorOrder) / 2 + 1;

float noteOf(double hz)
{
    // Semitones from 440 Hz: 440 gives 0, 880 gives 12, and 1000 Hz gives about 14.21.
    return (float)(12.0 * std::log2(hz / 440.0));
}

/**
 * The fast SVF's low-pass and band-pass, analytically: the trapezoidal SVF is
 * the bilinear image of 1 / (S^2 + k S + 1) and S / (S^2 + k S + 1), with
 * S = j tan(pi f / rate) / tan(pi fc / rate).
 */
double analyticSvfDb(bool bandPass, double f, double fc, double k, double rate)
{
    // At f = fc, S = j, so the denominator becomes k j. The low-pass gain there is 1/k, which is
    // -6 dB at k = 2.
    std::complex<double> S(0.0, std::tan(M_PI * f / rate) / std::tan(M_PI * fc / rate));
    std::complex<double> h = (bandPass ? S : 1.0) / (S * S + k * S + 1.0);
    return 20.0 * std::log10(std::abs(h));
}

TEST(FilterPlotter, EditorSettingsGiveHalfSpectrumPointsSpacedByRateOverNPlusTwo)
{
    FilterPlotter plotter(editorOrder);
    FilterPlotParameters p;
    auto [freqs, db] = plotter.plotFilterMagnitudeResponse(FilterType::LowPass12, 0, 0.f, 0.f, 0.f, p);
    ASSERT_EQ(freqs.size(), (size_t)points);
    ASSERT_EQ(db.size(), (size_t)points);
    EXPECT_EQ(freqs[0], 0.f);
    // With the default parameters the spacing is 96000 / 16386 = 5.8587 Hz. The last point, 8192
    // of these steps, lands at about 47995 Hz, just under 48 kHz.
    EXPECT_NEAR(freqs[1], 96000.0 / (2.0 * points), 1e-4);
    EXPECT_NEAR(freqs[1], 5.8587, 1e-4);
    EXPECT_FLOAT_EQ(freqs.back(), 8192.f * freqs[1]);
    EXPECT_LT(freqs.back(), 48000.f);
}

TEST(FilterPlotter, PairsWithoutKernelPlotAsPassThrough)
{
    FilterPlotter plotter(editorOrder);
    FilterPlotParameters p;
    // The three pairs are the None type, LowPass12 with sub-type 7 and a cast value of 40. The
    // last point is left out of the check.
    for (auto [type, sub] : {std::pair{FilterType::None, 0}, {FilterType::LowPass12, 7}, {(FilterType)40, 0}})
    {
        auto [freqs, db] = plotter.plotFilterMagnitudeResponse(type, sub, 10.f, 0.5f, 0.f, p);
        for (size_t k = 0; k + 1 < db.size(); ++k)
            ASSERT_NEAR(db[k], 0.f, 1e-3) << "type " << (int)type << " point " << k;
    }
}

struct AnalyticCase
{
    const char *name;
    FilterSubType fastSvfSub;
    bool bandPass;
    double cutoffHz;
    float resonance;
};

class PlotterAgainstAnalytic : public ::testing::TestWithParam<AnalyticCase>
{
};

// Within 0.5 dB from 100 Hz to 15 kHz, where the sweep has settled energy, down to -60 dB.
TEST_P(PlotterAgainstAnalytic, MatchesTheFastSvfResponse)
{
    const auto &c = GetParam();
    FilterPlotter plotter(editorOrder);
    FilterPlotParameters p;
    auto [freqs, db] = plotter.plotFilterMagnitudeResponse(FilterType::CytomicSvf, c.fastSvfSub, noteOf(c.cutoffHz),
                                                           c.resonance, 0.f, p);
    // The resonance maps to damping: 0 gives k = 2, 0.3 gives 1.4 and 0.5 gives 1.
    const double k = 2.0 - 2.0 * c.resonance;
    int compared = 0;
    for (size_t i = 0; i < freqs.size(); ++i)
    {
        if (freqs[i] < 100.f || freqs[i] > 15000.f)
            continue;
        double expected = analyticSvfDb(c.bandPass, freqs[i], c.cutoffHz, k, p.sampleRate);
        // Points more than 60 dB down in the formula are skipped rather than compared.
        if (expected < -60.0)
            continue;
        ++compared;
        ASSERT_NEAR(db[i], expected, 0.5) << c.name << " at " << freqs[i] << " Hz";
    }
    // Between 100 Hz and 15 kHz there are about 2543 points at 5.8587 Hz spacing. This check keeps
    // the -60 dB skip from emptying the comparison.
    EXPECT_GT(compared, 1000);
}

// In these cases sub-type 0 is compared as the low-pass and sub-type 2 as the band-pass.
INSTANTIATE_TEST_SUITE_P(FastSvf, PlotterAgainstAnalytic,
                         ::testing::Values(AnalyticCase{"LowPass1kHz", 0, false, 1000.0, 0.f},
                                           AnalyticCase{"LowPass300HzResonant", 0, false, 300.0, 0.3f},
                                           AnalyticCase{"BandPass2kHz", 2, true, 2000.0, 0.5f}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(FilterPlotter, ResponsesBelowTheFloorShowTheFloor)
{
    FilterPlotter plotter(editorOrder);
    FilterPlotParameters p;
    // A 12 dB low-pass at 27.5 Hz is more than 100 dB down by 20 kHz.
    auto [freqs, db] = plotter.plotFilterMagnitudeResponse(FilterType::CytomicSvf, 0, -48.f, 0.f, 0.f, p);
    int atFloor = 0;
    for (size_t k = 0; k < db.size(); ++k)
    {
        ASSERT_GE(db[k], FilterPlotter::floorDb) << k;
        // More than 100 points must sit exactly on the floor, showing that the clamp, not the
        // filter, sets them.
        atFloor += db[k] == FilterPlotter::floorDb;
    }
    EXPECT_GT(atFloor, 100);
}

TEST(FilterPlotter, WithoutSmoothingEachPointIsItsBinAndTheLastIsZero)
{
    FilterPlotter plotter(editorOrder);
    FilterPlotParameters raw, smoothed;
    // Setting the smoothing power to 0 turns smoothing off, so each point is its own bin.
    raw.smoothingPower = 0.f;
    auto rawPlot = plotter.plotFilterMagnitudeResponse(FilterType::CytomicSvf, 0, 10.f, 0.f, 0.f, raw).second;
    auto smoothPlot = plotter.plotFilterMagnitudeResponse(FilterType::CytomicSvf, 0, 10.f, 0.f, 0.f, smoothed).second;
    EXPECT_EQ(rawPlot.back(), 0.f);
    // Point 8191 lies near 47989 Hz, far above the roughly 784 Hz cutoff of note 10, so it must be
    // well below -20 dB.
    EXPECT_LT(rawPlot[points - 2], -20.f);
    // Smoothing averages each point's neighbourhood and starts from bin 0 alone.
    EXPECT_EQ(smoothPlot[0], rawPlot[0]);
    // Point 4000 lies near 23435 Hz; smoothing must move it, but by less than half a decibel.
    EXPECT_NE(smoothPlot[4000], rawPlot[4000]);
    EXPECT_NEAR(smoothPlot[4000], rawPlot[4000], 0.5f);
}

TEST(FilterPlotter, CombPlotsStartFromClearedLinesEveryCall)
{
    FilterPlotter plotter(editorOrder);
    FilterPlotParameters p;
    auto first = plotter.plotFilterMagnitudeResponse(FilterType::CombPositive, 1, 0.f, 0.9f, 0.f, p).second;
    auto second = plotter.plotFilterMagnitudeResponse(FilterType::CombPositive, 1, 0.f, 0.9f, 0.f, p).second;
    // Identical vectors from two calls show that no comb state carries from one plot to the next.
    // Point 113 is about 662 Hz, near the half-way dip.
    EXPECT_EQ(first, second);
    // Peaks at the comb frequency (440 Hz, point 75 at 5.8587 Hz spacing), dips half-way.
    EXPECT_GT(first[75] - first[113], 10.f);
}
} // namespace
