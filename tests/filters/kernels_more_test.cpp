/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <gtest/gtest.h>

#include <random>

#include "filter_test_support.h"
#include "ovk/filters/comb.h"
#include "ovk/filters/cutoff_warp.h"
#include "ovk/filters/diode_ladder.h"
#include "ovk/filters/k35.h"
#include "ovk/filters/kernel_selection.h"
#include "ovk/filters/obxd.h"
#include "ovk/filters/resonance_warp.h"
#include "ovk/filters/sinc_table.h"
#include "ovk/filters/tri_pole.h"
#include "ovk/filters/vintage_ladder.h"

// Edge cases of the comb, K35, diode, OB-Xd, vintage ladder, warp and tri-pole
// kernels, driven directly through a unit state.
using namespace ovk::filters;
using namespace plenna_test;

namespace
{
/** A cleared unit with these coefficients in all lanes, every lane active, and comb lines. */
struct Unit
{
    // Coefficients from the list fill slots 0, 1, 2… in order, each broadcast to all four lanes;
    // any slot past the list keeps the zero that value-initialising `s` gave it. An empty list
    // leaves every coefficient zero, which the K35, diode and tri-pole tests rely on before
    // copying in designed values.
    explicit Unit(std::initializer_list<float> c)
    {
        int k = 0;
        for (float v : c)
            s.coefficients[k++] = _mm_set1_ps(v);
        for (int lane = 0; lane < 4; ++lane)
        {
            // An int of -1 has every bit set; the inactive-lane tests write 0 here to switch a
            // single lane off.
            s.laneActive[lane] = -1;
            // Each lane points at its own slice of `lines`, combDelayBufferFloats floats long, so
            // lane 0's line starts at lines[0]. The comb tests read it there directly. `lines` is
            // already built when this body runs, because member initialisers run before the
            // constructor body.
            s.delayBuffers[lane] = lines.data() + lane * combDelayBufferFloats;
        }
        // The rate matches makerAt(48000), so kernels that read it see the same rate the designs
        // used.
        s.sampleRate = 48000.f;
        s.sampleRateInv = 1.f / 48000.f;
    }
    // The same input goes into every lane, but only lane 0's output is returned. All lanes hold
    // the same coefficients, so lane 0 stands for the rest unless a test switches lanes off.
    float run(QuadFilterKernel kernel, float x) { return kernel(&s, _mm_set1_ps(x))[0]; }
    // C and R read lane 0 of coefficient k and of register k, so tests can watch glides and
    // internal state between samples.
    float C(int k) const { return s.coefficients[k][0]; }
    float R(int k) const { return s.registers[k][0]; }

    QuadFilterUnitState s{};
    // Four zeroed lines, one per lane, so a new Unit starts with a silent delay.
    std::vector<float> lines = std::vector<float>(4 * combDelayBufferFloats, 0.f);
};

// Returns a maker holding only a rate and its reciprocal, which is what the makeCoefficients calls
// under test start from.
BasicCoefficientMaker makerAt(float sampleRate)
{
    BasicCoefficientMaker m;
    m.sampleRate = sampleRate;
    m.sampleRateInv = 1.f / sampleRate;
    return m;
}

// The two instances differ only in the bool argument. OnlyTheVariableMixInstanceGlidesTheMix shows
// that only the true one advances coefficients 2 and 3 by their deltas.
constexpr auto combFixed = COMBquad_SSE2<combDelayLineSize, false>;
constexpr auto combVariable = COMBquad_SSE2<combDelayLineSize, true>;
// 1 − 4/27 ≈ 0.8519 is the value a unit input becomes once it is written into the comb line. The
// impulse test checks this for both the wet and the dry unit.
constexpr float saturatedOne = 1.f - 4.f / 27.f;

/** A kernel and whether it is the variant that does the thing under test. */
struct KernelCase
{
    QuadFilterKernel kernel;
    bool variant;
};
} // namespace

