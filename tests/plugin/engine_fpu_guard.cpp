/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "ovk/plugininfra/cpufeatures.h"

namespace
{
using ovk::plugininfra::cpufeatures::FPUStateGuard;

class MxcsrRestore : public ::testing::TestWithParam<uint32_t>
{
  protected:
    // Saves the caller's MXCSR before each case and writes it back afterwards, so an unusual mode
    // set by one case does not leak into later tests.
    void SetUp() override { original = _mm_getcsr(); }
    void TearDown() override { _mm_setcsr(original); }
    uint32_t original{0};
};

// Caller states: default, flush-to-zero off with a non-default rounding mode and
// raised status flags, an unmasked exception, every control bit set.
INSTANTIATE_TEST_SUITE_P(CallerModes, MxcsrRestore,
                         ::testing::Values(0x1F80u, 0x1F80u | 0x4000u | 0x003Fu, 0x1F00u | 0x2000u,
                                           0xFFC0u));

TEST_P(MxcsrRestore, GuardSetsTheAudioModeAndRestoresTheCallerExactly)
{
    _mm_setcsr(GetParam());
    // The comparison is against what the register reads back, not the value written.
    const uint32_t before = _mm_getcsr();
    {
        FPUStateGuard guard;
        const uint32_t inside = _mm_getcsr();
        // Inside the guard every bit of 0x9FC0 must be set and every bit of 0x6000 clear, whatever
        // mode the caller was in.
        EXPECT_EQ(inside & 0x9FC0u, 0x9FC0u);
        EXPECT_EQ(inside & 0x6000u, 0u);
        {
            FPUStateGuard nested;
            // A nested guard keeps the outer guard's control bits; the low six bits, which one
            // case raises as status flags with 0x003F, are masked out.
            EXPECT_EQ(_mm_getcsr() & 0xFFC0u, inside & 0xFFC0u);
        }
        EXPECT_EQ(_mm_getcsr() & 0xFFC0u, inside & 0xFFC0u);
    }
    // Leaving the outer guard restores the caller's register exactly, including any flags.
    EXPECT_EQ(_mm_getcsr(), before);
}

TEST(FPUStateGuard, DenormalsFlushToZeroInside)
{
    // volatile keeps these operations from being folded at compile time, so they run under the
    // guard's mode.
    volatile float tiny = FLT_MIN;
    volatile float denormal = FLT_MIN / 4.f;
    // The denormal must be non-zero outside the guard, or the zero checks below would prove
    // nothing.
    ASSERT_NE(denormal, 0.f);
    FPUStateGuard guard;
    volatile float product = tiny * 0.25f;
    EXPECT_EQ(product, 0.f);
    volatile float sum = denormal + 0.f;
    EXPECT_EQ(sum, 0.f);
}

TEST(CpuFeatures, QueriesAnswerForThisMachine)
{
    using namespace ovk::plugininfra::cpufeatures;
    // These expectations hold only on an x86 machine with SSE2.
    EXPECT_TRUE(isX86());
    EXPECT_FALSE(isArm());
    EXPECT_TRUE(hasSSE2());
    EXPECT_FALSE(brand().empty());
}
} // namespace
