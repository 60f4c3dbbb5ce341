/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */

// The built plenna-multi module through the VST3 interfaces: its pinned class id,
// process calls that carry parameter changes only, values set outside process,
// the latency and tail it reports, and how it reads its state.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../plugin/every_value_patch.h"
#include "class-id.h"
#include "plenna-test-support.h"
#include "utf16.h"
#include "vst3-test-host.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace plenna_tests;

namespace
{
constexpr ParamID mixId{2};
constexpr ParamID oversampleId{1009};

/**
 * Plenna from the module, initialized with `context`, set up for 48 kHz and
 * 256-frame blocks and inactive; stopped, deactivated and released at the end.
 * Whatever the host hands the instance (context, component handler) must outlive it.
 */
struct PlennaInstance
{
    IComponent *component{nullptr};
    IAudioProcessor *processor{nullptr};
    IEditController *controller{nullptr};

    PlennaInstance(Vst3Module &module, FUnknown *context) { start(module, context); }
    ~PlennaInstance()
    {
        if (processor)
        {
            processor->setProcessing(false);
            component->setActive(false);
        }
        if (component)
            component->terminate();
        for (FUnknown *i : {static_cast<FUnknown *>(controller), static_cast<FUnknown *>(processor),
                            static_cast<FUnknown *>(component)})
            if (i)
                i->release();
    }

    /** Activates, and with `processing` switches processing on, as a host does before its process calls. */
    void activate(bool processing)
    {
        ASSERT_EQ(component->setActive(true), kResultOk);
        if (processing)
        {
            ASSERT_EQ(processor->setProcessing(true), kResultOk);
        }
    }
    /** A host's restart: processing off, deactivate, activate, processing on. */
    void restart()
    {
        processor->setProcessing(false);
        ASSERT_EQ(component->setActive(false), kResultOk);
        activate(true);
    }

