/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

#include "engine_test_support.h"

namespace
{
using quorvel::plenna::Engine;
using quorvel::plenna::test::EngineRig;
using quorvel::plenna::test::noise;
using ovk::filtersplusplus::FilterModel;
using ovk::filtersplusplus::ModelConfig;
using M = Engine::MainToAudioMsg;

constexpr uint32_t idMode = 3, idPreGain = 5, idFeedback = 1000, idFeedbackPower = 1001,
                   idNoiseLevel = 7, idNoisePower = 1008, idOversample = 1009, idResonance1 = 501,
                   idResonance2 = 601;

void setFilter(EngineRig &rig, uint32_t n, FilterModel model, ModelConfig config = {})
{
    M m{};
    m.kind = M::SET_FILTER_SETUP;
    m.id = n;
    m.filterModel = model;
    m.filterConfig = config;
    rig.push(m);
}

ModelConfig firstConfig(FilterModel model)
{
    return ovk::filtersplusplus::details::FilterPayload::availableModelConfigurations(model, true)
        .front();
}

/** Runs `in` through the rig in calls of `chunk` frames; answers the output. */
std::pair<std::vector<float>, std::vector<float>> render(EngineRig &rig, std::vector<float> inL,
                                                         std::vector<float> inR, size_t chunk)
{
    // Both outputs match the input length, and each call writes its frames into the matching
    // slice, so the returned vectors line up sample for sample with the input.
    std::vector<float> outL(inL.size()), outR(inR.size());
    for (size_t i = 0; i < inL.size(); i += chunk)
    {
        // The last call takes what is left. For example, 3000 frames in chunks of 7 gives 428
        // calls of 7 and one final call of 4. A chunk of 0 would never advance the loop.
        auto n = static_cast<uint32_t>(std::min(chunk, inL.size() - i));
        rig.process(&inL[i], &inR[i], &outL[i], &outR[i], n);
    }
    return {outL, outR};
}

TEST(EngineAudio, IdentityPatchPassesAudioBitExactlyAlsoInPlace)
{
    // Runs once with separate output buffers and once with the input buffers reused as outputs, so
    // in-place processing is held to the same bit-exact result.
    for (bool inPlace : {false, true})
    {
        EngineRig rig;
        setFilter(rig, 0, FilterModel::None);
        auto inL = noise(4000, 1.f, 1), inR = noise(4000, 1.f, 2);
        // Negative zero compares equal to zero with ==, so only the bitwise comparison below can
        // tell whether its sign bit survives.
        inL[10] = -0.f;
        // A value above full scale checks that the identity patch applies no clip or gain.
        inR[11] = 2.4999f;
        std::vector<float> outL(inL.size()), outR(inR.size());
        // The rig only ever reads and writes these copies, so inL and inR keep the original
        // samples for the comparison.
        auto bufL = inL, bufR = inR;
        // 4000 frames in calls of 333 gives twelve full calls and one final call of 4 frames.
        for (size_t i = 0; i < inL.size(); i += 333)
        {
            auto n = static_cast<uint32_t>(std::min<size_t>(333, inL.size() - i));
            if (inPlace)
                rig.process(&bufL[i], &bufR[i], &bufL[i], &bufR[i], n);
            else
                rig.process(&bufL[i], &bufR[i], &outL[i], &outR[i], n);
        }
        if (inPlace)
        {
            outL = bufL;
            outR = bufR;
        }
        for (size_t i = 0; i < inL.size(); ++i)
        {
            // memcmp compares the raw float bits, so a flipped sign on zero or any rounding fails
            // here even when the values compare equal.
            ASSERT_EQ(std::memcmp(&outL[i], &inL[i], sizeof(float)), 0) << "left " << i;
            ASSERT_EQ(std::memcmp(&outR[i], &inR[i], sizeof(float)), 0) << "right " << i;
        }
    }
}

TEST(EngineAudio, OddBlockSizesGiveTheSameOutputAsOneLargeBlock)
{
    auto inL = noise(3000, 0.8f, 3), inR = noise(3000, 0.8f, 4);
    // The same settings go to the reference rig and to every chunked rig, so the only difference
    // between the runs is how the frames are split into calls.
    auto configure = [](EngineRig &rig) {
        rig.param(idResonance1).value = 0.7f;
        rig.param(5020).value = 12.f; // LFO 1 to filter 1 cutoff
        rig.param(idFeedbackPower).value = 1.f;
        rig.param(idFeedback).value = 0.5f;
    };
    EngineRig reference;
    configure(reference);
    // The reference renders all 3000 frames in a single call.
    auto [refL, refR] = render(reference, inL, inR, inL.size());
    // None of these sizes is a multiple of the 8-frame control block, so the blocks straddle the
    // call boundaries.
    for (size_t chunk : {1u, 7u, 333u})
    {
        EngineRig rig;
        configure(rig);
        auto [outL, outR] = render(rig, inL, inR, chunk);
        // Whole-vector equality, so even a one-ulp difference in any sample fails the case.
        EXPECT_EQ(outL, refL) << "chunk " << chunk;
        EXPECT_EQ(outR, refR) << "chunk " << chunk;
    }
}

using Combination = std::tuple<double, int, bool, bool, bool>;
class EveryCombination : public ::testing::TestWithParam<Combination>
{
};
// There are 3 rates times 4 modes times 2 times 2 times 2 switch settings, giving 96 cases.
INSTANTIATE_TEST_SUITE_P(RatesModesSwitches, EveryCombination,
                         ::testing::Combine(::testing::Values(44100.0, 48000.0, 96000.0),
                                            ::testing::Values(0, 1, 2, 3), ::testing::Bool(),
                                            ::testing::Bool(), ::testing::Bool()));

TEST_P(EveryCombination, StaysFiniteAndBoundedOnLoudNoise)
{
    auto [rate, mode, feedbackOn, noiseOn, oversample] = GetParam();
    EngineRig rig(rate);
    // Slot 1 gets a comb filter so that, at full resonance, the second filter can ring as hard as
    // possible.
    setFilter(rig, 1, FilterModel::Comb, firstConfig(FilterModel::Comb));
    rig.param(idMode).value = static_cast<float>(mode);
    rig.param(idFeedbackPower).value = feedbackOn ? 1.f : 0.f;
    rig.param(idFeedback).value = 1.f;
    rig.param(idNoisePower).value = noiseOn ? 1.f : 0.f;
    rig.param(idNoiseLevel).value = 1.f;
    rig.param(idOversample).value = oversample ? 1.f : 0.f;
    // Pre-gain above unity drives the already full-scale noise further into the clip.
    rig.param(idPreGain).value = 1.9952623f;
    rig.param(idResonance1).value = 1.f;
    rig.param(idResonance2).value = 1.f;

    // The run lasts one eighth of a second at each rate, for example 5512 frames at 44100 Hz after
    // the division is truncated.
    auto inL = noise(static_cast<size_t>(rate / 8), 1.f, 5), inR = noise(inL.size(), 1.f, 6);
    auto [outL, outR] = render(rig, inL, inR, 256);
    // Confirms that the oversample parameter actually switched the engine's mode, so the bound
    // chosen below matches what ran.
    EXPECT_EQ(rig.engine->oversampling, oversample);
    // The clip acts at the filters' rate; the down-sampler rings past it on clipped
    // full-scale noise (measured up to about 2.2 times), never without limit.
    const float bound = oversample ? 8.f : 2.5f;
    for (size_t i = 0; i < outL.size(); ++i)
    {
        ASSERT_TRUE(std::isfinite(outL[i]) && std::isfinite(outR[i])) << "sample " << i;
        ASSERT_LE(std::fabs(outL[i]), bound);
        ASSERT_LE(std::fabs(outR[i]), bound);
    }
}

struct EventTiming
{
    uint64_t startPos;  // control-block position before the call
    uint32_t eventTime; // in the first 16-frame call
    uint32_t firstChange; // first changed output sample, counted from that call's start
};
class AutomationTiming : public ::testing::TestWithParam<EventTiming>
{
};
// An event lands at the first control-block start at or after its time (or at the
// end of the call); its glide moves the parameter in that block, and the ramp built
// from it changes the output from the second sample of the next block on.
INSTANTIATE_TEST_SUITE_P(Times, AutomationTiming,
                         ::testing::Values(EventTiming{0, 0, 9}, EventTiming{0, 1, 17},
                                           EventTiming{0, 7, 17}, EventTiming{0, 8, 17},
                                           EventTiming{0, 9, 25}, EventTiming{0, 40, 25},
                                           EventTiming{5, 0, 12}, EventTiming{5, 3, 12},
                                           EventTiming{5, 4, 20}));

// Worked example: with startPos 5, control blocks begin at call frames 3, 11 and 19. An event at 4
// therefore lands at 11, glides in the block 11 to 18, and the ramp first changes output at frame
// 20. With startPos 0, an event at 9 or at 40 lands at the end of the call, frame 16, and first
// shows at 25.
TEST_P(AutomationTiming, LandsAtControlBlockBoundaries)
{
    const auto &c = GetParam();
    EngineRig rig;
    setFilter(rig, 0, FilterModel::None);
    // One constant buffer feeds both channels. The identity patch passes it unchanged until the
    // gain starts to move.
    std::vector<float> in(32, 0.5f), outL(32), outR(32);
    // The first call spends startPos frames so that the rig's position inside its control block is
    // startPos when the timed call begins.
    if (c.startPos)
        rig.process(in.data(), in.data(), outL.data(), outR.data(), static_cast<uint32_t>(c.startPos));
    ASSERT_EQ(rig.blockPos, c.startPos);

    rig.queueParam(c.eventTime, idPreGain, 0.5);
    rig.process(in.data(), in.data(), outL.data(), outR.data(), 16);
    rig.process(in.data() + 16, in.data() + 16, outL.data() + 16, outR.data() + 16, 16);
    uint32_t first = 0;
    // Scans for the first output sample that is no longer exactly the input value.
    while (first < 32 && outL[first] == 0.5f)
        ++first;
    EXPECT_EQ(first, c.firstChange);
}

TEST(EngineAudio, ZeroFrameCallAppliesEventsAndKeepsTheBlockPosition)
{
    EngineRig rig;
    std::vector<float> buf(5, 0.f);
    // Five frames leave the block position at 5, which the zero-frame call must not move.
    rig.process(buf.data(), buf.data(), buf.data(), buf.data(), 5);
    rig.queueParam(3, idPreGain, 0.25);
    // Set by hand so the test can see that the zero-frame call clears it.
    rig.engine->retriggerDone = true;
    // Null buffers are passed, so a zero-frame call must not touch any buffer.
    rig.process(nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(rig.blockPos, 5u);
    EXPECT_FALSE(rig.engine->retriggerDone);
    // The event queued at time 3 is applied even though the call has no frames. smoothTarget holds
    // the value the glide heads for.
    EXPECT_EQ(rig.param(idPreGain).smoothTarget, 0.25f);
}

struct BadInput
{
    float value;
    bool oversample;
    bool feedbackOn;
};
class NonFiniteRecovery : public ::testing::TestWithParam<BadInput>
{
};
// Each bad value is paired with a different mix of oversampling and feedback, so all four switch
// combinations are covered.
INSTANTIATE_TEST_SUITE_P(
    Inputs, NonFiniteRecovery,
    ::testing::Values(BadInput{std::numeric_limits<float>::quiet_NaN(), false, false},
                      BadInput{std::numeric_limits<float>::infinity(), false, true},
                      BadInput{-std::numeric_limits<float>::infinity(), true, false},
                      BadInput{std::numeric_limits<float>::quiet_NaN(), true, true}));

TEST_P(NonFiniteRecovery, OutputIsFiniteAgainWithinOneControlBlock)
{
    const auto &c = GetParam();
    EngineRig rig;
    setFilter(rig, 1, FilterModel::Comb, firstConfig(FilterModel::Comb));
    rig.param(idMode).value = 1.f;
    rig.param(idOversample).value = c.oversample ? 1.f : 0.f;
    rig.param(idFeedbackPower).value = c.feedbackOn ? 1.f : 0.f;
    rig.param(idFeedback).value = 0.8f;
    rig.param(idResonance1).value = 0.5f;

    auto inL = noise(2048, 0.5f, 7), inR = noise(2048, 0.5f, 8);
    // 1003 is 125 times 8 plus 3, three frames into the control block that starts at 1000.
    const size_t bad = 1000 + 3; // inside a control block
    inL[bad] = c.value;
    inR[bad] = c.value;
    auto [outL, outR] = render(rig, inL, inR, 64);
    // (1003 / 8 + 1) * 8 = 1008, the first frame of the next control block. Samples before it are
    // allowed to be non-finite.
    const size_t recovered = (bad / 8 + 1) * 8;
    for (size_t i = recovered; i < outL.size(); ++i)
        ASSERT_TRUE(std::isfinite(outL[i]) && std::isfinite(outR[i])) << "sample " << i;
}

TEST(EngineAudio, PausedAudioIsExactSilenceAndFreezesTheNoise)
{
    EngineRig rig;
    rig.param(idNoisePower).value = 1.f;
    rig.param(idNoiseLevel).value = 1.f;
    auto in = noise(64, 1.f, 9);
    std::vector<float> outL(64), outR(64);
    // A first call runs with noise on, so the generator has been stepping before the pause.
    rig.process(in.data(), in.data(), outL.data(), outR.data(), 64);

    rig.push(M::PAUSE_AUDIO);
    // Snapshot taken after the pause is pushed, so any draw made while paused would change it.
    const auto state = rig.engine->rng.state;
    rig.process(in.data(), in.data(), outL.data(), outR.data(), 64);
    for (size_t i = 0; i < 64; ++i)
    {
        ASSERT_EQ(outL[i], 0.f);
        ASSERT_EQ(outR[i], 0.f);
    }
    EXPECT_EQ(rig.engine->rng.state, state);
}

// The generator folds its product instead of dividing: it must still step exactly
// as x * 48271 mod (2^31 - 1), including from the largest states.
TEST(EngineAudio, NoiseFollowsTheMinimalStandardGenerator)
{
    // 2147483646 is the largest state the modulus allows, where the folded product is largest.
    for (uint64_t seed : {1ull, 12345ull, 2147483646ull, 2147483600ull})
    {
        quorvel::plenna::NoiseSource rng;
        rng.seed(seed);
        uint64_t expected = seed;
        for (int i = 0; i < 100000; ++i)
        {
            // The reference uses plain 64-bit arithmetic. A state below 2^31 times 48271 fits
            // easily, so this modulo is exact.
            expected = expected * 48271u % 2147483647u;
            rng.draw();
            ASSERT_EQ(rng.state, expected) << "seed " << seed << " draw " << i;
        }
    }
}

TEST(EngineAudio, FeedbackAmountZeroSoundsLikeNoFeedback)
{
    auto in = noise(1024, 0.7f, 10);
    std::vector<float> outs[2];
    for (bool feedbackOn : {false, true})
    {
        EngineRig rig;
        rig.param(idResonance1).value = 0.6f;
        rig.param(idFeedbackPower).value = feedbackOn ? 1.f : 0.f;
        rig.param(idFeedback).value = 0.f;
        // The bool indexes the array, so outs[0] is the run without feedback and outs[1] the run
        // with it.
        outs[feedbackOn] = render(rig, in, in, 128).first;
    }
    EXPECT_EQ(outs[0], outs[1]);
}

struct LoopCase
{
    int mode;
    bool feedbackReachesFilter2;
};
class FeedbackLoops : public ::testing::TestWithParam<LoopCase>
{
};
// Only mode 2 is expected to leave the output unchanged when feedback is switched on.
INSTANTIATE_TEST_SUITE_P(Modes, FeedbackLoops,
                         ::testing::Values(LoopCase{0, true}, LoopCase{1, true}, LoopCase{2, false},
                                           LoopCase{3, true}));

// With the blend on filter 2 alone, feedback is heard only where a loop reaches
// filter 2: in "Par / FB 1" the loop around filter 1 runs unheard.
TEST_P(FeedbackLoops, FeedbackIsHeardOnlyWhereALoopReachesFilterTwo)
{
    const auto &c = GetParam();
    auto in = noise(2048, 0.5f, 13);
    std::vector<float> outs[2];
    for (bool feedbackOn : {false, true})
    {
        EngineRig rig;
        // Slot 1 gets a low-pass so that feedback reaching filter 2 audibly changes its output.
        setFilter(rig, 1, FilterModel::CytomicSvf, ModelConfig(ovk::filtersplusplus::Passband::LowPass));
        rig.param(idMode).value = static_cast<float>(c.mode);
        rig.param(1010).value = 1.f; // serial blend: filter 2's output alone
        rig.param(1011).value = 1.f; // parallel blend: filter 2 alone
        rig.param(idFeedbackPower).value = feedbackOn ? 1.f : 0.f;
        rig.param(idFeedback).value = 1.f;
        outs[feedbackOn] = render(rig, in, in, 256).first;
    }
    // The outputs must differ exactly when the case says the loop reaches filter 2. A change in
    // the other modes fails as well.
    EXPECT_EQ(outs[0] != outs[1], c.feedbackReachesFilter2);
}

struct ModeCase
{
    float value;
    int equivalent;
};
class ModeChoice : public ::testing::TestWithParam<ModeCase>
{
};
// Halves round away from zero; values outside the range or not a number are
// clamped where they are used instead of leaving the call without a loop.
INSTANTIATE_TEST_SUITE_P(Values, ModeChoice,
                         ::testing::Values(ModeCase{2.5f, 3}, ModeCase{0.49f, 0}, ModeCase{7.f, 3},
                                           ModeCase{-2.f, 0},
                                           ModeCase{std::numeric_limits<float>::quiet_NaN(), 0}));

TEST_P(ModeChoice, SoundsLikeTheModeItStandsFor)
{
    const auto &c = GetParam();
    auto in = noise(1024, 0.5f, 14);
    // Each call builds a new rig, so both renders start from the same state and differ only in the
    // mode value.
    auto renderWithMode = [&](float mode) {
        EngineRig rig;
        setFilter(rig, 1, FilterModel::CytomicSvf, ModelConfig(ovk::filtersplusplus::Passband::HighPass));
        rig.param(idMode).value = mode;
        rig.param(idFeedbackPower).value = 1.f;
        rig.param(idFeedback).value = 0.7f;
        return render(rig, in, in, 128).first;
    };
    const auto out = renderWithMode(c.value);
    // For example, 0.49 must render bit for bit like mode 0, and 7 like mode 3.
    EXPECT_EQ(out, renderWithMode(static_cast<float>(c.equivalent)));
    for (float x : out)
        ASSERT_TRUE(std::isfinite(x));
}
} // namespace