// For each listed model and every configuration it offers, 300 samples of zero input with the
// fixed parameters {30, 1, 0.5} must give exactly 0.f. An empty state must not produce any offset
// or noise.
TEST(MoreKernels, SilenceInGivesSilenceOutForEveryConfiguration)
{
    for (auto model : {FilterModel::K35, FilterModel::DiodeLadder, FilterModel::Obxd4Pole, FilterModel::Obxd2Pole,
                       FilterModel::ObxdXpander, FilterModel::VintageLadder, FilterModel::CutoffWarp,
                       FilterModel::ResonanceWarp, FilterModel::TriPole, FilterModel::Comb})
        for (const auto &config : details::FilterPayload::availableModelConfigurations(model, false))
        {
            FilterRig rig(model, config, 48000.0);
            // ASSERT rather than EXPECT, so a rig that is not ready ends the test before it is
            // stepped.
            ASSERT_TRUE(rig.ready) << describe(model, config);
            for (int i = 0; i < 300; ++i)
                ASSERT_EQ(rig.stepMono(0.f, {30.f, 1.f, 0.5f}), 0.f) << describe(model, config);
        }
}

TEST(CombKernel, ImpulseReturnsAfterTheDelayThroughTheSincRow)
{
    // Slot 0 is the delay in samples, slot 2 the dry gain and slot 3 the wet gain, as the dry case
    // and the inactive-lane test bear out; slot 1 is zero, so nothing feeds back.
    Unit wet({100.f, 0.f, 0.f, 1.f});
    std::vector<float> out;
    for (int i = 0; i < 200; ++i)
        out.push_back(wet.run(combFixed, i == 0 ? 1.f : 0.f));
    // The peak must land exactly on sample 100, neither a sample early nor a sample late.
    EXPECT_EQ(std::max_element(out.begin(), out.end()) - out.begin(), 100);
    // Delay 100 is row 255, whose centre tap is 6; the line holds the clipped impulse.
    EXPECT_FLOAT_EQ(out[100], saturatedOne * utilities::globalSincTable.sinctable[255][6]);
    // The line keeps the clipped value rather than the raw 1.
    EXPECT_FLOAT_EQ(wet.lines[0], saturatedOne);

    // With wet 0 and dry 1, the output equals the input bit for bit, yet the line still records
    // the input.
    Unit dry({100.f, 0.f, 1.f, 0.f});
    for (float x : {1.f, -0.25f, 0.5f})
        EXPECT_EQ(dry.run(combFixed, x), x);
    EXPECT_FLOAT_EQ(dry.lines[0], saturatedOne);
}

TEST(CombKernel, ShortestDelayReadsSevenToEighteenSamplesBack)
{
    // With delay 12, a single impulse shows up only on samples 7 through 18. That is a window of
    // 12 samples, running from the delay − 5 to the delay + 6.
    Unit u({12.f, 0.f, 0.f, 1.f});
    for (int i = 0; i < 30; ++i)
    {
        float y = u.run(combFixed, i == 0 ? 1.f : 0.f);
        if (i < 7 || i > 18)
            EXPECT_EQ(y, 0.f) << i;
        else
            EXPECT_NE(y, 0.f) << i;
    }
}

TEST(CombKernel, FeedbackNeverLetsTheLineExceedOneAndTheTailMirrorsItsStart)
{
    // Feedback 1.5 and input in ±10 would grow without bound in a linear loop, yet every stored
    // sample must stay within ±1.
    Unit u({37.3f, 1.5f, 0.5f, 0.5f});
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> loud(-10.f, 10.f);
    for (int i = 0; i < 3 * combDelayLineSize; ++i)
        u.run(combFixed, loud(rng));
    // 3 × combDelayLineSize writes bring the write position back to 0, so it wraps modulo
    // combDelayLineSize.
    EXPECT_EQ(u.s.writePositions[0], 0);
    for (int lane = 0; lane < 4; ++lane)
    {
        const float *line = u.s.delayBuffers[lane];
        for (int i = 0; i < combDelayLineSize; ++i)
            ASSERT_LE(std::fabs(line[i]), 1.f) << i;
        // The 12 floats past the end of the line repeat its first 12. This lets a 12-sample read
        // that starts near the end run on in contiguous memory.
        for (int i = 0; i < 12; ++i)
            ASSERT_EQ(line[combDelayLineSize + i], line[i]) << i;
    }
}

