/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "filter_test_support.h"

// Measured responses and robustness of the comb, K35, diode, OB-Xd, vintage
// ladder, warp and tri-pole models, over every configuration they offer.
namespace
{
using namespace plenna_test;

constexpr FilterModel moreModels[] = {FilterModel::K35,        FilterModel::DiodeLadder,   FilterModel::Obxd4Pole,
                                      FilterModel::Obxd2Pole,  FilterModel::ObxdXpander,   FilterModel::VintageLadder,
                                      FilterModel::CutoffWarp, FilterModel::ResonanceWarp, FilterModel::TriPole,
                                      FilterModel::Comb};

/** What a configuration's passband promises, measured around its cutoff fc. */
enum class Promise
{
    LowPass,      // fc/16 well above 16 fc
    HighPass,     // 16 fc well above fc/16
    BandPass,     // fc well above both fc/16 and 16 fc
    Hump,         // somewhere between fc/4 and 4 fc above both fc/16 and 16 fc
    Notch,        // fc well below both
    AllPass,      // flat
    Passes,       // phasers: a signal passes somewhere, nothing more promised
    CombPositive, // peaks at multiples of the comb frequency, dips half-way
    CombNegative, // the other way round
};

Promise promiseOf(FilterModel model, const ModelConfig &c)
{
    if (model == FilterModel::Comb)
    {
        switch (c.st)
        {
        case Slope::CombNegativeMix50:
        case Slope::CombNegativeMix100:
        case Slope::CombNegativeVariableMix:
            return Promise::CombNegative;
        default:
            return Promise::CombPositive;
        }
    }
    if (model == FilterModel::TriPole)
    {
        // The tap picks how many stages shape the output: L/L/L stays low, H/H/H high;
        // the mixed patterns pass a band once a second stage joins in, its peak pulled
        // away from fc by the loop.
        bool firstTap = c.mt == FilterSubModel::First;
        switch (c.pt)
        {
        case Passband::LowLowLow:
            return Promise::LowPass;
        case Passband::HighHighHigh:
            return Promise::HighPass;
        case Passband::LowHighLow:
            return firstTap ? Promise::LowPass : Promise::Hump;
        default:
            return firstTap ? Promise::HighPass : Promise::Hump;
        }
    }
    switch (c.pt)
    {
    case Passband::LowPass:
        return Promise::LowPass;
    case Passband::HighPass:
        return Promise::HighPass;
    case Passband::BandPass:
        return Promise::BandPass;
    case Passband::Notch:
    case Passband::NotchLowPass:
        return Promise::Notch;
    case Passband::AllPass:
        return Promise::AllPass;
    default:
        return Promise::Passes;
    }
}

/** The comb's variable-mix configurations hear only the wet path at extra 1 (bipolar: positive). */
float extraFor(FilterModel model)
{
    return model == FilterModel::Comb ? 1.f : 0.f;
}

class MoreModelResponse : public ::testing::TestWithParam<double>
{
};

TEST_P(MoreModelResponse, EveryConfigurationKeepsItsPassbandPromise)
{
    const double sampleRate = GetParam();
    const double fc = 1000.0;
    int checked = 0;
    for (auto model : moreModels)
    {
        for (const auto &config : details::FilterPayload::availableModelConfigurations(model, true))
        {
            SCOPED_TRACE(describe(model, config));
            Promise promise = promiseOf(model, config);
            bool comb = promise == Promise::CombPositive || promise == Promise::CombNegative;
            FilterRig::Params p{noteOf(fc), comb ? 0.7f : 0.3f, extraFor(model)};

            // Small enough that every saturator is close to its identity.
            const double smallSignal = 0.01;
            auto gainDb = [&](double hz)
            {
                FilterRig rig(model, config, sampleRate);
                EXPECT_TRUE(rig.ready);
                return toDb(measureGain(rig, p, hz, sampleRate, smallSignal));
            };
            ++checked;
            if (comb)
            {
                // A feedback comb tuned to the cutoff note: with z^-D = s = +-1 at whole and
                // half multiples of fc, H = dry + wet s / (1 - c s).
                const bool mix50 = config.st == Slope::CombPositiveMix50 || config.st == Slope::CombNegativeMix50;
                const double dry = mix50 ? 0.5 : 0.0, wet = 1.0 - dry;
                const double c = (promise == Promise::CombPositive ? 1.0 : -1.0) * p.resonance;
                auto expectedDb = [&](double s) { return toDb(std::abs(dry + wet * s / (1.0 - c * s))); };
                for (double multiple : {1.0, 1.5, 2.0, 2.5})
                {
                    double s = std::fmod(multiple, 1.0) == 0.0 ? 1.0 : -1.0;
                    EXPECT_NEAR(gainDb(multiple * fc), expectedDb(s), 0.5) << multiple << " x fc";
                }
                continue;
            }

            struct
            {
                double low, centre, high;
            } m{gainDb(fc / 16), gainDb(fc), gainDb(fc * 16)};
            switch (promise)
            {
            case Promise::LowPass:
                EXPECT_GT(m.low, -30.0);
                EXPECT_GT(m.low - m.high, 15.0) << m.low << " " << m.high;
                break;
            case Promise::HighPass:
                EXPECT_GT(m.high, -30.0);
                EXPECT_GT(m.high - m.low, 15.0) << m.low << " " << m.high;
                break;
            case Promise::BandPass:
                EXPECT_GT(m.centre - m.low, 10.0) << m.low << " " << m.centre;
                EXPECT_GT(m.centre - m.high, 10.0) << m.centre << " " << m.high;
                break;
            case Promise::Hump:
            {
                double inner = std::max({gainDb(fc / 4), m.centre, gainDb(fc * 4)});
                EXPECT_GT(inner - std::max(m.low, m.high), 6.0) << m.low << " " << inner << " " << m.high;
                break;
            }
            case Promise::Notch:
                EXPECT_LT(m.centre, std::max(m.low, m.high) - 10.0) << m.low << " " << m.centre << " " << m.high;
                break;
            case Promise::AllPass:
                EXPECT_NEAR(m.low, 0.0, 0.5);
                EXPECT_NEAR(m.centre, 0.0, 0.5);
                EXPECT_NEAR(m.high, 0.0, 0.5);
                break;
            default:
                EXPECT_GT(std::max({m.low, m.centre, m.high}), -30.0);
                break;
            }
        }
    }
    EXPECT_EQ(checked, 168);
}

INSTANTIATE_TEST_SUITE_P(TwoRates, MoreModelResponse, ::testing::Values(44100.0, 96000.0));

// Every setting reachable with in-range parameters (notes -60 to 142, resonance
// -2 to 3, morph -1 to 1 and beyond) at every supported rate: loud noise,
// then full-scale square, stays finite and bounded. The cutoff also jumps
// every block so that designs glide between extremes.
TEST(MoreModelRobustness, EveryConfigurationStaysFiniteAndBounded)
{
    constexpr float bound = 1000.f;
    const float notes[] = {-60.f, 0.f, 60.f, 110.f, 142.f};
    // Morph is read by few configurations: it rides along with the resonance.
    const std::pair<float, float> resonanceAndExtra[] = {
        {-2.f, 0.5f}, {0.f, 1.f}, {0.7f, -1.f}, {1.f, 2.f}, {3.f, -2.f}};
    for (auto model : moreModels)
        for (const auto &config : details::FilterPayload::availableModelConfigurations(model, true))
            for (double rate : {22050.0, 44100.0, 96000.0, 192000.0})
                for (auto [resonance, extra] : resonanceAndExtra)
                {
                    SCOPED_TRACE(describe(model, config) + " rate " + std::to_string(rate) + " resonance " +
                                 std::to_string(resonance) + " extra " + std::to_string(extra));
                    FilterRig rig(model, config, rate);
                    std::mt19937 rng(3);
                    std::uniform_real_distribution<float> noise(-1.f, 1.f);
                    float peak = 0.f;
                    for (int i = 0; i < 2048 && std::isfinite(peak); ++i)
                    {
                        FilterRig::Params p{notes[(i / 256) % std::size(notes)], resonance, extra};
                        float x = i < 1024 ? noise(rng) : ((i / 37) % 2 ? 1.f : -1.f);
                        __m128 y = rig.step(_mm_setr_ps(x, -x, 0.f, 0.f), p);
                        peak = std::max({peak, std::fabs(y[0]), std::fabs(y[1])});
                    }
                    EXPECT_TRUE(std::isfinite(peak) && peak < bound) << peak;
                }
}
} // namespace
