/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ovk/filters/FilterCoefficientMaker.h"

using namespace ovk::filters;
using Tuning = detail::BasicTuningProvider;

// Samples −15 to 17 in steps of 0.0137, which fall between table entries, and checks the ratio to
// std::exp2 rather than the difference, so 2^-15 and 2^17 are held to the same relative error of
// 2e-6; zero must come out as exactly 1.
TEST(Tuning, TwoToTheFollowsThePowerOfTwo)
{
    for (float x = -15.f; x <= 17.f; x += 0.0137f)
        EXPECT_NEAR(Tuning::twoToThe(x) / std::exp2(x), 1.0, 2e-6) << x;
    EXPECT_EQ(Tuning::twoToThe(0.f), 1.f);
}

// Cutoff plus both modulation depths reaches notes near 142 (x near 11.9),
// and a runaway modulation or a NaN must never index past the tables.
TEST(Tuning, TwoToTheSaturatesOutsideItsTables)
{
    // Each row pairs an input with the table end it must clamp to: everything below −15, including
    // −infinity and NaN, gives 2^-15, and everything from 17 up gives 2^17.
    struct Case
    {
        float x;
        float expected;
    } cases[] = {
        {-20.f, std::exp2(-15.f)},
        {-1e30f, std::exp2(-15.f)},
        {std::numeric_limits<float>::quiet_NaN(), std::exp2(-15.f)},
        {-std::numeric_limits<float>::infinity(), std::exp2(-15.f)},
        {17.f, std::exp2(17.f)},
        {18.f, std::exp2(17.f)},
        {1e30f, std::exp2(17.f)},
        {std::numeric_limits<float>::infinity(), std::exp2(17.f)},
    };
    for (const auto &c : cases)
        EXPECT_FLOAT_EQ(Tuning::twoToThe(c.x), c.expected) << c.x;
}

TEST(Tuning, NoteToOmega)
{
    float s, c;
    // Note 0 maps to 440 Hz, so at 44100 Hz the angle is 2π·440/44100, about 0.0627 radians; the
    // sine and cosine come back through the two reference arguments.
    Tuning::note_to_omega_ignoring_tuning(0.f, s, c, 44100.f);
    const double w = 2.0 * M_PI * 440.0 / 44100.0;
    EXPECT_NEAR(s, std::sin(w), 1e-6);
    EXPECT_NEAR(c, std::cos(w), 1e-6);

    // At or above half the rate: the values at pi.
    for (float note : {12.f * std::log2(22050.f / 440.f) + 0.01f, 100.f, 200.f})
    {
        // The first note is 0.01 semitone above the one for 22050 Hz, and every note from there up
        // must give exactly the float sine and cosine of pi; the sine is a tiny negative value
        // rather than zero because the nearest float to pi lies just above it.
        Tuning::note_to_omega_ignoring_tuning(note, s, c, 44100.f);
        EXPECT_EQ(s, -8.742278e-8f);
        EXPECT_EQ(c, -1.f);
    }
}

namespace
{
// Sets both rates and their reciprocals, since the maker keeps each inverse as a field of its own.
BasicCoefficientMaker makerAt(float sampleRate, int blockSize = 8)
{
    BasicCoefficientMaker m;
    m.sampleRate = sampleRate;
    m.sampleRateInv = 1.f / sampleRate;
    m.blockSize = blockSize;
    m.blockSizeInv = 1.f / (float)blockSize;
    return m;
}
} // namespace

TEST(CoefficientMaker, NewMakerDefaults)
{
    // A fresh maker has 48000 Hz and 32-sample blocks with inverses 1/48000 and 1/32, and the
    // three coefficient arrays must add to zero at every index.
    BasicCoefficientMaker m;
    EXPECT_TRUE(m.firstRun);
    EXPECT_EQ(m.sampleRate, 48000.f);
    EXPECT_FLOAT_EQ(m.sampleRateInv, 2.0833333e-05f);
    EXPECT_EQ(m.blockSize, 32);
    EXPECT_EQ(m.blockSizeInv, 0.03125f);
    for (int k = 0; k < numCoefficients; ++k)
        EXPECT_EQ(m.coefficients[k] + m.coefficientDeltas[k] + m.targetCoefficients[k], 0.f);
}