TEST(CombKernel, InactiveLaneOutputsTheDryPartAndLeavesItsLineAlone)
{
    Unit u({50.f, 0.9f, 0.3f, 0.7f});
    // Lane 2 is switched off. Its output must be exactly the dry gain 0.3 times the input. Its
    // write position must stay at 0 while lane 0's reaches 500, one step per call, and its whole
    // buffer must stay zero.
    u.s.laneActive[2] = 0;
    for (int i = 0; i < 500; ++i)
    {
        float x = (i % 7) * 0.1f;
        __m128 y = combFixed(&u.s, _mm_set1_ps(x));
        ASSERT_FLOAT_EQ(y[2], 0.3f * x);
    }
    EXPECT_EQ(u.s.writePositions[2], 0);
    EXPECT_EQ(u.s.writePositions[0], 500);
    const float *line = u.s.delayBuffers[2];
    EXPECT_TRUE(std::all_of(line, line + combDelayBufferFloats, [](float v) { return v == 0.f; }));
}

TEST(CombKernel, OnlyTheVariableMixInstanceGlidesTheMix)
{
    for (auto [kernel, glides] : {KernelCase{combFixed, false}, KernelCase{combVariable, true}})
    {
        Unit u({100.f, 0.f, 0.2f, 0.8f});
        // Over 10 samples, deltas of ±0.01 should take dry from 0.2 to 0.3 and wet from 0.8 to
        // 0.7, but only in the variable instance. The fixed instance keeps both gains where they
        // started.
        u.s.coefficientDeltas[2] = _mm_set1_ps(0.01f);
        u.s.coefficientDeltas[3] = _mm_set1_ps(-0.01f);
        for (int i = 0; i < 10; ++i)
            u.run(kernel, 0.f);
        EXPECT_NEAR(u.C(2), glides ? 0.3f : 0.2f, 1e-6f);
        EXPECT_NEAR(u.C(3), glides ? 0.7f : 0.8f, 1e-6f);
    }
}

TEST(K35Kernel, WithoutSaturationTheLoopIsLinear)
{
    for (bool lowpass : {true, false})
    {
        auto m = makerAt(48000.f);
        // Saturation 0 gives coefficient 6 a weight of 0, as the design test below shows. Doubling
        // the input must then double the output to within 1e-4 over 400 samples, for both low pass
        // and high pass.
        K35Filter::makeCoefficients(m, 12.f, 0.8f, lowpass, 0.f, 48000.f, 1.f / 48000.f);
        // Both units start from zero state with identical coefficients, so any difference between
        // them comes from a nonlinearity.
        Unit once({}), twice({});
        for (int k = 0; k < numCoefficients; ++k)
            once.s.coefficients[k] = twice.s.coefficients[k] = _mm_set1_ps(m.coefficients[k]);
        auto kernel = lowpass ? K35Filter::process_lp : K35Filter::process_hp;
        for (int i = 0; i < 400; ++i)
        {
            float x = std::sin(0.05f * i);
            ASSERT_NEAR(twice.run(kernel, 2.f * x), 2.f * once.run(kernel, x), 1e-4f) << lowpass << " " << i;
        }
    }
}

TEST(K35Design, ResonanceAndDriveStayWithinTheLoopsRange)
{
    struct Case
    {
        float resonance, saturation, k, saturatedWeight;
    };
    // Resonance 0 gives k = 0.01, not 0. Resonance 2 gives 1.96, twice the 0.98 that resonance 0.5
    // gives. Saturation 3 gives weight 1 and −4 gives 0, so the weight stays within 0..1, and
    // coefficient 7 is always its complement.
    for (auto c : {Case{0.f, 0.f, 0.01f, 0.f}, Case{2.f, 3.f, 1.96f, 1.f}, Case{0.5f, 0.5f, 0.98f, 0.5f},
                   Case{0.5f, -4.f, 0.98f, 0.f}})
    {
        auto m = makerAt(48000.f);
        K35Filter::makeCoefficients(m, 0.f, c.resonance, true, c.saturation, 48000.f, 1.f / 48000.f);
        EXPECT_FLOAT_EQ(m.coefficients[3], c.k);
        EXPECT_FLOAT_EQ(m.coefficients[6], c.saturatedWeight);
        EXPECT_FLOAT_EQ(m.coefficients[7], 1.f - c.saturatedWeight);
    }
}

