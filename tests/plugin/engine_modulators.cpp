/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ovk/basic_blocks/modulators/step_lfo.h"
#include "ovk/basic_blocks/modulators/vu_peak.h"

namespace
{
using LFO = ovk::basic_blocks::modulators::StepLFO<8>;
using ovk::basic_blocks::modulators::Transport;

struct LfoFixture
{
    LFO lfo;
    LFO::Storage storage;
    Transport transport;

    LfoFixture(int steps, float smooth, float rate = 2.f, double sampleRate = 48000.0)
    {
        // Steps alternate in sign and grow by 0.01 per index (0.5, -0.49, 0.52, ...), so no two of
        // the 16 steps hold the same value.
        for (int i = 0; i < 16; ++i)
            storage.data[i] = (i % 2 ? -0.5f : 0.5f) + 0.01f * i;
        storage.repeat = static_cast<int16_t>(steps);
        storage.smooth = smooth;
        lfo.sampleRate = sampleRate;
        lfo.sampleRateInv = 1.0 / sampleRate;
        lfo.configure(&storage, rate, &transport);
    }
};

class SingleStep : public ::testing::TestWithParam<float>
{
};
INSTANTIATE_TEST_SUITE_P(Smoothing, SingleStep, ::testing::Values(-2.f, -1.f, 0.f, 1.f, 2.f));

TEST_P(SingleStep, OneStepHoldsStepOneWhateverTheSmoothing)
{
    LfoFixture f(1, GetParam());
    f.storage.data[0] = 0.75f;
    f.lfo.configure(&f.storage, 2.f, &f.transport);
    for (int b = 0; b < 2000; ++b)
    {
        f.lfo.processBlock(2.f);
        // With smoothing 0 or above a lone step is held at its value; negative smoothing lets the
        // output fall within a step, so only a bound on its size is checked.
        if (GetParam() >= 0.f)
            ASSERT_NEAR(f.lfo.output, 0.75f, 1e-5f) << "block " << b;
        else
            ASSERT_LE(std::fabs(f.lfo.output), 0.75f + 1e-6f);
    }
}

struct ShapeCase
{
    float smooth;
    float phase;
    float expected; // with c = step before, b = playing step, a = next step
};
class StepShape : public ::testing::TestWithParam<ShapeCase>
{
};
// Worked values for c = -0.4, b = 0.2, a = 0.6: smoothing 0 holds b at any phase, smoothing 1
// stays at b mid-step and reaches the b/a midpoint 0.4 at phase 1, smoothing 2 at mid-step gives
// 0.5 × (-0.1 + 0.3 + 0.15) = 0.175, and -1 at mid-step gives half of b.
INSTANTIATE_TEST_SUITE_P(
    Smoothing, StepShape,
    ::testing::Values(ShapeCase{0.f, 0.3f, 0.2f}, ShapeCase{0.f, 0.9f, 0.2f},
                      ShapeCase{1.f, 1.0f, 0.5f * (0.2f + 0.6f)}, // midpoint of b and a
                      ShapeCase{1.f, 0.5f, 0.2f},
                      ShapeCase{2.f, 0.5f, 0.5f * (0.25f * -0.4f + 1.5f * 0.2f + 0.25f * 0.6f)},
                      ShapeCase{-1.f, 0.5f, 0.1f},   // linear fall over the whole step
                      ShapeCase{-2.f, 0.01f, 0.f})); // falls at once

TEST_P(StepShape, OutputFollowsTheSmoothingLaw)
{
    const auto &c = GetParam();
    LfoFixture f(4, c.smooth);
    f.storage.data[0] = -0.4f; // c
    f.storage.data[1] = 0.2f;  // b
    f.storage.data[2] = 0.6f;  // a
    f.storage.data[3] = -0.4f;
    f.lfo.configure(&f.storage, 2.f, &f.transport);
    // After a restart window 1 is step 0; shift once so that c, b, a are steps 0, 1, 2.
    f.lfo.phase = 1.5;
    f.lfo.phaseIncrement = 0.0;
    f.lfo.processBlock(-10000.f);
    f.lfo.phase = c.phase;
    f.lfo.phaseIncrement = 0.0;
    // processBlock recomputes the increment from the rate: a rate of -10000 keeps it at 0.
    f.lfo.processBlock(-10000.f);
    EXPECT_NEAR(f.lfo.output, c.expected, 1e-4f);
}

struct RateCase
{
    float rate;
    double tempo;
    int stepsPerSecond;
};
class StepRate : public ::testing::TestWithParam<RateCase>
{
};
// Expected steps per second are 2^rate × tempo / 120: rate 2 gives 4 at 120 BPM and 2 at 60 BPM,
// rate 0 gives 1, and rate 5 at 240 BPM gives 32 × 2 = 64.
INSTANTIATE_TEST_SUITE_P(Tempo, StepRate,
                         ::testing::Values(RateCase{2.f, 120.0, 4}, RateCase{2.f, 60.0, 2},
                                           RateCase{0.f, 120.0, 1}, RateCase{5.f, 240.0, 64}));

TEST_P(StepRate, AdvancesTwoToTheRateStepsPerSecondAt120Bpm)
{
    const auto &c = GetParam();
    LfoFixture f(16, 0.f, c.rate);
    f.transport.tempo = c.tempo;
    f.lfo.configure(&f.storage, c.rate, &f.transport);
    int64_t changes = 0, last = f.lfo.currentStep();
    for (int b = 0; b < 6000; ++b) // one second at 48 kHz
    {
        f.lfo.processBlock(c.rate);
        int64_t now = f.lfo.currentStep();
        // Steps are counted modulo 16, so a wrap from step 15 to step 1 adds 2; this holds while a
        // block moves fewer than 16 steps, far above 64 per second.
        changes += (now - last + 16) % 16;
        last = now;
    }
    EXPECT_NEAR(changes, c.stepsPerSecond, 1);
}

TEST(StepLFO, FastRateTakesSeveralStepsInOneBlockWithoutSkippingTheWindow)
{
    LfoFixture f(16, 0.f, 5.f, 1000.0); // 32 steps/s at 1000 Hz: 0.256 steps per block
    f.transport.tempo = 1200.0;         // 2.56 steps per block
    f.lfo.configure(&f.storage, 5.f, &f.transport);
    for (int b = 0; b < 50; ++b)
    {
        f.lfo.processBlock(5.f);
        // window[k] must hold the step k places back from stepIndex, wrapping at 16, even when one
        // block crosses two or three steps.
        auto i = f.lfo.stepIndex;
        ASSERT_EQ(f.lfo.window[0], f.storage.data[i]);
        ASSERT_EQ(f.lfo.window[1], f.storage.data[(i + 15) % 16]);
        ASSERT_EQ(f.lfo.window[2], f.storage.data[(i + 14) % 16]);
        ASSERT_EQ(f.lfo.window[3], f.storage.data[(i + 13) % 16]);
    }
}

TEST(StepLFO, RestartReportsStepZeroForEveryStepCount)
{
    // Each step count from 1 to 16, left mid-pattern after 1000 blocks, must go back to step 0
    // with phase 0 on restart.
    for (int steps = 1; steps <= 16; ++steps)
    {
        LfoFixture f(steps, 0.f);
        for (int b = 0; b < 1000; ++b)
            f.lfo.processBlock(2.f);
        f.lfo.restart();
        EXPECT_EQ(f.lfo.currentStep(), 0) << steps << " steps";
        EXPECT_EQ(f.lfo.phase, 0.0);
    }
}

class AbsurdTempo : public ::testing::TestWithParam<double>
{
};
INSTANTIATE_TEST_SUITE_P(Tempi, AbsurdTempo,
                         ::testing::Values(std::numeric_limits<double>::infinity(),
                                           std::numeric_limits<double>::quiet_NaN(), 1e300,
                                           -1e300, 0.0));

TEST_P(AbsurdTempo, NeverStallsAndStaysFinite)
{
    LfoFixture f(16, 1.f);
    f.transport.tempo = GetParam();
    f.lfo.configure(&f.storage, 5.f, &f.transport);
    for (int b = 0; b < 1000; ++b)
    {
        f.lfo.processBlock(5.f);
        // For every one of these tempi the loop must finish with output and phase finite after
        // each block.
        ASSERT_TRUE(std::isfinite(f.lfo.output));
        ASSERT_TRUE(std::isfinite(f.lfo.phase));
    }
}

TEST(StepLFO, CorruptStepCountNeverReachesTheArithmetic)
{
    // Step counts of 0 and -3 replace the fixture's valid one and reach the LFO through a new
    // configure; it then runs and still reports step 0.
    for (int16_t steps : {0, -3})
    {
        LfoFixture f(4, 0.f);
        f.storage.repeat = steps;
        f.lfo.configure(&f.storage, 5.f, &f.transport);
        for (int b = 0; b < 100; ++b)
            f.lfo.processBlock(5.f);
        EXPECT_EQ(f.lfo.currentStep(), 0);
    }
}

TEST(VUPeak, HoldsThePeakAndFallsAtSixtyHertz)
{
    ovk::basic_blocks::dsp::VUPeak vu;
    vu.setSampleRate(48000.0);
    // The right level shows 0.25 for an input of -0.25: the meter keeps magnitudes.
    vu.process(0.5f, -0.25f);
    EXPECT_EQ(vu.vuLeft, 0.5f);
    EXPECT_EQ(vu.vuRight, 0.25f);
    // 800 zero samples are 1/60 s at 48 kHz; the left level is expected to fall by e^(-2π), from
    // 0.5 to about 0.00093.
    for (int i = 0; i < 48000 / 60; ++i)
        vu.process(0.f, 0.f);
    EXPECT_NEAR(vu.vuLeft, 0.5f * std::exp(-2.0 * M_PI), 1e-4);
    // An input of 9 followed by one silent sample must leave the left level at 2 or below.
    vu.process(9.f, 0.f);
    vu.process(0.f, 0.f);
    EXPECT_LE(vu.vuLeft, 2.f); // a held peak is capped
}
} // namespace