TEST(CoefficientMaker, FirstDesignJumpsLaterOnesGlideAFifth)
{
    auto m = makerAt(48000.f, 8);
    const float a[numCoefficients] = {1, 2, 3, 4, 5, 6, 7, 8};
    const float b[numCoefficients] = {11, 2, 3, 4, 5, 6, 7, 18};

    // The first design copies the coefficients straight in and clears firstRun with no glide, and
    // repeating the same design leaves every delta at zero.
    m.FromDirect(a);
    EXPECT_FALSE(m.firstRun);
    for (int k = 0; k < numCoefficients; ++k)
    {
        EXPECT_EQ(m.coefficients[k], a[k]);
        EXPECT_EQ(m.targetCoefficients[k], a[k]);
        EXPECT_EQ(m.coefficientDeltas[k], 0.f);
    }

    m.FromDirect(a);
    for (int k = 0; k < numCoefficients; ++k)
        EXPECT_EQ(m.coefficientDeltas[k], 0.f);

    // Only indices 0 and 7 differ between a and b, and each target moves a fifth of the way: 1 +
    // (11 − 1)/5 = 3 and 8 + (18 − 8)/5 = 10, so the delta for index 0 is (3 − 1)/8 = 0.25 per
    // step of the 8-sample block.
    m.FromDirect(b);
    EXPECT_FLOAT_EQ(m.targetCoefficients[0], 3.f);
    EXPECT_FLOAT_EQ(m.targetCoefficients[7], 10.f);
    // Eight increments land the coefficient on the target.
    EXPECT_FLOAT_EQ(m.coefficients[0] + 8 * m.coefficientDeltas[0], 3.f);
    EXPECT_EQ(m.coefficientDeltas[1], 0.f);

    // reset returns the maker to its first-run state with cleared arrays, so the next design jumps
    // instead of gliding.
    m.reset();
    EXPECT_TRUE(m.firstRun);
    EXPECT_EQ(m.coefficients[0], 0.f);
    EXPECT_EQ(m.targetCoefficients[7], 0.f);
}

TEST(CoefficientMaker, StateVariableDesignLimits)
{
    auto m = makerAt(44100.f);
    m.Coeff_SVF(100.f, 0.f, false);
    EXPECT_FLOAT_EQ(m.coefficients[0], 0.6774758404905827f);

    // Resonance is clamped to [0, 1].
    auto hi = makerAt(44100.f), one = makerAt(44100.f), lo = makerAt(44100.f), zero = makerAt(44100.f);
    // The same note with resonances 2, 1, −1 and 0; the first four coefficients are compared for
    // exact float equality, which holds only if the clamped resonance is what enters the design.
    hi.Coeff_SVF(0.f, 2.f, true);
    one.Coeff_SVF(0.f, 1.f, true);
    lo.Coeff_SVF(0.f, -1.f, true);
    zero.Coeff_SVF(0.f, 0.f, true);
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(hi.coefficients[k], one.coefficients[k]);
        EXPECT_EQ(lo.coefficients[k], zero.coefficients[k]);
    }
}

TEST(CoefficientMaker, CombDelayFollowsTheNoteWithinItsLine)
{
    struct Case
    {
        float note;
        float delay;
    } cases[] = {{0.f, 100.22727f}, {150.f, 12.f}, {-150.f, 4084.f}};
    for (const auto &c : cases)
    {
        auto m = makerAt(44100.f);
        // The delay in samples is the sample rate over the note's frequency: note 0 is 440 Hz, so
        // 44100 / 440 ≈ 100.227. Note 150 asks for far fewer samples and is held at 12, and note
        // −150 asks for far more and is held at 4084.
        m.Coeff_COMB(c.note, 0.5f, 0, 0.f);
        EXPECT_NEAR(m.coefficients[0], c.delay, 1e-3) << c.note;
    }
}