TEST(DiodeKernel, SubTypesShareTheLadderAndScaleTheirOwnStage)
{
    auto m = makerAt(48000.f);
    DiodeLadderFilter::makeCoefficients(m, 20.f, 0.6f);
    // process<N> returns stage N's output, taken from register N and scaled by scale[N]. For
    // example, subtype 2 gives 0.6 × the mean of register 2 before and after the step.
    const QuadFilterKernel kernels[] = {DiodeLadderFilter::process<0>, DiodeLadderFilter::process<1>,
                                        DiodeLadderFilter::process<2>, DiodeLadderFilter::process<3>};
    const float scale[] = {0.125f, 0.3f, 0.6f, 1.2f};
    std::vector<Unit> units;
    for (int i = 0; i < 4; ++i)
    {
        units.emplace_back(std::initializer_list<float>{});
        for (int k = 0; k < numCoefficients; ++k)
            units.back().s.coefficients[k] = _mm_set1_ps(m.coefficients[k]);
    }
    for (int n = 0; n < 200; ++n)
    {
        // A step from 0.5 down to −0.2 at sample 100 checks the stages both while charging and
        // while discharging.
        float x = n < 100 ? 0.5f : -0.2f;
        for (int i = 0; i < 4; ++i)
        {
            // A trapezoidal stage's output is the mean of its state before and after.
            float before = units[i].R(i);
            float y = units[i].run(kernels[i], x);
            ASSERT_NEAR(y, scale[i] * 0.5f * (before + units[i].R(i)), 1e-6f) << i << " " << n;
        }
        // Registers 0–6 must match subtype 0 exactly on every sample, so choosing an output stage
        // never changes the shared ladder.
        for (int i = 1; i < 4; ++i)
            for (int r = 0; r < 7; ++r)
                ASSERT_EQ(units[i].R(r), units[0].R(r));
    }
}

TEST(DiodeKernel, WithoutResonanceTheLoopProductDoesNotMatter)
{
    // Only coefficient 1 differs, 0.1 against 0.9, and coefficient 7 is 0. The 100 outputs must
    // match bit for bit.
    Unit a({0.2f, 0.1f, 0.25f, 0.4f, 0.3f, 0.2f, 0.1f, 0.f}), b({0.2f, 0.9f, 0.25f, 0.4f, 0.3f, 0.2f, 0.1f, 0.f});
    for (int n = 0; n < 100; ++n)
        ASSERT_EQ(a.run(DiodeLadderFilter::process<3>, 0.3f), b.run(DiodeLadderFilter::process<3>, 0.3f));
}

TEST(ObxdKernel, TwoPoleMixesItsStateVariableOutputs)
{
    struct Case
    {
        float mode, bandSwitch;
        float lp, bp, hp;
    };
    // Weights for low, band and high pass. Mode 0 gives pure low pass and mode 1 pure high pass,
    // while 0.5 splits evenly between them. With the band switch on, mode 0.5 gives pure band pass
    // and mode 0 gives half the low-pass weight alone.
    for (auto c : {Case{0.f, 0.f, 0.74f, 0.f, 0.f}, Case{1.f, 0.f, 0.f, 0.f, 0.74f}, Case{0.5f, 0.f, 0.37f, 0.f, 0.37f},
                   Case{0.5f, 1.f, 0.f, 0.37f, 0.f}, Case{0.f, 1.f, 0.37f, 0.f, 0.f}})
    {
        const float g = 0.3f;
        // Slot 0 is g. Slots 2 and 3 take the case's mode and band switch, and slot 4 stays 0.
        Unit u({g, 0.5f, c.mode, c.bandSwitch, 0.f});
        for (int n = 0; n < 50; ++n)
        {
            float r0 = u.R(0), r1 = u.R(1);
            float y = u.run(OBXDFilter::process_2_pole, n < 20 ? 0.4f : -0.1f);
            // Band and low pass are the trapezoidal means of registers 0 and 1. High pass is
            // recovered as the band-pass value's distance from the old register 0, divided by g.
            float bp = 0.5f * (r0 + u.R(0)), lp = 0.5f * (r1 + u.R(1)), hp = (bp - r0) / g;
            ASSERT_NEAR(y, c.lp * lp + c.bp * bp + c.hp * hp, 1e-5f) << c.mode << " " << c.bandSwitch << " " << n;
        }
    }
}

