/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <gtest/gtest.h>

#include <random>

#include "filter_test_support.h"
#include "ovk/filters/comb.h"
#include "ovk/filters/cytomic_quadform.h"
#include "ovk/filters/kernel_selection.h"
#include "ovk/filters/kestro_kernels.h"
#include "ovk/filters/obxd.h"
#include "ovk/filtersplusplus/models.h"

using namespace ovk::filters;
using namespace plenna_test;

namespace
{
/** A cleared unit state with the same coefficients (and zero increments) in every lane. */
QuadFilterUnitState stateWith(std::initializer_list<float> coefficients)
{
    // Tests the quad filter kernels directly on unit states, with the same value in every lane
    // unless a test says otherwise. KernelSelection pins which kernel each (type, subtype) pair
    // maps to, including null for unknown pairs. The other tests cover silence, the first sample
    // after a clear, the ladder taps, sample-and-hold timing, the fast SVF mix and lane
    // independence. stateWith builds states from literal coefficients, designedState builds them
    // from a coefficient maker's design, and coreConfigurations gathers the pairs of four models.
    QuadFilterUnitState s{};
    int k = 0;
    // Coefficients fill from index 0 in list order; the rest, and all registers, stay zero from
    // the value-initialisation above. The list must not be longer than the coefficient array.
    for (float c : coefficients)
        s.coefficients[k++] = _mm_set1_ps(c);
    return s;
}

/** A cleared unit state holding a maker's design for (type, sub) in every lane. */
QuadFilterUnitState designedState(FilterType type, FilterSubType sub, float note, float resonance, float extra,
                                  float sampleRate)
{
    BasicCoefficientMaker m;
    m.sampleRate = sampleRate;
    m.sampleRateInv = 1.f / sampleRate;
    m.designCoefficients(type, sub, note, resonance, extra);
    QuadFilterUnitState s{};
    for (int k = 0; k < numCoefficients; ++k)
        s.coefficients[k] = _mm_set1_ps(m.coefficients[k]);
    s.sampleRate = sampleRate;
    s.sampleRateInv = 1.f / sampleRate;
    return s;
}

/** The (type, sub) pairs of the models whose kernels live in the kestro, fast-SVF and S&H families. */
std::vector<std::pair<FilterModel, FilterTypeAndSubType>> coreConfigurations()
{
    std::vector<std::pair<FilterModel, FilterTypeAndSubType>> result;
    for (auto m : {FilterModel::KestroClassic, FilterModel::KestroLadder, FilterModel::CytomicSvf,
                   FilterModel::SampleAndHold})
        for (const auto &[config, pair] : *modelConfigurations(m))
            result.push_back({m, pair});
    return result;
}
} // namespace

TEST(KernelSelection, PairsAndTheirKernels)
{
    // The cast lets raw integers through, so out-of-range types such as -1 and 36 are tested as
    // well.
    auto k = [](int type, int sub) { return GetCompensatedQFPtrFilterUnit<false>((FilterType)type, sub); };
    EXPECT_EQ(k(1, 0), &SVFLP12Aquad);
    EXPECT_EQ(k(1, 3), nullptr);
    EXPECT_EQ(k(2, 2), &IIR24Bquad);
    EXPECT_EQ(k(6, 1), &IIR12CFCquad);
    EXPECT_EQ(k(3, 2), &LPMOOGquad<2>);
    EXPECT_EQ(k(3, 4), nullptr);
    EXPECT_EQ(k(7, 9), &IIR12Bquad);
    EXPECT_EQ(k(24, 1), &IIR24Bquad);
    EXPECT_EQ(k(26, 0), &IIR12Bquad);
    EXPECT_EQ(k(9, 3), &SNHquad);
    EXPECT_EQ(k(34, 0), &cytomic_quadform::CytomicQuad<true>);
    EXPECT_EQ(k(34, 7), &cytomic_quadform::CytomicQuad<false>);
    EXPECT_EQ(k(12, 5), &OBXDFilter::process_4_pole<0>);
    EXPECT_EQ(k(35, 4), &OBXDFilter::process_4_pole<8>);
    EXPECT_EQ((k(8, 5)), (&COMBquad_SSE2<combDelayLineSize, true>));
    EXPECT_EQ((k(25, 1)), (&COMBquad_SSE2<combDelayLineSize, false>));
    EXPECT_EQ(k(0, 0), nullptr);
    EXPECT_EQ(k(36, 0), nullptr);
    EXPECT_EQ(k(-1, 0), nullptr);
}

TEST(Kernels, SilenceInGivesSilenceOut)
{
    for (auto [model, pair] : coreConfigurations())
    {
        // Every pair gets the same design at 48 kHz; 256 samples of zero input must then stay
        // exactly zero in all four lanes.
        auto s = designedState(pair.first, pair.second, 10.f, 0.7f, 0.3f, 48000.f);
        auto kernel = GetCompensatedQFPtrFilterUnit<false>(pair.first, pair.second);
        for (int i = 0; i < 256; ++i)
        {
            __m128 y = kernel(&s, _mm_setzero_ps());
            for (int l = 0; l < 4; ++l)
                ASSERT_EQ(y[l], 0.f) << toString(model) << " type " << (int)pair.first << " sub " << pair.second;
        }
    }
}

