/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <gtest/gtest.h>

#include <cstring>

#include "filter_test_support.h"

using namespace plenna_test;
using ovk::filters::FilterType;

// A payload built with no arguments starts not ready, with model None, a sample rate of 1.0, a
// block size of 0 and no kernel. In each of its four lanes, laneActive is -1, which has every bit
// set in a 32-bit integer.
TEST(FilterPayload, NewPayloadIsOffWithAllLanesOn)
{
    details::FilterPayload p;
    EXPECT_FALSE(p.ready);
    EXPECT_EQ(p.model, FilterModel::None);
    EXPECT_EQ(p.sampleRate, 1.0);
    EXPECT_EQ(p.blockSize, 0u);
    EXPECT_EQ(p.kernel, nullptr);
    for (int l = 0; l < 4; ++l)
        EXPECT_EQ(p.laneActive[l], -1);
}

TEST(FilterPayload, NoneIsReadyAndPassesEverySampleThrough)
{
    FilterRig rig(FilterModel::None, {}, 48000.0);
    ASSERT_TRUE(rig.ready);
    EXPECT_EQ(rig.payload->kernel, &offFun);
    // The values include zero, a negative value and 1e6, so exact equality shows that samples pass
    // with no gain or clipping. Each lane carries a different multiple of v, so swapped lanes
    // would also fail.
    for (float v : {0.f, 1.f, -0.25f, 1e6f})
    {
        __m128 y = rig.step(_mm_setr_ps(v, -v, 2 * v, 3 * v), {});
        EXPECT_EQ(y[0], v);
        EXPECT_EQ(y[1], -v);
        EXPECT_EQ(y[2], 2 * v);
        EXPECT_EQ(y[3], 3 * v);
    }
}

TEST(FilterPayload, SetUpLanesRatesAndBlocks)
{
    // Block size and rate scale together with oversampling: at 2x the expected block is 16 and the
    // expected rate is 88200.
    for (int oversampling : {1, 2})
    {
        FilterRig rig(FilterModel::KestroClassic, {Passband::LowPass, Slope::Slope12, DriveMode::Standard}, 44100.0,
                      oversampling);
        const auto &p = *rig.payload;
        ASSERT_TRUE(p.ready);
        EXPECT_EQ(p.blockSize, 8u * oversampling);
        EXPECT_EQ(p.sampleRate, 44100.0 * oversampling);
        EXPECT_EQ(p.filterType, FilterType::LowPass12);
        // For this configuration only lanes 0 and 1 are marked active (-1); lanes 2 and 3 hold 0.
        const int32_t lanes[4] = {-1, -1, 0, 0};
        for (int l = 0; l < 4; ++l)
        {
            EXPECT_EQ(p.laneActive[l], lanes[l]);
            // The makers keep an int32 block size and a float rate, so the expected values are
            // cast to those types to allow exact comparison.
            EXPECT_EQ(p.makers[l].blockSize, (int32_t)(8 * oversampling));
            EXPECT_EQ(p.makers[l].sampleRate, (float)(44100.0 * oversampling));
            EXPECT_TRUE(p.makers[l].firstRun);
        }
        EXPECT_EQ(p.unitState.sampleRate, (float)(44100.0 * oversampling));
    }
}

// Each case here is rejected at set-up: the payload stays not ready and its filter type stays
// None, yet process still returns its input unchanged in lane 0.
TEST(FilterPayload, UnknownConfigurationOrModelIsNotReadyButPassesThrough)
{
    struct Case
    {
        FilterModel model;
        ModelConfig config;
    } cases[] = {
        {FilterModel::K35, {Passband::LowPass, Slope::Slope24}},
        {(FilterModel)7, {}},
        {FilterModel::KestroClassic, {}},
    };
    for (const auto &c : cases)
    {
        FilterRig rig(c.model, c.config, 48000.0);
        EXPECT_FALSE(rig.ready);
        EXPECT_FALSE(rig.payload->ready);
        EXPECT_EQ(rig.payload->filterType, FilterType::None);
        EXPECT_EQ(rig.payload->process(_mm_set1_ps(0.5f))[0], 0.5f);
    }
}