TEST(CoefficientMaker, CombFeedbackSignAndMix)
{
    // In the first four rows the low flag bits act alone: 1 makes the mix fully wet and 2 negates
    // the 0.5 feedback. Rows with 4 set take the mix from the extra argument: 0.25 and −0.25 both
    // give 0.75 dry and 0.25 wet, and 1.5 ends fully wet.
    struct Case
    {
        int flags;
        float extra;
        float feedback, dry, wet;
    } cases[] = {
        {0, 0.f, 0.5f, 0.5f, 0.5f},   {1, 0.f, 0.5f, 0.f, 1.f},     {2, 0.f, -0.5f, 0.5f, 0.5f},
        {3, 0.f, -0.5f, 0.f, 1.f},    {4, 0.25f, 0.5f, 0.75f, 0.25f}, {5, 0.25f, -0.5f, 0.75f, 0.25f},
        {6, -0.25f, -0.5f, 0.75f, 0.25f}, {6, 1.5f, 0.5f, 0.f, 1.f},
    };
    for (const auto &c : cases)
    {
        auto m = makerAt(44100.f);
        // Coefficients 1, 2 and 3 hold the feedback, dry and wet gains in that order, and in every
        // row the feedback magnitude is the 0.5 passed in.
        m.Coeff_COMB(0.f, 0.5f, c.flags, c.extra);
        EXPECT_FLOAT_EQ(m.coefficients[1], c.feedback) << c.flags;
        EXPECT_FLOAT_EQ(m.coefficients[2], c.dry) << c.flags;
        EXPECT_FLOAT_EQ(m.coefficients[3], c.wet) << c.flags;
    }
}

TEST(CoefficientMaker, LadderHoldsItsGainAboveTheStableRange)
{
    for (float note : {60.f, 90.f, 140.f})
    {
        auto m = makerAt(44100.f);
        // Notes 60, 90 and 140 at full resonance must give identical gain coefficients, so the
        // ladder's gain is constant from note 60 up to 140.
        m.designCoefficients(FilterType::LowPassLadder, 3, note, 1.f, 0.f);
        EXPECT_FLOAT_EQ(m.coefficients[1], 0.69116735f) << note;
        EXPECT_FLOAT_EQ(m.coefficients[2], 2.15f) << note;
    }
}

TEST(CoefficientMaker, FastSvfBellAndShelfLimits)
{
    auto bell = makerAt(44100.f);
    // Type 6 with gain −1 must put about −1000 in coefficient 4, which is −0.999999 · k / 0.001
    // with k = 1.
    bell.designCoefficients(FilterType::CytomicSvf, 6, 0.f, 0.5f, -1.f);
    const double k = 1.0;
    EXPECT_NEAR(bell.coefficients[4], -0.999999 * k / 0.001, 1e-2);

    auto shelf = makerAt(44100.f);
    // Type 8 with gain 5 gives coefficients 3 and 5 that add up to 1.
    shelf.designCoefficients(FilterType::CytomicSvf, 8, 0.f, 0.5f, 5.f);
    EXPECT_NEAR(shelf.coefficients[3], 3.9960008f, 1e-6);
    EXPECT_NEAR(shelf.coefficients[5], -2.9960008f, 1e-6);
}

TEST(CoefficientMaker, NoneAndUnknownTypesDesignNothing)
{
    for (int type : {0, 36, 1000})
    {
        auto m = makerAt(44100.f);
        // A design clears firstRun, as FromDirect does above, so a maker still in its first run
        // shows that types 0, 36 and 1000 wrote nothing.
        m.designCoefficients((FilterType)type, 0, 0.f, 0.5f, 0.f);
        EXPECT_TRUE(m.firstRun) << type;
    }
}