TEST(ObxdKernel, FourPoleMorphWeightsOnStageOneEqualTheSixDbMode)
{
    // process_4_pole<0> with weights {1, 0, 0, 0} in slots 4–7 must equal process_4_pole<1> with
    // those slots zero, bit for bit, over 200 samples.
    Unit morph({0.4f, 2.f, 0.5f, 2.f, 1.f, 0.f, 0.f, 0.f}), sixDb({0.4f, 2.f, 0.5f, 2.f});
    for (int n = 0; n < 200; ++n)
    {
        float x = std::sin(0.1f * n);
        ASSERT_EQ(morph.run(OBXDFilter::process_4_pole<0>, x), sixDb.run(OBXDFilter::process_4_pole<1>, x));
    }
    Unit idle({0.4f, 2.f, 0.5f, 2.f});
    // With lane 1 switched off, 50 samples of input 0.7 must leave its register 0 at zero while
    // lane 0's moves.
    idle.s.laneActive[1] = 0;
    for (int n = 0; n < 50; ++n)
        OBXDFilter::process_4_pole<4>(&idle.s, _mm_set1_ps(0.7f));
    EXPECT_EQ(idle.s.registers[0][1], 0.f);
    EXPECT_NE(idle.s.registers[0][0], 0.f);
}

TEST(ObxdDesign, MorphCrossfadesNeighbouringStages)
{
    struct Case
    {
        float extra;
        float w[4];
    };
    // The weights land in coefficients 4–7. Extra values at or below 0 give stage one only, and
    // values at or above 1 give stage four only. Extra 0.5 falls midway between the second and
    // third weights.
    for (auto c : {Case{-0.5f, {1, 0, 0, 0}}, Case{0.f, {1, 0, 0, 0}}, Case{0.5f, {0, 0.5f, 0.5f, 0}},
                   Case{1.f, {0, 0, 0, 1}}, Case{4.f, {0, 0, 0, 1}}})
    {
        auto m = makerAt(48000.f);
        OBXDFilter::makeCoefficients(m, OBXDFilter::FOUR_POLE, 0.f, 0.5f, 0, 1.f / 48000.f, true, c.extra);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(m.coefficients[4 + i], c.w[i], 1e-6f) << c.extra << " weight " << i;
    }
}

// The design had no limits of its own: resonance outside 0..1 and cutoffs above
// half the rate now design what the nearest in-range setting designs.
TEST(ObxdDesign, ResonanceAndCutoffAreHeldWhereTheKernelsAreStable)
{
    struct Case
    {
        OBXDFilter::Poles poles;
        float sampleRate, note, resonance, sameAsNote, sameAsResonance;
    };
    for (auto c : {Case{OBXDFilter::TWO_POLE, 48000.f, 0.f, 3.f, 0.f, 1.f},
                   Case{OBXDFilter::TWO_POLE, 48000.f, 0.f, -2.f, 0.f, 0.f},
                   Case{OBXDFilter::FOUR_POLE, 48000.f, 0.f, 3.f, 0.f, 1.f},
                   Case{OBXDFilter::FOUR_POLE, 22050.f, 100.f, 0.5f, 130.f, 0.5f},
                   Case{OBXDFilter::XPANDER, 22050.f, 60.f, 0.5f, 142.f, 0.5f}})
    {
        // Each case designs twice: once with the out-of-range note or resonance, and once with the
        // setting the case pairs it with. All coefficients must match exactly, and coefficient 0
        // must stay positive.
        auto a = makerAt(c.sampleRate), b = makerAt(c.sampleRate);
        OBXDFilter::makeCoefficients(a, c.poles, c.note, c.resonance, 0, 1.f / c.sampleRate, false, 0.f);
        OBXDFilter::makeCoefficients(b, c.poles, c.sameAsNote, c.sameAsResonance, 0, 1.f / c.sampleRate, false, 0.f);
        for (int k = 0; k < numCoefficients; ++k)
            EXPECT_EQ(a.coefficients[k], b.coefficients[k]) << k;
        EXPECT_GT(a.coefficients[0], 0.f);
    }
}

TEST(VintageKernel, HuovilainenCompensationNeedsResonance)
{
    // With coefficient 1 at 0, changing coefficient 3 from 0 to 0.5 must not change a single
    // output bit.
    Unit plain({1000.f, 0.f, 0.02f, 0.f}), compensated({1000.f, 0.f, 0.02f, 0.5f});
    for (int n = 0; n < 200; ++n)
        ASSERT_EQ(plain.run(VintageLadder::Huov::process, 0.5f), compensated.run(VintageLadder::Huov::process, 0.5f));
}

