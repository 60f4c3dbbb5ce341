/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */

// The built plenna-multi module through the VST3 interfaces: its pinned class id
// and a process call that carries parameter changes only.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../plugin/every_value_patch.h"
#include "class-id.h"
#include "utf16.h"
#include "vst3-test-host.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace plenna_tests;

namespace
{
/**
 * Plenna from the module, initialized with `context` and processing at 48 kHz in
 * 256-frame blocks, as a host runs it; stopped and released at the end. Whatever
 * the host hands the instance (context, component handler) must outlive it.
 */
struct ProcessingPlenna
{
    IComponent *component{nullptr};
    IAudioProcessor *processor{nullptr};
    IEditController *controller{nullptr};

    ProcessingPlenna(Vst3Module &module, FUnknown *context) { start(module, context); }
    ~ProcessingPlenna()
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
        auto *p = query<IAudioProcessor>(component);
        ASSERT_NE(p, nullptr);
        ProcessSetup setup{kRealtime, kSample32, 256, 48000};
        ASSERT_EQ(p->setupProcessing(setup), kResultOk);
        ASSERT_EQ(component->setActive(true), kResultOk);
        // From here on the destructor stops processing and deactivates.
        processor = p;
        ASSERT_EQ(processor->setProcessing(true), kResultOk);
    }
};

/** One 256-frame stereo block of silence, in and out in place. */
struct StereoBlock
{
    std::vector<float> left = std::vector<float>(256), right = std::vector<float>(256);
    float *channels[2] = {left.data(), right.data()};
    AudioBusBuffers in{}, out{};
    ProcessData data{};

    StereoBlock()
    {
        in.numChannels = out.numChannels = 2;
        in.channelBuffers32 = out.channelBuffers32 = channels;
        data.symbolicSampleSize = kSample32;
        data.numSamples = 256;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &in;
        data.outputs = &out;
    }
};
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