  private:
    void start(Vst3Module &module, FUnknown *context)
    {
        PClassInfo info{};
        ASSERT_EQ(module.factory()->getClassInfo(0, &info), kResultOk);
        ASSERT_EQ(module.factory()->createInstance(info.cid, IComponent::iid,
                                                   reinterpret_cast<void **>(&component)),
                  kResultOk);
        ASSERT_EQ(component->initialize(context), kResultOk);
        controller = query<IEditController>(component);
        ASSERT_NE(controller, nullptr);
        processor = query<IAudioProcessor>(component);
        ASSERT_NE(processor, nullptr);
        ProcessSetup setup{kRealtime, kSample32, 256, 48000};
        ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
    }
};

/** Plenna processing, as a host runs it. */
struct ProcessingPlenna : PlennaInstance
{
    ProcessingPlenna(Vst3Module &module, FUnknown *context) : PlennaInstance(module, context) { activate(true); }
};

/** The state bytes of a patch of pass-through filters with Oversample `on`: the text and its NUL. */
std::vector<char> passThroughState(bool oversample)
{
    quorvel::plenna::Patch p;
    p.routingNode.oversample.value = oversample ? 1.f : 0.f;
    for (auto &filter : p.filterNodes)
    {
        filter.filterModel = ovk::filtersplusplus::FilterModel::None;
        filter.filterConfig = {};
    }
    const auto text = p.toState();
    std::vector<char> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

/** Where an impulse comes out, and whether it comes out as one sample or spread by filtering. */
struct ImpulseResponse
{
    int delay{-1};
    bool spread{false};
};

/**
 * An impulse through the plug-in: where it comes out at its largest, in whole samples
 * behind the input. A silent block first lets a new Oversample setting take hold, which
 * it does from the call after the one that brings it. Through pass-through filters the
 * path without oversampling is a pure delay; the half-band filters spread an impulse.
 */
ImpulseResponse impulseResponse(IAudioProcessor *processor)
{
    StereoBlock silent;
    EXPECT_EQ(processor->process(silent.data), kResultOk);
    StereoBlock block;
    constexpr int at{16};
    block.left[at] = block.right[at] = 1.f;
    EXPECT_EQ(processor->process(block.data), kResultOk);
    const auto peak = std::max_element(block.left.begin(), block.left.end(),
                                       [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    // What comes out before the impulse could is the tail of the block before.
    float elsewhere{0};
    for (auto it = block.left.begin() + at; it != block.left.end(); ++it)
        if (it != peak)
            elsewhere += std::fabs(*it);
    return {int(peak - block.left.begin()) - at, elsewhere > 1e-3f};
}
} // namespace

TEST(Vst3PlennaModule, AnnouncesPlennaUnderThePinnedClassId)
{
    Vst3Module module(PLENNA_VST3_FILE);
    ASSERT_EQ(module.factory()->countClasses(), 1);
    PClassInfo2 info{};
    ASSERT_EQ(module.factory()->getClassInfo2(0, &info), kResultOk);
    EXPECT_STREQ(info.name, "Plenna");
    EXPECT_STREQ(info.vendor, "Quorvel");
    EXPECT_STREQ(info.subCategories, "Fx|Filter");
    const uint8_t pinned[16] = {0xad, 0x73, 0xf3, 0xac, 0x67, 0x4b, 0x54, 0x68,
                                0xba, 0x7c, 0xf5, 0xe6, 0x76, 0x3e, 0x41, 0x80};
    EXPECT_EQ(std::memcmp(info.cid, pinned, 16), 0);
}

TEST(Vst3PlennaModule, ProcessWithoutSamplesAppliesParameterChanges)
{
    Vst3Module module(PLENNA_VST3_FILE);
    ProcessingPlenna plenna(module, nullptr);
    ASSERT_NE(plenna.processor, nullptr);
    auto *controller = plenna.controller;
    ASSERT_EQ(controller->getParameterCount(), 88);

    // Every automatable parameter moves to a quarter of its range, with no audio.
    ParamChanges changes;
    std::vector<ParamID> moved;
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        ParameterInfo p{};
        ASSERT_EQ(controller->getParameterInfo(i, p), kResultOk);
        if (!(p.flags & ParameterInfo::kCanAutomate) || p.stepCount != 0)
            continue;
        changes.add(p.id, 0, 0.25);
        moved.push_back(p.id);
    }
    ASSERT_FALSE(moved.empty());

    ProcessData data{};
    data.symbolicSampleSize = kSample32;
    data.numSamples = 0;
    data.inputParameterChanges = &changes;
    ASSERT_EQ(plenna.processor->process(data), kResultOk);

    // The engine glides continuous values in over its control blocks: let audio run
    // (with no further changes) and the delivered values show.
    StereoBlock block;
    for (int n = 0; n < 20; ++n)
        ASSERT_EQ(plenna.processor->process(block.data), kResultOk);
    for (ParamID id : moved)
        EXPECT_NEAR(controller->getParamNormalized(id), 0.25, 1e-6) << "parameter " << id;
}

TEST(Vst3PlennaModule, AStateSetWhileProcessingReadsBackAtOnceAndIsAnnouncedOnlyToAHostThatDidNotReadIt)
{
    const auto text = plenna::plugintest::everyValuePatchText("Loaded");
    quorvel::plenna::Patch expected;
    ASSERT_EQ(expected.fromState(text.c_str()), ovk::plugininfra::patch_support::StateReadResult::Accepted);

    // A host reopening a session reads every value right after the state (Ardour does,
    // and keeps 32-bit copies: announcing what it read would count as edits to it);
    // another reads them only when told they changed.
    for (const bool readsBack : {true, false})
    {
        SCOPED_TRACE(readsBack ? "host reads back" : "host waits to be told");
        Vst3Module module(PLENNA_VST3_FILE);
        StandInRunLoop loop;
        RecordingHandler handler;
        ProcessingPlenna plenna(module, &loop);
        ASSERT_NE(plenna.processor, nullptr);
        auto *component = plenna.component;
        auto *controller = plenna.controller;
        controller->setComponentHandler(&handler);
        // Both hosts showed the values they found when they inserted the plug-in.
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            ParameterInfo info{};
            ASSERT_EQ(controller->getParameterInfo(i, info), kResultOk);
            controller->getParamNormalized(info.id);
        }

        MemoryStream state;
        state.bytes.assign(text.begin(), text.end());
        state.bytes.push_back(0);
        handler.restartFlags = 0;
        ASSERT_EQ(component->setState(&state), kResultOk);
        state.position = 0;
        controller->setComponentState(&state);
        if (readsBack)
        {
            // Every value reads back at once, with no process call between.
            ASSERT_EQ(controller->getParameterCount(), int32(expected.params.size()));
            for (int32 i = 0; i < controller->getParameterCount(); ++i)
            {
                ParameterInfo info{};
                ASSERT_EQ(controller->getParameterInfo(i, info), kResultOk);
                const auto *p = expected.paramMap.at(info.id);
                EXPECT_DOUBLE_EQ(controller->getParamNormalized(info.id),
                                 controller->plainParamToNormalized(info.id, p->value.load()))
                    << p->meta.name;
            }
        }
        loop.fireTimers();
        EXPECT_FALSE(handler.restartFlags & kParamValuesChanged) << "before the values have landed";

        StereoBlock block;
        ASSERT_EQ(plenna.processor->process(block.data), kResultOk);
        loop.fireTimers();
        EXPECT_EQ((handler.restartFlags & kParamValuesChanged) != 0, !readsBack);
        constexpr ParamID mix{2};
        EXPECT_DOUBLE_EQ(controller->getParamNormalized(mix),
                         controller->plainParamToNormalized(mix, expected.paramMap.at(mix)->value.load()));
    }
}

TEST(Vst3PlennaModule, AValueTheHostSetsOutsideProcessIsWhatItReadsAndSavesAtOnce)
{
    // Each way a host sets Mix to 0.3 without audio running past it.
    struct Case
    {
        const char *what;
        std::function<void(PlennaInstance &)> set;
        /** What the host does before it saves; while processing, process calls come. */
        std::function<void(PlennaInstance &)> beforeSave{[](PlennaInstance &) {}};
    } cases[] = {
        {"set while inactive", [](PlennaInstance &p) { p.controller->setParamNormalized(mixId, 0.3); }},
        {"set while active with processing off",
         [](PlennaInstance &p)
         {
             p.activate(false);
             p.controller->setParamNormalized(mixId, 0.3);
         }},
        {"flushed by a process call of no samples, transport stopped",
         [](PlennaInstance &p)
         {
             p.activate(true);
             ParamChanges changes;
             changes.add(mixId, 0, 0.3);
             ProcessData data{};
             data.symbolicSampleSize = kSample32;
             data.inputParameterChanges = &changes;
             EXPECT_EQ(p.processor->process(data), kResultOk);
         }},
        {"set while processing, saved with no process call since",
         [](PlennaInstance &p)
         {
             p.activate(true);
             p.controller->setParamNormalized(mixId, 0.3);
         }},
        {"set while processing, a process call before the save",
         [](PlennaInstance &p)
         {
             p.activate(true);
             p.controller->setParamNormalized(mixId, 0.3);
         },
         [](PlennaInstance &p)
         {
             StereoBlock block;
             EXPECT_EQ(p.processor->process(block.data), kResultOk);
         }},
    };
    Vst3Module module(PLENNA_VST3_FILE);
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        PlennaInstance plenna(module, nullptr);
        ASSERT_NE(plenna.processor, nullptr);
        c.set(plenna);
        EXPECT_NEAR(plenna.controller->getParamNormalized(mixId), 0.3, 1e-6);
        c.beforeSave(plenna);
        EXPECT_NEAR(savedValue(stateOf(plenna.component), mixId), 0.3, 1e-6);
        EXPECT_NEAR(plenna.controller->getParamNormalized(mixId), 0.3, 1e-6);
    }
}