// The limiter scale starts at 0, so the first sample after a clear leaves no
// trace in the state; one sample later the same impulse rings.
TEST(Kernels, FirstSampleAfterAClearLeavesNoTrace)
{
    const float f = 0.2f, q = 1.2f, gain = 0.9f;
    auto s = stateWith({f, q, 0.f, gain});
    // The expected first output is gain·f², 0.9 × 0.04 = 0.036, yet the zero inputs after it give
    // exactly 0.
    EXPECT_FLOAT_EQ(SVFLP12Aquad(&s, _mm_set1_ps(1.f))[0], gain * f * f);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(SVFLP12Aquad(&s, _mm_setzero_ps())[0], 0.f);

    auto t = stateWith({f, q, 0.f, gain});
    // One silent sample goes first, so the impulse lands on the second call after the clear.
    SVFLP12Aquad(&t, _mm_setzero_ps());
    SVFLP12Aquad(&t, _mm_set1_ps(1.f));
    EXPECT_NE(SVFLP12Aquad(&t, _mm_setzero_ps())[0], 0.f);
    // With no limiter strength the scale is exactly 1 after the first call.
    EXPECT_EQ(t.registers[2][0], 1.f);
}

TEST(Kernels, LadderSubTypesTapOneSharedCascade)
{
    // Each tap runs on its own state with the same input. Its output must equal the matching
    // register of states[0], which tap 0 drives.
    const QuadFilterKernel taps[] = {LPMOOGquad<0>, LPMOOGquad<1>, LPMOOGquad<2>, LPMOOGquad<3>};
    QuadFilterUnitState states[4];
    for (auto &s : states)
        s = stateWith({1.f, 0.3f, 0.f});
    for (int i = 0; i < 50; ++i)
    {
        // Ten samples of 20 drive the cascade hard, yet the first register must stay within 11.5.
        __m128 in = _mm_set1_ps(i < 10 ? 20.f : 0.f);
        for (int t = 0; t < 4; ++t)
        {
            float y = taps[t](&states[t], in)[0];
            EXPECT_EQ(y, states[0].registers[t][0]);
            EXPECT_LE(std::fabs(states[t].registers[0][0]), 11.5f);
        }
    }
}

TEST(Kernels, SampleAndHoldTakesOnItsPhase)
{
    // With coefficient 0.25 the phase takes on every fourth call, so the takes land on calls 1, 5
    // and 9 of twelve.
    auto s = stateWith({0.25f, 0.f});
    std::vector<int> takes;
    float last = 0.f;
    for (int call = 1; call <= 12; ++call)
    {
        float y = SNHquad(&s, _mm_set1_ps(0.01f * call))[0];
        if (y != last)
            takes.push_back(call);
        last = y;
    }
    EXPECT_EQ(takes, (std::vector<int>{1, 5, 9}));

    // A phase landing exactly on 0 does not take.
    auto z = stateWith({0.f, 0.f});
    EXPECT_EQ(SNHquad(&z, _mm_set1_ps(0.5f))[0], 0.f);

    // Every call takes at C0 >= 1; takes are soft-clipped to +-1.
    auto e = stateWith({1.f, 0.f});
    EXPECT_FLOAT_EQ(SNHquad(&e, _mm_set1_ps(9.f))[0], 1.f);
    EXPECT_FLOAT_EQ(SNHquad(&e, _mm_set1_ps(-9.f))[0], -1.f);
}

TEST(Kernels, FastSvfMixOfLowOnlyEqualsTheLowPassKernel)
{
    // The sixth coefficient is 1 and the fourth and fifth are zero, making the mix low-pass only;
    // the first three match the plain low-pass state.
    auto mix = stateWith({0.7f, 0.2f, 0.1f, 0.f, 0.f, 1.f});
    auto low = stateWith({0.7f, 0.2f, 0.1f});
    // A fixed seed keeps the input sequence the same on every run.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    for (int i = 0; i < 100; ++i)
    {
        __m128 in = _mm_set1_ps(u(rng));
        EXPECT_EQ(cytomic_quadform::CytomicQuad<false>(&mix, in)[0],
                  cytomic_quadform::CytomicQuad<true>(&low, in)[0]);
    }
}

// Four lanes carrying four signals give each lane what it gets alone.
TEST(Kernels, LanesAreIndependent)
{
    constexpr int length = 300;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    float signals[4][length];
    for (auto &lane : signals)
        for (auto &v : lane)
            v = u(rng);

    for (auto [model, pair] : coreConfigurations())
    {
        auto kernel = GetCompensatedQFPtrFilterUnit<false>(pair.first, pair.second);
        auto together = designedState(pair.first, pair.second, 20.f, 0.8f, 0.4f, 44100.f);
        float alone[4][length];
        for (int l = 0; l < 4; ++l)
        {
            // Each solo run copies the one design, so it starts from the same cleared state as the
            // combined run.
            auto s = together;
            for (int i = 0; i < length; ++i)
                alone[l][i] = kernel(&s, _mm_setr_ps(signals[l][i], 0.f, 0.f, 0.f))[0];
        }
        for (int i = 0; i < length; ++i)
        {
            // Exact equality is required, so any term that carries one lane into another fails the
            // test.
            __m128 y = kernel(&together, _mm_setr_ps(signals[0][i], signals[1][i], signals[2][i], signals[3][i]));
            for (int l = 0; l < 4; ++l)
                ASSERT_EQ(y[l], alone[l][i]) << toString(model) << " type " << (int)pair.first << " sub "
                                             << pair.second << " lane " << l << " sample " << i;
        }
    }
}
