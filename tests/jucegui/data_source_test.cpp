/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <gtest/gtest.h>

#include <cmath>

#include "recording-sources.h"

namespace
{
using namespace ovk::jucegui;
using test::EventLog;
using test::RecordingContinuous;
using test::RecordingDiscrete;

TEST(ContinuousSource, DefaultTextAndSteps)
{
    EventLog log;
    // Range 0 to 1 holding 0.5: the text has six decimals with and without units, the quantized
    // step is 0.1, and 0.5 is halfway in 0-to-1 terms.
    RecordingContinuous c(log, 0.f, 1.f, 0.5f);
    EXPECT_EQ(c.getValueAsString(), "0.500000");
    EXPECT_EQ(c.getValueAsStringWithoutUnits(), "0.500000");
    EXPECT_FLOAT_EQ(c.getQuantizedStepSize(), 0.1f);
    EXPECT_FLOAT_EQ(c.getValue01(), 0.5f);
    EXPECT_FALSE(c.isBipolar());

    // The write is logged with the value exactly as given, 0.26.
    c.setValueFromGUIQuantized(0.26f);
    EXPECT_EQ(log, (EventLog{"set 0.26"}));
}

TEST(ContinuousSource, Bipolar)
{
    EventLog log;
    // Only the symmetric −1 to 1 range counts as bipolar; a range that just reaches below zero
    // does not.
    EXPECT_TRUE(RecordingContinuous(log, -1.f, 1.f).isBipolar());
    EXPECT_FALSE(RecordingContinuous(log, -1.f, 0.f).isBipolar());
    EXPECT_FALSE(RecordingContinuous(log, 0.f, 1.f).isBipolar());
}

TEST(ContinuousSource, QuantizeCountsFromZeroAndClamps)
{
    // Steps are a tenth of the range counted from zero, not from the minimum, and halves round
    // away from zero. On −1 to 1 the step is 0.2, so 0.26 is 1.3 steps and gives 0.2, and −0.3 is
    // −1.5 steps and gives −0.4; on 0 to 1, 0.25 is 2.5 steps and gives 0.3. Results are then
    // clamped: 1.7 gives 1, and 25 on 20 to 20000 rounds to 0 and is raised to 20.
    struct Case
    {
        float mn, mx, in, out;
    } cases[] = {
        {0.f, 1.f, 0.26f, 0.3f},      {0.f, 1.f, 1.7f, 1.f},     {-1.f, 1.f, 0.26f, 0.2f},
        {20.f, 20000.f, 25.f, 20.f},  {0.f, 1.f, 0.25f, 0.3f},   {-1.f, 1.f, -0.3f, -0.4f},
    };
    for (const auto &k : cases)
    {
        EventLog log;
        RecordingContinuous c(log, k.mn, k.mx);
        SCOPED_TRACE(testing::Message() << k.mn << ".." << k.mx << " " << k.in);
        EXPECT_NEAR(c.quantizeValue(k.in), k.out, 1e-5f);
    }
}

TEST(ContinuousSource, TextIsParsedClampedAndNonFiniteRejected)
{
    // The leading number is read and the rest ignored, text with no number reads as 0, and results
    // clamp to 20..20000; NaN, the infinities and 1e999, which overflows, leave 1000 in place.
    struct Case
    {
        const char *text;
        std::optional<float> set;
    } cases[] = {
        {"letters", 20.f},  {"1.5e3", 1500.f}, {"99999", 20000.f}, {"  440 Hz", 440.f},
        {"-5", 20.f},       {"1e300", 20000.f}, {"nan", std::nullopt}, {"inf", std::nullopt},
        {"-inf", std::nullopt}, {"1e999", std::nullopt},
    };
    for (const auto &k : cases)
    {
        EventLog log;
        RecordingContinuous c(log, 20.f, 20000.f, 1000.f);
        SCOPED_TRACE(k.text);
        c.setValueAsString(k.text);
        if (k.set)
        {
            EXPECT_FLOAT_EQ(c.getValue(), *k.set);
            // Two entries mean the logged text and then the write.
            EXPECT_EQ(log.size(), 2u);
        }
        else
        {
            EXPECT_FLOAT_EQ(c.getValue(), 1000.f);
            EXPECT_EQ(log.size(), 1u) << "only the text, no write";
        }
    }
}

TEST(DiscreteSource, JogWrapsOrStops)
{
    // On a range of 0 to 3, a step past either end wraps to the other end when wrapping is on and
    // stays put otherwise, and a write of the unchanged value is still logged.
    struct Case
    {
        int from, step;
        bool wraps;
        int to;
    } cases[] = {
        {3, 1, true, 0}, {3, 1, false, 3}, {0, -1, true, 3}, {0, -1, false, 0}, {1, 1, true, 2},
    };
    for (const auto &k : cases)
    {
        EventLog log;
        RecordingDiscrete d(log, 0, 3, k.from);
        d.setJogWrapsAtEnd(k.wraps);
        SCOPED_TRACE(testing::Message() << k.from << " " << k.step << " " << k.wraps);
        d.jog(k.step);
        EXPECT_EQ(log, (EventLog{"set " + std::to_string(k.to)}));
    }
}

TEST(DiscreteSource, TextIsTruncatedClampedAndNonFiniteRejected)
{
    // Discrete text is truncated toward zero before clamping to 0..3, so 2.9 gives 2 and 1e30
    // gives 3; NaN and infinity leave no log line at all, unlike the continuous source, which logs
    // the text.
    struct Case
    {
        const char *text;
        std::optional<int> set;
    } cases[] = {
        {"2", 2},  {"2.9", 2}, {"-1", 0}, {"99", 3}, {"letters", 0}, {"1e30", 3},
        {"-1e30", 0}, {"nan", std::nullopt}, {"inf", std::nullopt},
    };
    for (const auto &k : cases)
    {
        EventLog log;
        RecordingDiscrete d(log, 0, 3, 1);
        SCOPED_TRACE(k.text);
        d.setValueAsString(k.text);
        if (k.set)
        {
            EXPECT_EQ(log, (EventLog{"set " + std::to_string(*k.set)}));
        }
        else
        {
            EXPECT_TRUE(log.empty());
        }
    }
    EventLog log;
    RecordingDiscrete d(log, 0, 3, 2);
    // Formatting a value outside the range does not clamp it.
    EXPECT_EQ(d.getValueAsStringFor(-4), "-4");
    EXPECT_EQ(d.getDefaultValue(), 0);
}

// An editor that, like a careless one, detaches inside its vanishing notice.
struct DetachingListener : data::Continuous::DataListener
{
    void dataChanged() override {}
    // Detaches itself from inside the notice, so the source is tested against its listener set
    // changing while it sends the notices.
    void sourceVanished(data::Continuous *s) override
    {
        ++vanished;
        s->detachEditor(*this);
        source = nullptr;
    }
    data::Continuous *source{nullptr};
    int vanished{0};
};

TEST(ContinuousSource, DestructionTellsEveryAttachedEditorOnce)
{
    DetachingListener a, b, notAttached;
    {
        EventLog log;
        RecordingContinuous c(log);
        a.source = b.source = &c;
        c.attachEditor(a);
        c.attachEditor(b);
        // b is attached twice but must be told only once.
        c.attachEditor(b);
    }
    EXPECT_EQ(a.vanished, 1);
    EXPECT_EQ(b.vanished, 1);
    EXPECT_EQ(notAttached.vanished, 0);
    EXPECT_EQ(a.source, nullptr);
    EXPECT_EQ(b.source, nullptr);
}

TEST(ContinuousSource, DetachedEditorIsNotTold)
{
    DetachingListener a;
    {
        EventLog log;
        RecordingContinuous c(log);
        c.attachEditor(a);
        c.detachEditor(a);
    }
    EXPECT_EQ(a.vanished, 0);
}
} // namespace