TEST(Vst3PlennaModule, ReportsTheOversampledDelayWithOversampleOnAndOffAndAnInfiniteTail)
{
    Vst3Module module(PLENNA_VST3_FILE);
    for (const bool oversample : {false, true})
    {
        SCOPED_TRACE(oversample ? "Oversample on" : "Oversample off");
        PlennaInstance plenna(module, nullptr);
        ASSERT_NE(plenna.processor, nullptr);
        // Resonance and feedback ring on, and the noise source sounds on silence.
        EXPECT_EQ(plenna.processor->getTailSamples(), kInfiniteTail);

        MemoryStream state;
        state.bytes = passThroughState(oversample);
        ASSERT_EQ(plenna.component->setState(&state), kResultOk);
        plenna.activate(true);
        EXPECT_EQ(plenna.processor->getLatencySamples(), 4u);
        const auto response = impulseResponse(plenna.processor);
        EXPECT_EQ(response.delay, 4);
        EXPECT_EQ(response.spread, oversample) << "the path the setting chooses";
    }
}

TEST(Vst3PlennaModule, OversampleSwitchedWhileActiveByAnyRoadAsksForNoRestartAndTheDelayFollowsAtOnce)
{
    // No run loop, as a host gives none with the editor closed.
    struct Road
    {
        const char *what;
        std::function<void(ProcessingPlenna &, bool)> setOversample;
    } roads[] = {
        {"the host's generic controls, on its UI thread",
         [](ProcessingPlenna &plenna, bool on)
         { ASSERT_EQ(plenna.controller->setParamNormalized(oversampleId, on ? 1.0 : 0.0), kResultOk); }},
        {"the host's process calls, on its audio thread",
         [](ProcessingPlenna &plenna, bool on)
         {
             std::thread audio(
                 [&]
                 {
                     ParamChanges changes;
                     changes.add(oversampleId, 0, on ? 1.0 : 0.0);
                     StereoBlock block;
                     block.data.inputParameterChanges = &changes;
                     EXPECT_EQ(plenna.processor->process(block.data), kResultOk);
                 });
             audio.join();
         }},
        {"a state the host loads",
         [](ProcessingPlenna &plenna, bool on)
         {
             MemoryStream state;
             state.bytes = passThroughState(on);
             ASSERT_EQ(plenna.component->setState(&state), kResultOk);
         }},
    };
    Vst3Module module(PLENNA_VST3_FILE);
    for (const auto &road : roads)
    {
        SCOPED_TRACE(road.what);
        RecordingHandler handler;
        ProcessingPlenna plenna(module, nullptr);
        ASSERT_NE(plenna.processor, nullptr);
        MemoryStream state;
        state.bytes = passThroughState(false);
        ASSERT_EQ(plenna.component->setState(&state), kResultOk);
        plenna.controller->setComponentHandler(&handler);
        StereoBlock block;
        ASSERT_EQ(plenna.processor->process(block.data), kResultOk);
        for (const bool on : {true, false, true})
        {
            SCOPED_TRACE(on ? "switched on" : "switched off");
            handler.restartFlags = 0;
            road.setOversample(plenna, on);
            const auto response = impulseResponse(plenna.processor);
            // Whatever the host was asked for meanwhile reaches it after its next call.
            plenna.controller->getParameterCount();
            EXPECT_EQ(handler.restartFlags & (kReloadComponent | kLatencyChanged), 0);
            EXPECT_EQ(plenna.processor->getLatencySamples(), 4u);
            EXPECT_EQ(response.delay, 4);
            EXPECT_EQ(response.spread, on) << "the new path, without a restart";
        }
        plenna.controller->setComponentHandler(nullptr);
    }
}

