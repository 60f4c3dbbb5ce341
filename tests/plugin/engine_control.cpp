/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "engine/routing-laws.h"
#include "engine_test_support.h"

namespace
{
using quorvel::plenna::Engine;
using quorvel::plenna::test::EngineRig;
using ovk::basic_blocks::modulators::Transport;
using ovk::filtersplusplus::FilterModel;
using U = Engine::AudioToUIMsg;
namespace routing = quorvel::plenna::routing;

constexpr uint32_t idRetrigger = 9, idOversample = 1009, idActive1 = 503, idCutoff1 = 500;

// maxNote depends only on the sample rate the rig is built with; the 0.01 tolerance lets each
// expected value be given to two decimals, and the rate is streamed so a failure names the case.
TEST(EngineControl, MaxNoteFollowsTheSampleRate)
{
    for (auto [rate, note] : {std::pair{44100.0, 67.59}, {48000.0, 69.06}, {96000.0, 81.06}})
        EXPECT_NEAR(EngineRig(rate).engine->maxNote, note, 0.01) << rate;
}

TEST(EngineControl, CutoffIsCappedAtMaxNoteUnlessOversampling)
{
    // Each call builds a fresh rig, so no glide or earlier block carries over between
    // measurements, and returns the first eight coefficients of filter 1's first maker after one
    // process call.
    auto coefficientsFor = [](float cutoff, bool oversample) {
        EngineRig rig(44100.0);
        rig.param(idCutoff1).value = cutoff;
        rig.param(idOversample).value = oversample ? 1.f : 0.f;
        // One control block, in a call that takes the Oversample setting.
        std::vector<float> io(8);
        // One buffer serves as both inputs and both outputs; its samples do not matter, only that
        // a process call runs a control block.
        rig.process(io.data(), io.data(), io.data(), io.data(), 8);
        std::vector<float> c(rig.engine->filterPayloads[0].makers[0].coefficients,
                             rig.engine->filterPayloads[0].makers[0].coefficients + 8);
        return c;
    };
    // The cap is read from its own rig at 44100, the same rate the lambda uses, where the first
    // test expects about 67.59.
    const auto cap = static_cast<float>(EngineRig(44100.0).engine->maxNote);
    // Without oversampling, a cutoff of 70 is above the cap of about 67.59 and yields the same
    // coefficients as the cap itself, so the requested cutoff is clamped.
    EXPECT_EQ(coefficientsFor(70.f, false), coefficientsFor(cap, false));
    // With oversampling the two sets differ, so 70 is not pulled down to the cap on that path.
    EXPECT_NE(coefficientsFor(70.f, true), coefficientsFor(cap, true));
}

// One pan position with the left and right gains routing::panLaw is expected to return for it.
struct PanCase
{
    float position, left, right;
};
class PanLaw : public ::testing::TestWithParam<PanCase>
{
};
// The centre and both extremes: at an end the far side is 0 and the near side 1.42061, above the
// unity gain both sides get at the centre.
INSTANTIATE_TEST_SUITE_P(Positions, PanLaw,
                         ::testing::Values(PanCase{0.5f, 1.f, 1.f}, PanCase{0.f, 1.42061f, 0.f},
                                           PanCase{1.f, 0.f, 1.42061f}));
TEST_P(PanLaw, GainsFollowThePolynomialSineWithAnExactCentre)
{
    const auto &c = GetParam();
    auto g = routing::panLaw(c.position);
    // The centre is compared exactly, so panLaw must give unity there with no rounding error; the
    // extremes only need to be within 1e-4.
    if (c.position == 0.5f)
    {
        EXPECT_EQ(g.left, 1.f);
        EXPECT_EQ(g.right, 1.f);
        return;
    }
    EXPECT_NEAR(g.left, c.left, 1e-4f);
    EXPECT_NEAR(g.right, c.right, 1e-4f);
}

// serial picks the form, c is the blend value passed to blendLaw, and w1 and w2 are the weights
// expected back.
struct BlendCase
{
    bool serial;
    float c, w1, w2;
};
class BlendLaw : public ::testing::TestWithParam<BlendCase>
{
};
// Serial: c from 0 to 1 moves all weight from w1 to w2, and 0.5 gives 0.7071 each, whose squares
// sum to 1; c of 7 gives the same as 1. Parallel: c of 0 gives 1 and 1, -1 and 1 put 1.4142 on one
// side and 0 on the other, and -3 gives the same as -1.
INSTANTIATE_TEST_SUITE_P(
    Blends, BlendLaw,
    ::testing::Values(BlendCase{true, 0.f, 1.f, 0.f}, BlendCase{true, 0.5f, 0.70710677f, 0.70710677f},
                      BlendCase{true, 1.f, 0.f, 1.f}, BlendCase{true, 7.f, 0.f, 1.f},
                      BlendCase{false, 0.f, 1.f, 1.f}, BlendCase{false, -1.f, 1.4142135f, 0.f},
                      BlendCase{false, 1.f, 0.f, 1.4142135f}, BlendCase{false, -3.f, 1.4142135f, 0.f}));
TEST_P(BlendLaw, WeightsForSerialAndParallelForms)
{
    const auto &c = GetParam();
    auto w = routing::blendLaw(c.serial, c.c);
    EXPECT_NEAR(w.w1, c.w1, 1e-6f);
    EXPECT_NEAR(w.w2, c.w2, 1e-6f);
}

TEST(RoutingLaws, FeedbackShaperIsOddSoftAndFlatBeyondTwo)
{
    // -2 gives the negative of 2, which shows the curve is odd; 3 and -100 give the same magnitude
    // as 2, which shows it is flat beyond 2.
    for (auto [in, out] : {std::pair{0.f, 0.f}, {3.f, 0.984127f}, {-2.f, -0.984127f},
                           {2.f, 0.984127f}, {-100.f, -0.984127f}})
        EXPECT_NEAR(routing::feedbackShape(in), out, 1e-6f) << in;
    // Near zero the curve has slope 1: an input of 0.01 comes out within 1e-5 of itself.
    EXPECT_NEAR(routing::feedbackShape(0.01f), 0.01f, 1e-5f);
}

TEST(EngineControl, OversampleSwitchRepreparesBothFiltersAtTheStartOfTheNextCall)
{
    EngineRig rig;
    std::vector<float> io(8);
    // Checks that both filter payloads are prepared at the given rate and block size.
    auto expectRate = [&](double rate, uint64_t blockSize) {
        for (auto &fp : rig.engine->filterPayloads)
        {
            EXPECT_EQ(fp.sampleRate, rate);
            EXPECT_EQ(fp.blockSize, blockSize);
        }
    };
    rig.param(idOversample).value = 1.f;
    // A control block inside a call keeps the rate that call's path runs at.
    rig.engine->processControl(nullptr);
    expectRate(48000.0, 8u);
    // The next process call re-prepares both filters at its start, at 96000 and 16, twice the
    // rig's default 48000 and 8.
    rig.process(io.data(), io.data(), io.data(), io.data(), 8);
    expectRate(96000.0, 16u);
    EXPECT_TRUE(rig.engine->oversampling);
    rig.param(idOversample).value = 0.f;
    // Switching Oversample back off likewise waits for the next process call.
    rig.engine->processControl(nullptr);
    expectRate(96000.0, 16u);
    rig.process(io.data(), io.data(), io.data(), io.data(), 8);
    expectRate(48000.0, 8u);
    EXPECT_FALSE(rig.engine->oversampling);
}

TEST(EngineControl, ActiveOffSetsUpModelNoneAndOnRestoresTheNode)
{
    EngineRig rig;
    ASSERT_EQ(rig.engine->filterPayloads[0].model, FilterModel::CytomicSvf);
    // Turning filter 1 off sets its payload to model None, but the patch node keeps CytomicSvf,
    // which is what lets turning it back on restore the model.
    rig.param(idActive1).value = 0.f;
    rig.engine->processControl(nullptr);
    EXPECT_EQ(rig.engine->filterPayloads[0].model, FilterModel::None);
    EXPECT_EQ(rig.engine->patch.filterNodes[0].filterModel, FilterModel::CytomicSvf);
    rig.param(idActive1).value = 1.f;
    rig.engine->processControl(nullptr);
    EXPECT_EQ(rig.engine->filterPayloads[0].model, FilterModel::CytomicSvf);
}

TEST(EngineControl, TransportStartRestartsTheLfosOnce)
{
    EngineRig rig;
    auto &e = *rig.engine;
    rig.param(idRetrigger).value = 3.f; // On Start: no bar retriggers
    // With the transport stopped, 2000 bare control blocks move LFO 1 off its first step; the
    // ASSERT ensures the later check cannot pass merely because the LFO never moved.
    for (int b = 0; b < 2000; ++b)
        e.processControl(nullptr);
    ASSERT_NE(e.lfos[0].currentStep(), 0);
    // The change to PLAYING makes the very next block restart LFO 1 at step 0.
    e.transport.status = Transport::PLAYING;
    e.processControl(nullptr);
    EXPECT_EQ(e.lfos[0].currentStep(), 0);
    // Another 2000 blocks while still playing must not restart it again, so only the change from
    // stopped to playing counts.
    for (int b = 0; b < 2000; ++b)
        e.processControl(nullptr);
    EXPECT_NE(e.lfos[0].currentStep(), 0); // already playing: no restart
}

struct RetriggerCase
{
    float retrigger;
    uint16_t numerator, denominator;
    double tempo;
    double beat;     // the block's whole beat
    bool restarts;
};
class Retrigger : public ::testing::TestWithParam<RetriggerCase>
{
};
constexpr double inf = std::numeric_limits<double>::infinity();
// In 4/4 at 120, values 0, 1 and 2 restart on multiples of 4, 8 and 16 beats respectively (beat 5
// never does), and 3 never restarts here. Out-of-range values act as the nearest end, so -5
// behaves like 0 and 9 like 3.
INSTANTIATE_TEST_SUITE_P(
    Bars, Retrigger,
    ::testing::Values(RetriggerCase{0, 4, 4, 120, 4, true}, RetriggerCase{0, 4, 4, 120, 5, false},
                      RetriggerCase{1, 4, 4, 120, 4, false}, RetriggerCase{1, 4, 4, 120, 8, true},
                      RetriggerCase{2, 4, 4, 120, 8, false}, RetriggerCase{2, 4, 4, 120, 16, true},
                      RetriggerCase{3, 4, 4, 120, 16, false},
                      // Bars shorter than a beat retrigger on whole beats, without dividing by 0.
                      RetriggerCase{0, 1, 8, 120, 3, true}, RetriggerCase{1, 1, 16, 120, 3, true},
                      // Out-of-range Retrigger values are clamped where they are used.
                      RetriggerCase{-5, 4, 4, 120, 4, true}, RetriggerCase{9, 4, 4, 120, 16, false},
                      // No time signature, or an absurd tempo: no bars at all.
                      RetriggerCase{0, 4, 0, 120, 4, false}, RetriggerCase{0, 0, 4, 120, 4, false},
                      RetriggerCase{0, 4, 4, inf, 4, false}, RetriggerCase{0, 4, 4, 1e300, 4, false},
                      RetriggerCase{0, 4, 4, std::nan(""), 4, false}));

TEST_P(Retrigger, RestartsOnWholeBeatsThatAreMultiplesOfTheBarPeriod)
{
    const auto &c = GetParam();
    EngineRig rig;
    auto &e = *rig.engine;
    rig.param(idRetrigger).value = c.retrigger;
    // A last retrigger beat of 0 makes any later whole beat a new one.
    e.lastRetriggerBeat = 0;
    e.transport.timeSigNumerator = c.numerator;
    e.transport.timeSigDenominator = c.denominator;
    e.transport.tempo = c.tempo;
    // The +0.001 puts the block just past the whole beat, and truncating it gives back c.beat for
    // the check below.
    e.transport.timeInBeats = c.beat + 0.001;
    // After a restart this block leaves stepIndex at 1, so starting from 5 lets 1 stand for a
    // restart and any other value for none.
    e.lfos[0].stepIndex = 5;
    // Cleared so the once-per-call limit tested next cannot block this case.
    e.retriggerDone = false;
    e.processControl(nullptr);
    EXPECT_EQ(e.lfos[0].stepIndex == 1, c.restarts);
    if (c.restarts)
    {
        // A restart records the whole beat it happened on, so the same beat cannot retrigger
        // twice.
        EXPECT_EQ(e.lastRetriggerBeat, static_cast<int64_t>(c.beat));
    }
}

TEST(EngineControl, OnlyOneBarRetriggerPerProcessCall)
{
    EngineRig rig;
    auto &e = *rig.engine;
    e.lastRetriggerBeat = 0;
    // With the default Retrigger value, beat 4 restarts and is recorded.
    e.transport.timeInBeats = 4.001;
    e.processControl(nullptr);
    ASSERT_EQ(e.lastRetriggerBeat, 4);
    // Beat 8 is a new whole beat, but retriggerDone, which this test never clears, blocks a second
    // bar retrigger.
    e.transport.timeInBeats = 8.001;
    e.processControl(nullptr);
    EXPECT_EQ(e.lastRetriggerBeat, 4);
}

// Control blocks with no LFO depth leave the LFO outputs out; the editor's LFO
// display, also around transport restarts and bar retriggers, must not notice.
TEST(EngineControl, LfoDisplayIsTheSameWhetherOrNotAnLfoModulates)
{
    // Runs one engine and collects every LFO_STATE message as id, value and value2.
    auto record = [](bool modulating) {
        EngineRig rig;
        auto &e = *rig.engine;
        for (uint32_t s = 0; s < 16; ++s)
            rig.param(5100 + s).value = 0.1f * static_cast<float>(s % 5) - 0.2f;
        rig.param(5001).value = 1.f; // LFO 1 smooth
        // Filter 2 is off: this depth changes no sample, only how much work a block does.
        rig.param(5025).value = modulating ? 1.f : 0.f;
        // Attaching the editor is what lets the engine send LFO_STATE at all, as the next test
        // shows.
        rig.push(Engine::MainToAudioMsg::EDITOR_ATTACHED, 1);
        e.transport.tempo = 137.0;
        std::vector<std::array<float, 3>> shown;
        for (int b = 0; b < 6000; ++b)
        {
            // The transport starts at block 1000, and clearing retriggerDone every 700 blocks
            // allows bar retriggers, so restarts of both kinds appear in the recording.
            if (b == 1000)
                e.transport.status = Transport::PLAYING;
            if (b % 700 == 0)
                e.retriggerDone = false;
            e.processControl(nullptr);
            for (auto &m : rig.drainUI())
                if (m.kind == U::LFO_STATE)
                    shown.push_back({static_cast<float>(m.id), m.value, m.value2});
        }
        // The modulating engine never comes to rest and the other does, so the comparison pits the
        // resting path against the full one.
        EXPECT_EQ(e.controlAtRest, !modulating);
        return shown;
    };
    const auto reference = record(true);
    // More than 60 messages are required, so two empty recordings cannot pass as equal.
    ASSERT_GT(reference.size(), 60u);
    EXPECT_EQ(record(false), reference);
}

TEST(EngineControl, DisplayTrafficOnlyWhileAnEditorIsAttached)
{
    EngineRig rig;
    // Clears whatever construction queued, so only these blocks are counted.
    rig.drainUI();
    for (int b = 0; b < 600; ++b)
        rig.engine->processControl(nullptr);
    // With no editor attached, 600 control blocks queue nothing for the UI.
    EXPECT_TRUE(rig.drainUI().empty());

    rig.push(Engine::MainToAudioMsg::EDITOR_ATTACHED, 1);
    size_t vu = 0, lfo = 0;
    for (int b = 0; b < 503; ++b)
    {
        rig.engine->processControl(nullptr);
        for (auto &m : rig.drainUI())
        {
            vu += m.kind == U::VU_LEVELS;
            lfo += m.kind == U::LFO_STATE;
        }
        if (b == 0)
        {
            EXPECT_EQ(vu, 1u); // the first attached block sends at once
        }
    }
    // A VU message comes every 251 blocks, counting from the first attached block.
    EXPECT_EQ(vu, 3u); // blocks 0, 251 and 502
    EXPECT_EQ(lfo, 9u);
}

TEST(EngineSetup, UnknownConfigurationLogsAndPassesAudioThrough)
{
    EngineRig rig;
    Engine::MainToAudioMsg m{};
    m.kind = Engine::MainToAudioMsg::SET_FILTER_SETUP;
    m.id = 0;
    m.filterModel = FilterModel::Comb;
    m.filterConfig.pt = ovk::filtersplusplus::Passband::Bell; // no comb has one
    rig.push(m);
    // The same noise buffer feeds both input channels, so each output can be compared with it
    // directly.
    auto in = quorvel::plenna::test::noise(64, 0.5f, 12);
    std::vector<float> outL(64), outR(64);
    // The audio thread writes no stream: the line comes out on the main thread.
    testing::internal::CaptureStdout();
    rig.process(in.data(), in.data(), outL.data(), outR.data(), 64);
    // The failed setup is applied inside the process call, yet nothing is printed there.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
    // onMainThread prints the deferred line, which starts with its source file and line.
    rig.engine->onMainThread();
    const auto log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("src/engine/engine.cpp:"), std::string::npos) << log;
    EXPECT_NE(log.find(" Failed to prepare filter instance"), std::string::npos) << log;
    EXPECT_FALSE(rig.engine->filterPayloads[0].ready);
    // The filter that failed to prepare leaves audio unchanged, sample for sample, on both
    // channels.
    EXPECT_EQ(outL, in);
    EXPECT_EQ(outR, in);
}

