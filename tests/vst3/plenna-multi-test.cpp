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

#include "class-id.h"
#include "utf16.h"
#include "vst3-test-host.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace plenna_tests;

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
    PClassInfo info{};
    ASSERT_EQ(module.factory()->getClassInfo(0, &info), kResultOk);
    IComponent *component = nullptr;
    ASSERT_EQ(
        module.factory()->createInstance(info.cid, IComponent::iid, reinterpret_cast<void **>(&component)),
        kResultOk);
    ASSERT_EQ(component->initialize(nullptr), kResultOk);
    auto *processor = query<IAudioProcessor>(component);
    auto *controller = query<IEditController>(component);
    ASSERT_TRUE(processor && controller);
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

    ProcessSetup setup{kRealtime, kSample32, 256, 48000};
    ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
    ASSERT_EQ(component->setActive(true), kResultOk);
    ASSERT_EQ(processor->setProcessing(true), kResultOk);
    ProcessData data{};
    data.symbolicSampleSize = kSample32;
    data.numSamples = 0;
    data.inputParameterChanges = &changes;
    ASSERT_EQ(processor->process(data), kResultOk);

    // The engine glides continuous values in over its control blocks: let audio run
    // (with no further changes) and the delivered values show.
    std::vector<float> left(256), right(256);
    float *channels[2] = {left.data(), right.data()};
    AudioBusBuffers in{}, out{};
    in.numChannels = out.numChannels = 2;
    in.channelBuffers32 = out.channelBuffers32 = channels;
    data.numSamples = 256;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &in;
    data.outputs = &out;
    data.inputParameterChanges = nullptr;
    for (int block = 0; block < 20; ++block)
        ASSERT_EQ(processor->process(data), kResultOk);
    for (ParamID id : moved)
        EXPECT_NEAR(controller->getParamNormalized(id), 0.25, 1e-6) << "parameter " << id;

    processor->setProcessing(false);
    component->setActive(false);
    component->terminate();
    controller->release();
    processor->release();
    component->release();
}

TEST(Vst3PlennaModule, AStateSetWhileActiveIsAnnouncedOnceItsValuesHaveLanded)
{
    Vst3Module module(PLENNA_VST3_FILE);
    PClassInfo info{};
    ASSERT_EQ(module.factory()->getClassInfo(0, &info), kResultOk);
    IComponent *component = nullptr;
    ASSERT_EQ(
        module.factory()->createInstance(info.cid, IComponent::iid, reinterpret_cast<void **>(&component)),
        kResultOk);
    StandInRunLoop loop;
    ASSERT_EQ(component->initialize(&loop), kResultOk);
    auto *processor = query<IAudioProcessor>(component);
    auto *controller = query<IEditController>(component);
    ASSERT_TRUE(processor && controller);
    RecordingHandler handler;
    controller->setComponentHandler(&handler);
    ProcessSetup setup{kRealtime, kSample32, 256, 48000};
    ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
    ASSERT_EQ(component->setActive(true), kResultOk);
    ASSERT_EQ(processor->setProcessing(true), kResultOk);

    constexpr ParamID mix{2};
    const std::string text{"<patch id=\"org.quorvel.plen-na\" version=\"3\" name=\"Loaded\"><params>"
                           "<p id=\"2\" v=\"0.300000\" /></params></patch>"};
    MemoryStream state;
    state.bytes.assign(text.begin(), text.end());
    state.bytes.push_back(0);
    handler.restartFlags = 0;
    ASSERT_EQ(component->setState(&state), kResultOk);
    state.position = 0;
    controller->setComponentState(&state);
    loop.fireTimers();
    // Not applied yet: the host is not sent to re-read the old values.
    EXPECT_FALSE(handler.restartFlags & kParamValuesChanged);
    EXPECT_NEAR(controller->getParamNormalized(mix), 1.0, 1e-6);

    std::vector<float> left(256), right(256);
    float *channels[2] = {left.data(), right.data()};
    AudioBusBuffers in{}, out{};
    in.numChannels = out.numChannels = 2;
    in.channelBuffers32 = out.channelBuffers32 = channels;
    ProcessData data{};
    data.symbolicSampleSize = kSample32;
    data.numSamples = 256;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &in;
    data.outputs = &out;
    ASSERT_EQ(processor->process(data), kResultOk);
    loop.fireTimers();
    EXPECT_TRUE(handler.restartFlags & kParamValuesChanged);
    EXPECT_NEAR(controller->getParamNormalized(mix), 0.3, 1e-6);

    processor->setProcessing(false);
    component->setActive(false);
    component->terminate();
    controller->release();
    processor->release();
    component->release();
}