TEST(Vst3PlennaModule, AStateLoadReadsNoBytePastTheNulThatEndsIt)
{
    // A host that keeps its own data behind ours in the same stream finds it unread.
    Vst3Module module(PLENNA_VST3_FILE);
    PlennaInstance plenna(module, nullptr);
    ASSERT_NE(plenna.component, nullptr);
    MemoryStream state;
    state.bytes = passThroughState(true);
    const auto ours = int64(state.bytes.size());
    const std::string hostData = "host's own data";
    state.bytes.insert(state.bytes.end(), hostData.begin(), hostData.end());
    ASSERT_EQ(plenna.component->setState(&state), kResultOk);
    EXPECT_EQ(state.position, ours);
    EXPECT_DOUBLE_EQ(plenna.controller->getParamNormalized(oversampleId), 1.0);
}

TEST(Vst3PlennaModule, AStateCutShortIsRefusedAndChangesNoValue)
{
    Vst3Module module(PLENNA_VST3_FILE);
    StandInRunLoop loop;
    ProcessingPlenna plenna(module, &loop);
    ASSERT_NE(plenna.processor, nullptr);
    auto *controller = plenna.controller;

    const auto text = plenna::plugintest::everyValuePatchText("Loaded");
    MemoryStream whole;
    whole.bytes.assign(text.begin(), text.end());
    whole.bytes.push_back(0);
    ASSERT_EQ(plenna.component->setState(&whole), kResultOk);
    auto values = [&] {
        std::vector<ParamValue> v;
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            ParameterInfo info{};
            EXPECT_EQ(controller->getParameterInfo(i, info), kResultOk);
            v.push_back(controller->getParamNormalized(info.id));
        }
        return v;
    };
    const auto loaded = values();

    // A host's damaged project chunk: the first half of the state.
    MemoryStream half;
    half.bytes.assign(whole.bytes.begin(), whole.bytes.begin() + (std::ptrdiff_t)(whole.bytes.size() / 2));
    EXPECT_EQ(plenna.component->setState(&half), kResultFalse);
    EXPECT_EQ(values(), loaded);
}