TEST(EngineSetup, EachActivationLandsEveryGlideAndRestartsTheLfos)
{
    EngineRig rig(44100.0);
    // A host value for Mix starts a glide, and the 3000 blocks after it let it finish.
    rig.engine->handleParamValue(nullptr, 2, 0.3f);
    for (int b = 0; b < 3000; ++b)
        rig.engine->processControl(nullptr);
    // A cutoff value of 12 starts a glide that setSampleRate interrupts before any block runs.
    rig.engine->handleParamValue(nullptr, 500, 12.f);
    rig.engine->setSampleRate(96000.0);
    // Where the glide was going: the host has read that since it sent it.
    EXPECT_EQ(rig.param(500).value, 12.f);
    EXPECT_EQ(rig.engine->valueSeenByMain(rig.param(500)), 12.f);
    // After activation every parameter sits at its value with no smoothing pending, the smoothing
    // list is empty, and both LFOs are at step 0.
    for (const auto *p : rig.engine->patch.params)
    {
        EXPECT_EQ(p->smoothCurrent, p->value) << p->meta.name;
        EXPECT_EQ(p->smoothTarget, p->value) << p->meta.name;
        EXPECT_FALSE(p->smoothActive);
    }
    EXPECT_EQ(rig.engine->smoothingHead, nullptr);
    EXPECT_EQ(rig.engine->lfos[0].currentStep(), 0);
    EXPECT_EQ(rig.engine->lfos[1].currentStep(), 0);
    // At 96000 a host glide steps 1/16 per block, the 16 blocks the HostGlide case expects at that
    // rate.
    EXPECT_EQ(rig.param(500).smoothRate, 1.f / 16.f);
}