TEST(VintageKernel, RungeKuttaSplitsEachIncrementOverItsSubSteps)
{
    Unit u({6000.f, 2.f, 0.f});
    // A delta of 0.5 over 8 samples must move each coefficient by exactly 4, for example 6000 to
    // 6004 and 2 to 6. This is the same total as one step per sample, even though the kernel works
    // in sub-steps.
    for (int k = 0; k < 3; ++k)
        u.s.coefficientDeltas[k] = _mm_set1_ps(0.5f);
    for (int n = 0; n < 8; ++n)
        u.run(VintageLadder::RK::process, 0.1f);
    EXPECT_NEAR(u.C(0), 6004.f, 1e-3f);
    EXPECT_NEAR(u.C(1), 6.f, 1e-5f);
    EXPECT_NEAR(u.C(2), 4.f, 1e-5f);
}

// One section with a1 = -1 and nothing else feeding back stores the curve of its
// value (cutoff warp: of the section output; resonance warp: of the new state).
TEST(WarpKernels, CurvesSaturateAsVoiced)
{
    struct Case
    {
        QuadFilterKernel kernel;
        float v, expected;
    };
    // A small value such as 0.01 passes through process<0> unchanged, while 10 lands just above 1.
    // process<4> clips at ±1 and maps 0.75 to 0.6875. process<8> leaves −0.3 and 0.9 unchanged,
    // bends ±1 inward and clips values beyond them.
    const Case cases[] = {
        {CutoffWarp::process<0>, 0.01f, 0.01f},        {CutoffWarp::process<0>, 10.f, 1.0000098f},
        {CutoffWarp::process<0>, -5.f, -1.0000098f},   {CutoffWarp::process<4>, 2.f, 1.f},
        {CutoffWarp::process<4>, -1.5f, -1.f},         {CutoffWarp::process<4>, 0.75f, 0.6875f},
        {CutoffWarp::process<8>, -2.f, -1.f},          {CutoffWarp::process<8>, -1.7f, -1.f},
        {CutoffWarp::process<8>, -1.f, -0.825f},       {CutoffWarp::process<8>, -0.3f, -0.3f},
        {CutoffWarp::process<8>, 0.9f, 0.9f},          {CutoffWarp::process<8>, 1.f, 0.975f},
        {CutoffWarp::process<8>, 1.1f, 1.f},           {CutoffWarp::process<8>, 3.f, 1.f},
        {ResonanceWarp::process<0>, 10.f, 1.0000098f}, {ResonanceWarp::process<4>, -3.f, -1.f},
    };
    for (const auto &c : cases)
    {
        // Only coefficient 0 (set to −1), coefficient 2 and coefficient 5 are nonzero. After a
        // single sample, register 0 holds the curve's value.
        Unit u({-1.f, 0.f, 1.f, 0.f, 0.f, 1.f});
        u.run(c.kernel, c.v);
        EXPECT_NEAR(u.R(0), c.expected, 2e-6f) << c.v;
    }
}

TEST(WarpKernels, WithoutFeedbackACutoffWarpSectionIsItsNumerator)
{
    // With slots 0 and 1 at zero, slots 2–4 act as taps on x[t], x[t−1] and x[t−2], and slot 5 as
    // the gain. At t = 1, for example, only −0.25 × 1 survives, giving 2 × −0.25 = −0.5.
    Unit u({0.f, 0.f, 0.5f, -0.25f, 0.125f, 2.f});
    const float x[] = {1.f, 0.f, 0.f, 0.3f, 2.f, -1.f};
    for (int t = 0; t < 6; ++t)
    {
        float expected = 2.f * (0.5f * x[t] + (t >= 1 ? -0.25f * x[t - 1] : 0.f) + (t >= 2 ? 0.125f * x[t - 2] : 0.f));
        EXPECT_NEAR(u.run(CutoffWarp::process<0>, x[t]), expected, 1e-6f) << t;
    }
}

