/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <gtest/gtest.h>

#include "ui/steplfo-preview.h"

using namespace quorvel::plenna;
using namespace quorvel::plenna::ui;

namespace
{
struct PathSummary
{
    int points{0};
    float lastX{0.f}, minY{1e9f}, maxY{-1e9f};
};

PathSummary summarise(const juce::Path &p)
{
    PathSummary s;
    for (juce::Path::Iterator it(p); it.next();)
    {
        ++s.points;
        s.lastX = it.x1;
        s.minY = std::min(s.minY, it.y1);
        s.maxY = std::max(s.maxY, it.y1);
    }
    return s;
}
} // namespace

TEST(StepEditorGeometry, PositionsMapToStepsAndValuesWithClamping)
{
    struct Case
    {
        float x, y;
        int step;
        float value;
    };
    const float w = 320.f, h = 160.f;
    const Case cases[] = {
        {0.f, 0.f, 0, 1.f},      // top edge
        {25.f, 80.f, 1, 0.f},    // middle
        {319.f, 160.f, 15, -1.f}, // bottom edge
        {-40.f, -30.f, 0, 1.f},  // outside, clamped to the first step and the top
        {900.f, 500.f, 15, -1.f}, // outside, clamped to the last step and the bottom
        {320.f, 40.f, 15, 0.5f}, // the right edge belongs to the last step
    };
    for (const auto &c : cases)
    {
        EXPECT_EQ(stepUnder(c.x, w), c.step) << c.x;
        EXPECT_FLOAT_EQ(stepValueAt(c.y, h), c.value) << c.y;
    }
    // An editor without area sends no NaN.
    EXPECT_EQ(stepUnder(10.f, 0.f), 0);
    EXPECT_EQ(stepValueAt(10.f, 0.f), 0.f);
}

TEST(StepLfoPreview, ShapeCoversTheActiveStepsAndFollowsTheirValues)
{
    Patch patch;
    auto &node = patch.stepLfoNodes[1];
    for (int i = 0; i < 16; ++i)
        node.stepValues[(size_t)i].value = (i % 2) ? 1.f : -1.f;
    node.smooth.value = 0.f;
    StepLfoPreview preview;

    struct Case
    {
        float steps;
        int points;
    };
    for (auto c : {Case{16.f, 750}, Case{4.f, 188}, Case{1.f, 47}})
    {
        node.stepCount.value = c.steps;
        auto s = summarise(preview.shape(patch, 1, 336.f, 163.f));
        EXPECT_EQ(s.points, c.points) << c.steps;
        EXPECT_NEAR(s.lastX, 336.f * c.steps / 16.f, 1.f) << "ends at the end of the active steps";
        if (c.steps > 1.f)
        {
            EXPECT_NEAR(s.minY, 0.f, 0.5f) << "a +1 step reaches the top";
            EXPECT_NEAR(s.maxY, 163.f, 0.5f) << "a -1 step reaches the bottom";
        }
    }

    // Only the steps, their count and the smoothing shape the path.
    node.stepCount.value = 16.f;
    auto before = preview.shape(patch, 1, 336.f, 163.f);
    node.rate.value = 3.f;
    EXPECT_TRUE(preview.shape(patch, 1, 336.f, 163.f) == before) << "the rate does not change the shape";
    node.smooth.value = 1.f;
    EXPECT_FALSE(preview.shape(patch, 1, 336.f, 163.f) == before);
    node.smooth.value = 0.f;
    node.stepValues[5].value = 0.25f;
    EXPECT_FALSE(preview.shape(patch, 1, 336.f, 163.f) == before);
    EXPECT_TRUE(summarise(preview.shape(patch, 0, 336.f, 163.f)).maxY < 82.f)
        << "LFO 1's steps are all 0 at first: a flat line at the middle";
}