TEST(LinearRamp, TakesTheFirstTargetAtOnceThenReachesEachInOneBlock)
{
    // The plain loop and the paired half-step loop must end at the same place.
    for (bool halfSteps : {false, true})
    {
        quorvel::plenna::LinearRamp ramp;
        // The first target is taken at once, with a step of 0.
        ramp.setTarget(0.5f);
        EXPECT_EQ(ramp.value, 0.5f);
        EXPECT_EQ(ramp.step, 0.f);
        // A later target keeps the current value; the eight advances below must then cover the
        // whole distance of 1.0.
        ramp.setTarget(1.5f);
        EXPECT_EQ(ramp.value, 0.5f);
        for (int i = 0; i < 8; ++i)
        {
            if (halfSteps) // the oversampled loop: two half steps per host sample
            {
                ramp.advanceHalf();
                ramp.advanceHalf();
            }
            else
            {
                ramp.advance();
            }
        }
        EXPECT_NEAR(ramp.value, 1.5f, 1e-6f);
        ramp.setTarget(1.f);
        EXPECT_EQ(ramp.value, 1.5f); // every block starts exactly on the previous target
    }
}
} // namespace

namespace
{
/** Every road by which a value reaches the engine's patch. */
enum class EditPath
{
    // A host parameter event queued for a process call.
    HostEvent,
    // An editor value sent with SET_PARAM_QUIET.
    EditorQuiet,
    // An editor edit inside a begin and end gesture.
    EditorGesture,
    // handleParamValue followed by landGlides, with no process call.
    FlushWhileInactive
};

struct RestEditCase
{
    EditPath path;
    uint32_t id;
    float value;
    /** What the control block made of the value. */
    float (*readBack)(const Engine &);
};

class EditAfterRest : public ::testing::TestWithParam<RestEditCase>
{
};
INSTANTIATE_TEST_SUITE_P(
    Paths, EditAfterRest, ::testing::ValuesIn([] {
        std::vector<RestEditCase> cases;
        for (auto path : {EditPath::HostEvent, EditPath::EditorQuiet, EditPath::EditorGesture,
                          EditPath::FlushWhileInactive})
        {
            // Per path: filter 1 cutoff, read from its design inputs; LFO 1 step 3 (5100 + step,
            // as in the display test); Mix, read as the mix ramp's target; and parameter 504,
            // whose lag target t is mapped back by 2t - 1, so 0.2 is stored as 0.6.
            cases.push_back({path, idCutoff1, 12.5f,
                             [](const Engine &e) { return e.filterPayloads[0].designInputs[0]; }});
            cases.push_back({path, 5103, 0.75f, [](const Engine &e) { return e.lfoStorage[0].data[3]; }});
            cases.push_back({path, 2, 0.25f, [](const Engine &e) { return e.mixRamp.target; }});
            cases.push_back({path, 504, 0.2f, [](const Engine &e) { return 2.f * e.pan1Lag.target - 1.f; }});
        }
        return cases;
    }()));

// An engine that has done nothing for a while skips most of its control work; any
// edit must still reach the sound, and the engine must come to rest again.
TEST_P(EditAfterRest, TakesEffectAndTheEngineRestsAgain)
{
    const auto &c = GetParam();
    EngineRig rig;
    // Constant non-zero inputs, so the engine has signal to process while it settles.
    std::vector<float> inL(256, 0.1f), inR(256, -0.1f), outL(256), outR(256);
    auto run = [&](int calls) {
        for (int i = 0; i < calls; ++i)
            rig.process(inL.data(), inR.data(), outL.data(), outR.data(), 256);
    };
    // 200 calls of 256 samples bring the engine to rest; the ASSERT makes sure every case starts
    // from rest.
    run(200);
    ASSERT_TRUE(rig.engine->controlAtRest);

    using M = Engine::MainToAudioMsg;
    switch (c.path)
    {
    case EditPath::HostEvent:
        rig.queueParam(100, c.id, c.value);
        break;
    case EditPath::EditorQuiet:
        rig.push(M::SET_PARAM_QUIET, c.id, c.value);
        break;
    case EditPath::EditorGesture:
        rig.push(M::GESTURE_BEGIN, c.id);
        rig.push(M::EDIT_PARAM, c.id, c.value);
        rig.push(M::GESTURE_END, c.id);
        break;
    case EditPath::FlushWhileInactive:
        rig.engine->handleParamValue(nullptr, c.id, c.value);
        // Lands the glide directly, as happens while no process call runs.
        rig.engine->landGlides();
        break;
    }
    // Four calls must carry the edit into what the control block uses.
    run(4);
    EXPECT_FLOAT_EQ(c.readBack(*rig.engine), c.value);
    // 400 more calls must bring the engine back to rest, so an edit does not keep it working
    // indefinitely.
    run(400);
    EXPECT_TRUE(rig.engine->controlAtRest);
}
} // namespace