TEST(WarpKernels, CoefficientsStepOncePerSampleAndResonanceWarpLeavesTheGain)
{
    for (auto [kernel, gainSteps] :
         {KernelCase{CutoffWarp::process<3>, true}, KernelCase{ResonanceWarp::process<7>, false}})
    {
        // All six deltas are 0.01, so 10 samples should move each coefficient by 0.1. Coefficient
        // 5, the gain, moves only under the cutoff warp.
        Unit u({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f});
        for (int k = 0; k < 6; ++k)
            u.s.coefficientDeltas[k] = _mm_set1_ps(0.01f);
        for (int n = 0; n < 10; ++n)
            u.run(kernel, 0.f);
        EXPECT_NEAR(u.C(0), 0.2f, 1e-6f);
        EXPECT_NEAR(u.C(4), 0.6f, 1e-6f);
        EXPECT_NEAR(u.C(5), gainSteps ? 0.7f : 0.6f, 1e-6f);
    }
}

TEST(TriPoleKernel, TapsShareOneLoopAndReturnTheirStage)
{
    auto m = makerAt(48000.f);
    // Subtypes pattern, 4 + pattern and 8 + pattern pick the first, second and third tap of the
    // same loop for each of the four patterns.
    TriPoleFilter::makeCoefficients(m, 10.f, 0.4f);
    for (int pattern = 0; pattern < 4; ++pattern)
    {
        const QuadFilterKernel byTap[] = {GetCompensatedQFPtrFilterUnit<false>(FilterType::TriPole, pattern),
                                          GetCompensatedQFPtrFilterUnit<false>(FilterType::TriPole, 4 + pattern),
                                          GetCompensatedQFPtrFilterUnit<false>(FilterType::TriPole, 8 + pattern)};
        // The first stage's output, the second's, and the solved feedback value.
        const int tapRegister[] = {0, 2, 6};
        std::vector<Unit> units;
        for (int tap = 0; tap < 3; ++tap)
        {
            units.emplace_back(std::initializer_list<float>{});
            for (int k = 0; k < numCoefficients; ++k)
                units.back().s.coefficients[k] = _mm_set1_ps(m.coefficients[k]);
        }
        for (int n = 0; n < 300; ++n)
        {
            float x = 0.3f * std::sin(0.03f * n);
            for (int tap = 0; tap < 3; ++tap)
            {
                float y = units[tap].run(byTap[tap], x);
                // Each tap's output is exactly 0.25 × its register.
                ASSERT_EQ(y, 0.25f * units[tap].R(tapRegister[tap]));
            }
            // The first two taps' units must agree on all 8 registers, so the tap choice changes
            // only what is returned.
            for (int r = 0; r < 8; ++r)
                ASSERT_EQ(units[1].R(r), units[0].R(r)) << pattern;
            // Register 1 holds 4 × the input exactly, matching the 0.25 applied on output.
            ASSERT_EQ(units[0].R(1), 4.f * x);
        }
    }
}

TEST(WarpDesign, LowAndHighPassMakeUpTheirLevelOthersKeepUnity)
{
    struct Case
    {
        FilterType type;
        FilterSubType sub;
        float resonance, expectedGain;
    };
    // 1 kHz at 48 kHz: the warped frequency is 2 kHz, 1/24 of the rate.
    const float edge = 2000.f / 48000.f;
    // Low-pass and high-pass gains divide a fixed level by edge^0.1 or (1 − edge)^0.1, and by a
    // square root for sub-types 11 and 8. Here edge = 1/24, so edge^0.1 ≈ 0.728 and sub 0 expects
    // 1.53273 / 0.728 ≈ 2.106. Band pass and all pass stay at exactly 1.
    const Case cases[] = {
        {FilterType::CutoffWarpLowPass, 0, 0.5f, 1.53273f / std::pow(edge, 0.1f)},
        {FilterType::CutoffWarpLowPass, 11, 0.04f, 0.471714f / std::sqrt(0.1f) / std::pow(edge, 0.1f)},
        {FilterType::CutoffWarpHighPass, 8, 0.04f, 0.776856f / std::sqrt(0.35f) / std::pow(1.f - edge, 0.1f)},
        {FilterType::CutoffWarpBandPass, 3, 0.5f, 1.f},
        {FilterType::CutoffWarpAllPass, 9, 0.5f, 1.f},
    };
    for (const auto &c : cases)
    {
        auto m = makerAt(48000.f);
        CutoffWarp::makeCoefficients(m, c.type, c.sub, noteOf(1000.0), c.resonance);
        EXPECT_NEAR(m.coefficients[5], c.expectedGain, 1e-3f) << (int)c.type << " sub " << c.sub;
    }
}