// Preparing again restarts from silence: registers, delay memory and the
// coefficient glide all start over.
TEST(FilterPayload, PreparingAgainLeavesNoTraceOfTheLastRun)
{
    const ModelConfig combConfig(Passband::Unsupported, Slope::CombPositiveMix100);
    FilterRig used(FilterModel::Comb, combConfig, 48000.0);
    // Impulses every 50 samples at a high resonance fill the comb's delay memory and registers
    // with non-zero state before preparing again.
    for (int i = 0; i < 1000; ++i)
        used.stepMono(i % 50 == 0 ? 1.f : 0.f, {30.f, 0.9f, 0.f});

    float *lines[4];
    // The four delay lines sit back to back in the rig's memory, each combDelayBufferFloats floats
    // apart.
    for (int k = 0; k < 4; ++k)
        lines[k] = used.memory.data() + k * ovk::filters::combDelayBufferFloats;
    ASSERT_TRUE(used.payload->prepare(FilterModel::Comb, combConfig, 48000.0, 1, lines));
    // The rig's position is reset here too, so both rigs below start their stepping from the same
    // point.
    used.position = 0;
    for (float v : used.memory)
        ASSERT_EQ(v, 0.f);
    for (const auto &r : used.payload->unitState.registers)
        for (int l = 0; l < 4; ++l)
            ASSERT_EQ(r[l], 0.f);
    for (const auto &m : used.payload->makers)
        EXPECT_TRUE(m.firstRun);

    // Over 500 samples with new settings, the re-prepared rig must match a never-used rig bit for
    // bit; any leftover delay, register or glide state would make them diverge. The index is
    // streamed so a failure shows where.
    FilterRig fresh(FilterModel::Comb, combConfig, 48000.0);
    for (int i = 0; i < 500; ++i)
    {
        float in = i % 37 == 0 ? 0.7f : 0.f;
        ASSERT_EQ(used.stepMono(in, {10.f, 0.5f, 0.f}), fresh.stepMono(in, {10.f, 0.5f, 0.f})) << i;
    }
}

TEST(FilterPayload, BothChannelsShareOneDesign)
{
    FilterRig rig(FilterModel::CytomicSvf, {Passband::Bell}, 48000.0);
    rig.payload->designBlock(5.f, 0.6f, 0.2f);
    rig.payload->designBlock(15.f, 0.6f, 0.2f);
    const auto &s = rig.payload->unitState;
    for (int k = 0; k < ovk::filters::numCoefficients; ++k)
    {
        // Lanes 0 and 1 carry the same coefficients and steps, while lane 2 stays at zero.
        EXPECT_EQ(s.coefficients[k][0], s.coefficients[k][1]);
        EXPECT_EQ(s.coefficientDeltas[k][0], s.coefficientDeltas[k][1]);
        EXPECT_EQ(s.coefficients[k][2], 0.f);
    }
    EXPECT_NE(s.coefficientDeltas[0][0], 0.f);
}

// A settled design is skipped, so a design forced at that point must leave every
// coefficient and step bit as it was; a new set-up must design again.
TEST(FilterPayload, SettledDesignWouldChangeNothingAndSetUpClearsIt)
{
    for (auto model : {FilterModel::KestroClassic, FilterModel::KestroLadder, FilterModel::CytomicSvf,
                       FilterModel::K35, FilterModel::DiodeLadder, FilterModel::Obxd4Pole,
                       FilterModel::Obxd2Pole, FilterModel::ObxdXpander, FilterModel::VintageLadder,
                       FilterModel::CutoffWarp, FilterModel::ResonanceWarp, FilterModel::TriPole,
                       FilterModel::Comb, FilterModel::SampleAndHold})
    {
        // Each model is tested with the first configuration it lists.
        const auto config = details::FilterPayload::availableModelConfigurations(model, true).front();
        FilterRig rig(model, config, 48000.0);
        ASSERT_TRUE(rig.ready) << describe(model, config);
        const FilterRig::Params p{-7.3f, 0.6f, 0.4f};
        int blocks = 0;
        // Parameters stay fixed, so the design glides toward one target. Whole blocks run until
        // the payload reports the design settled, for at most 4000 blocks.
        for (; blocks < 4000 && !rig.payload->designSettled; ++blocks)
            for (uint64_t i = 0; i < rig.payload->blockSize; ++i)
                rig.step(_mm_setr_ps(0.3f, -0.3f, 0.f, 0.f), p);
        ASSERT_TRUE(rig.payload->designSettled) << describe(model, config);

        const auto before = rig.payload->unitState;
        // Clearing the flag forces designBlock to design again with the same parameters, which is
        // the work a settled design skips.
        rig.payload->designSettled = false;
        rig.payload->designBlock(p.note, p.resonance, p.extra);
        // memcmp compares raw bytes, so even a sign or rounding change in any coefficient or step
        // fails the test.
        EXPECT_EQ(std::memcmp(before.coefficients, rig.payload->unitState.coefficients,
                              sizeof(before.coefficients)), 0) << describe(model, config);
        EXPECT_EQ(std::memcmp(before.coefficientDeltas, rig.payload->unitState.coefficientDeltas,
                              sizeof(before.coefficientDeltas)), 0) << describe(model, config);

        float *lines[4];
        for (int k = 0; k < 4; ++k)
            lines[k] = rig.memory.data() + k * ovk::filters::combDelayBufferFloats;
        // Preparing again must clear designSettled so that the next block designs afresh.
        rig.payload->prepare(model, config, 48000.0, 1, lines);
        EXPECT_FALSE(rig.payload->designSettled);
    }
}
