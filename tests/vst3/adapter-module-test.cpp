/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */

// The adapter wrapped around a small CLAP test plug-in, driven through the VST3
// interfaces exactly as a host drives them.

#include <gtest/gtest.h>
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include <clap/entry.h>
#include <clap/ext/state.h>
#include <clap/factory/plugin-factory.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#include <pluginterfaces/vst/vstspeaker.h>

#include "class-id.h"
#include "test-plugin-probe.h"
#include "utf16.h"
#include "vst3-test-host.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace plenna_tests;

namespace
{
constexpr int32 maxBlock = 64;

std::string text(const char16_t *s) { return clapvst3::utf16ToUtf8(s); }

class Vst3AdapterModule : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        module = std::make_unique<Vst3Module>(TEST_PLUGIN_VST3);
        auto entry = static_cast<const clap_plugin_entry_t *>(dlsym(module->handle(), "clap_entry"));
        probe = static_cast<TestPluginProbe *>(const_cast<void *>(entry->get_factory(testProbeFactoryId)));
    }
    static void TearDownTestSuite() { module.reset(); }

    void SetUp() override
    {
        ASSERT_NE(probe, nullptr);
        PClassInfo info{};
        ASSERT_EQ(module->factory()->getClassInfo(0, &info), kResultOk);
        FUnknown *object = nullptr;
        ASSERT_EQ(
            module->factory()->createInstance(info.cid, IComponent::iid, reinterpret_cast<void **>(&object)),
            kResultOk);
        component = static_cast<IComponent *>(object);
        ASSERT_EQ(component->initialize(&runLoop), kResultOk);
        processor = query<IAudioProcessor>(component);
        controller = query<IEditController>(component);
        ASSERT_TRUE(processor && controller);
        controller->setComponentHandler(&handler);
    }

    void TearDown() override
    {
        if (!component)
            return;
        component->setActive(false);
        controller->setComponentHandler(nullptr);
        component->terminate();
        processor->release();
        controller->release();
        component->release();
    }

    void activate()
    {
        ProcessSetup setup{kRealtime, kSample32, maxBlock, 48000};
        ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
        ASSERT_EQ(component->setActive(true), kResultOk);
        ASSERT_EQ(processor->setProcessing(true), kResultOk);
    }

    /** One stereo block through the plug-in; input all `in`, output primed with 7 to see untouched samples.
     */
    struct Block
    {
        std::array<std::array<float, maxBlock>, 2> in{}, out{};
        std::array<float *, 2> inPtr{in[0].data(), in[1].data()}, outPtr{out[0].data(), out[1].data()};
        AudioBusBuffers inBus{}, outBus{};
        ProcessData data{};

        Block(int32 frames, float input, IParameterChanges *changes)
        {
            for (auto &c : in)
                c.fill(input);
            for (auto &c : out)
                c.fill(7.f);
            inBus.numChannels = outBus.numChannels = 2;
            inBus.channelBuffers32 = inPtr.data();
            outBus.channelBuffers32 = outPtr.data();
            data.processMode = kRealtime;
            data.symbolicSampleSize = kSample32;
            data.numSamples = frames;
            data.numInputs = data.numOutputs = 1;
            data.inputs = &inBus;
            data.outputs = &outBus;
            data.inputParameterChanges = changes;
        }
    };

    double plainValue(ParamID id)
    {
        return controller->normalizedParamToPlain(id, controller->getParamNormalized(id));
    }

    /** A value in the state the host saves now (the test plug-in writes "TGS1", gain, mode, quality). */
    double savedValue(int which)
    {
        MemoryStream state;
        EXPECT_EQ(component->getState(&state), kResultOk);
        double value = NAN;
        const size_t at = 4 + size_t(which) * sizeof(double);
        if (state.bytes.size() >= at + sizeof(double))
            std::memcpy(&value, state.bytes.data() + at, sizeof(double));
        return value;
    }
    double savedGain() { return savedValue(0); }
    double savedQuality() { return savedValue(2); }

    static inline std::unique_ptr<Vst3Module> module;
    static inline TestPluginProbe *probe{nullptr};
    StandInRunLoop runLoop;
    RecordingHandler handler;
    RecordingHandler2 handler2;
    IComponent *component{nullptr};
    IAudioProcessor *processor{nullptr};
    IEditController *controller{nullptr};
};
} // namespace

TEST_F(Vst3AdapterModule, FactoryDescribesOneAudioEffectClass)
{
    auto *factory = module->factory();
    PFactoryInfo factoryInfo{};
    ASSERT_EQ(factory->getFactoryInfo(&factoryInfo), kResultOk);
    EXPECT_STREQ(factoryInfo.vendor, "Test Vendor");
    EXPECT_STREQ(factoryInfo.url, "https://example.org/tests");
    EXPECT_STREQ(factoryInfo.email, "tests@example.org");
    ASSERT_EQ(factory->countClasses(), 1);

    PClassInfo2 info{};
    ASSERT_EQ(factory->getClassInfo2(0, &info), kResultOk);
    EXPECT_STREQ(info.category, kVstAudioEffectClass);
    EXPECT_STREQ(info.name, "Test Gain");
    EXPECT_STREQ(info.vendor, "Test Vendor");
    EXPECT_STREQ(info.version, "2.5.1");
    EXPECT_STREQ(info.subCategories, "Fx|Distortion|Stereo");
    const auto cid = clapvst3::classIdForPluginId(testPluginId);
    EXPECT_EQ(std::memcmp(info.cid, cid.data(), 16), 0);

    PClassInfoW wide{};
    ASSERT_EQ(factory->getClassInfoUnicode(0, &wide), kResultOk);
    EXPECT_EQ(text(reinterpret_cast<const char16_t *>(wide.name)), "Test Gain");
    EXPECT_EQ(factory->getClassInfo2(1, &info), kInvalidArgument);

    TUID unknown = {};
    void *obj = reinterpret_cast<void *>(1);
    EXPECT_NE(factory->createInstance(unknown, IComponent::iid, &obj), kResultOk);
    EXPECT_EQ(obj, nullptr);
}

TEST_F(Vst3AdapterModule, BusesAndArrangements)
{
    BusInfo bus{};
    ASSERT_EQ(component->getBusCount(kAudio, kInput), 1);
    ASSERT_EQ(component->getBusCount(kAudio, kOutput), 1);
    ASSERT_EQ(component->getBusCount(kEvent, kInput), 1);
    EXPECT_EQ(component->getBusCount(kEvent, kOutput), 0);
    ASSERT_EQ(component->getBusInfo(kEvent, kInput, 0, bus), kResultOk);
    EXPECT_EQ(text(reinterpret_cast<const char16_t *>(bus.name)), "Notes");
    EXPECT_EQ(bus.channelCount, 4); // from the plug-in's plugin-info-as-vst3 extension

    ASSERT_EQ(component->getBusInfo(kAudio, kOutput, 0, bus), kResultOk);
    EXPECT_EQ(text(reinterpret_cast<const char16_t *>(bus.name)), "Out");
    EXPECT_EQ(bus.channelCount, 2);
    EXPECT_EQ(bus.busType, kMain);
    EXPECT_EQ(component->getBusInfo(kAudio, kOutput, 1, bus), kInvalidArgument);

    SpeakerArrangement stereo = SpeakerArr::kStereo, mono = SpeakerArr::kMono;
    EXPECT_EQ(processor->setBusArrangements(&stereo, 1, &stereo, 1), kResultTrue);
    EXPECT_EQ(processor->setBusArrangements(&mono, 1, &stereo, 1), kResultFalse);
    EXPECT_EQ(processor->setBusArrangements(&stereo, 1, &stereo, 0), kResultFalse);
    EXPECT_EQ(processor->canProcessSampleSize(kSample32), kResultTrue);
    EXPECT_EQ(processor->canProcessSampleSize(kSample64), kResultFalse);
}

TEST_F(Vst3AdapterModule, ParametersWithTextsAndConversions)
{
    ASSERT_EQ(controller->getParameterCount(), 3);
    ParameterInfo gain{}, mode{}, quality{};
    ASSERT_EQ(controller->getParameterInfo(0, gain), kResultOk);
    ASSERT_EQ(controller->getParameterInfo(1, mode), kResultOk);
    ASSERT_EQ(controller->getParameterInfo(2, quality), kResultOk);
    EXPECT_NE(controller->getParameterInfo(3, mode), kResultOk);
    EXPECT_FALSE(quality.flags & ParameterInfo::kCanAutomate);

    EXPECT_EQ(gain.id, gainParamId);
    EXPECT_EQ(text(reinterpret_cast<const char16_t *>(gain.title)), "Gain");
    EXPECT_EQ(gain.stepCount, 0);
    EXPECT_DOUBLE_EQ(gain.defaultNormalizedValue, 0.5);
    EXPECT_TRUE(gain.flags & ParameterInfo::kCanAutomate);
    EXPECT_EQ(mode.stepCount, 3);
    EXPECT_TRUE(mode.flags & ParameterInfo::kIsList);

    String128 s{};
    ASSERT_EQ(controller->getParamStringByValue(gainParamId, 0.25, s), kResultOk);
    EXPECT_EQ(text(reinterpret_cast<const char16_t *>(s)), "0.500 x");
    ASSERT_EQ(controller->getParamStringByValue(modeParamId, 2.0 / 3, s), kResultOk);
    EXPECT_EQ(text(reinterpret_cast<const char16_t *>(s)), "C");

    ParamValue normalized = -1;
    ASSERT_EQ(controller->getParamValueByString(modeParamId, const_cast<TChar *>(STR16("D")), normalized),
              kResultOk);
    EXPECT_DOUBLE_EQ(normalized, 1);
    EXPECT_EQ(controller->getParamValueByString(modeParamId, const_cast<TChar *>(STR16("Z")), normalized),
              kResultFalse);
    EXPECT_DOUBLE_EQ(controller->normalizedParamToPlain(gainParamId, 0.75), 1.5);
    EXPECT_DOUBLE_EQ(controller->plainParamToNormalized(modeParamId, 2), 2.0 / 3);
    EXPECT_DOUBLE_EQ(plainValue(gainParamId), 1);
    EXPECT_EQ(controller->getParamStringByValue(999, 0.5, s), kInvalidArgument);
}

TEST_F(Vst3AdapterModule, ProcessAppliesParameterChangesAtTheirSample)
{
    activate();
    ParamChanges changes;
    changes.add(gainParamId, 10, 0.25); // gain 0.5 from sample 10
    changes.add(gainParamId, 20, 1.0);  // gain 2 from sample 20
    Block block(32, 1.f, &changes);
    ASSERT_EQ(processor->process(block.data), kResultOk);
    for (int i = 0; i < 32; ++i)
    {
        const float expected = i < 10 ? 1.f : i < 20 ? 0.5f : 2.f;
        EXPECT_EQ(block.out[0][size_t(i)], expected) << "sample " << i;
        EXPECT_EQ(block.out[1][size_t(i)], expected) << "sample " << i;
    }
    EXPECT_DOUBLE_EQ(plainValue(gainParamId), 2);
}

TEST_F(Vst3AdapterModule, ProcessWithoutSamplesDeliversParameterChangesOnly)
{
    activate();
    const int flushesBefore = probe->flushCalls, processBefore = probe->processCalls;
    ParamChanges changes;
    changes.add(modeParamId, 0, 1.0);
    Block block(0, 1.f, &changes);
    ASSERT_EQ(processor->process(block.data), kResultOk);
    EXPECT_EQ(probe->flushCalls, flushesBefore + 1);
    EXPECT_EQ(probe->processCalls, processBefore);
    EXPECT_DOUBLE_EQ(plainValue(modeParamId), 3);
    EXPECT_EQ(block.out[0][0], 7.f);
}

TEST_F(Vst3AdapterModule, MissingOrInactiveInputIsSilence)
{
    activate();
    {
        Block block(16, 1.f, nullptr);
        block.data.numInputs = 0;
        block.data.inputs = nullptr;
        ASSERT_EQ(processor->process(block.data), kResultOk);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(block.out[0][size_t(i)], 0.f);
    }
    {
        ASSERT_EQ(component->setActive(false), kResultOk);
        ASSERT_EQ(component->activateBus(kAudio, kInput, 0, false), kResultOk);
        ASSERT_EQ(component->setActive(true), kResultOk);
        Block block(16, 1.f, nullptr);
        ASSERT_EQ(processor->process(block.data), kResultOk);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(block.out[1][size_t(i)], 0.f);
    }
}

TEST_F(Vst3AdapterModule, InPlaceHostBuffersAreReadBeforeTheyAreWritten)
{
    activate();
    ParamChanges changes;
    changes.add(gainParamId, 0, 1.0); // gain 2
    Block block(16, 0.f, &changes);
    for (auto &c : block.out)
        c.fill(0.5f);
    block.inBus.channelBuffers32 = block.outPtr.data();
    ASSERT_EQ(processor->process(block.data), kResultOk);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(block.out[0][size_t(i)], 1.f);
}

TEST_F(Vst3AdapterModule, TransportReachesThePlugin)
{
    activate();
    ProcessContext context{};
    context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid | ProcessContext::kTimeSigValid;
    context.sampleRate = 48000;
    context.tempo = 97;
    context.timeSigNumerator = 0; // a host bug: never reaches the plug-in as a zero signature
    context.timeSigDenominator = 0;
    Block block(8, 0.f, nullptr);
    block.data.processContext = &context;
    ASSERT_EQ(processor->process(block.data), kResultOk);
    EXPECT_TRUE(probe->sawTransport);
    EXPECT_TRUE(probe->transportFlags & CLAP_TRANSPORT_IS_PLAYING);
    EXPECT_EQ(probe->tempo, 97);
    EXPECT_EQ(probe->tsigNum, 4);
    EXPECT_EQ(probe->tsigDenom, 4);

    Block noContext(8, 0.f, nullptr);
    ASSERT_EQ(processor->process(noContext.data), kResultOk);
    EXPECT_FALSE(probe->sawTransport);
}

TEST_F(Vst3AdapterModule, StateIsTheClapStateByteForByte)
{
    ParamChanges changes;
    activate();
    changes.add(gainParamId, 0, 0.125);
    changes.add(modeParamId, 0, 0);
    Block block(0, 0.f, &changes);
    ASSERT_EQ(processor->process(block.data), kResultOk);

    MemoryStream vst3State;
    ASSERT_EQ(component->getState(&vst3State), kResultOk);

    // The same bytes the CLAP plug-in writes for itself.
    const std::array<char, 4> magic{'T', 'G', 'S', '1'};
    const double values[3] = {0.25, 0, 0};
    std::vector<char> expected(magic.begin(), magic.end());
    expected.insert(expected.end(), reinterpret_cast<const char *>(values),
                    reinterpret_cast<const char *>(values) + sizeof(values));
    EXPECT_EQ(vst3State.bytes, expected);

    MemoryStream controllerState;
    EXPECT_EQ(controller->getState(&controllerState), kResultOk);
    EXPECT_TRUE(controllerState.bytes.empty());

    // Load into a fresh state and check values and the host notifications.
    changes = {};
    changes.add(gainParamId, 0, 1.0);
    Block reset(0, 0.f, &changes);
    ASSERT_EQ(processor->process(reset.data), kResultOk);
    component->setActive(false);
    handler.restartFlags = 0;
    vst3State.position = 0;
    ASSERT_EQ(component->setState(&vst3State), kResultOk);
    EXPECT_EQ(handler.restartFlags, 0) << "nothing told while the host may still be loading";
    EXPECT_DOUBLE_EQ(plainValue(gainParamId), 0.25);
    // Once the load is over, a host that did not read every value back hears of them.
    runLoop.fireTimers();
    EXPECT_TRUE(handler.restartFlags & kParamValuesChanged);

    MemoryStream garbage;
    garbage.bytes = {'n', 'o'};
    EXPECT_EQ(component->setState(&garbage), kResultFalse);
}

TEST_F(Vst3AdapterModule, TimersAndDescriptorsRunThroughTheHostRunLoop)
{
    // The plug-in registered one timer and one descriptor in init; with the idle timer, two timers.
    EXPECT_EQ(probe->activeTimers, 1);
    EXPECT_EQ(probe->activeFds, 1);
    EXPECT_EQ(runLoop.timers.size(), 2u);
    ASSERT_EQ(runLoop.handlers.size(), 1u);

    const int timersBefore = probe->timerCalls;
    runLoop.fireTimers();
    EXPECT_EQ(probe->timerCalls, timersBefore + 1);

    const int fdBefore = probe->fdCalls;
    ASSERT_EQ(write(probe->pipeWrite, "x", 1), 1);
    runLoop.fireFd(runLoop.handlers.begin()->second);
    EXPECT_EQ(probe->fdCalls, fdBefore + 1);

    // A callback asked for from a timer runs on a later idle tick, and the rescan it
    // asks for reaches the component handler.
    const int mainBefore = probe->mainThreadCalls;
    probe->requestCallbackOnTimer = true;
    probe->rescanOnMainThread = true;
    handler.restartFlags = 0;
    runLoop.fireTimers();
    runLoop.fireTimers();
    EXPECT_EQ(probe->mainThreadCalls, mainBefore + 1);
    EXPECT_TRUE(handler.restartFlags & kParamValuesChanged);

    // Destroying the plug-in takes everything back from the run loop.
    component->terminate();
    EXPECT_EQ(probe->activeTimers, 0);
    EXPECT_EQ(probe->activeFds, 0);
    EXPECT_TRUE(runLoop.timers.empty());
    EXPECT_TRUE(runLoop.handlers.empty());
}

TEST_F(Vst3AdapterModule, EditsFromTheAudioThreadReachTheHostOnTheUiThread)
{
    activate();
    probe->emitEdit = true;
    std::thread audio(
        [this]
        {
            Block block(16, 0.f, nullptr);
            processor->process(block.data);
        });
    audio.join();
    EXPECT_TRUE(handler.calls.empty()); // nothing is called on the audio thread
    runLoop.fireTimers();
    const std::vector<std::string> expected{"begin 10", "perform 10 0.125", "end 10"};
    EXPECT_EQ(handler.calls, expected);
}

TEST_F(Vst3AdapterModule, FlushRequestedWhileInactiveRunsOnTheUiThread)
{
    // The state load asks for a flush; inactive, it is done on the UI thread after the load.
    MemoryStream state;
    ASSERT_EQ(component->getState(&state), kResultOk);
    const int before = probe->flushCalls;
    probe->emitEdit = true;
    state.position = 0;
    ASSERT_EQ(component->setState(&state), kResultOk);
    EXPECT_EQ(probe->flushCalls, before + 1);
    const std::vector<std::string> expected{"begin 10", "perform 10 0.125", "end 10"};
    EXPECT_EQ(handler.calls, expected);
}

TEST_F(Vst3AdapterModule, NotesReachThePluginAtTheirSample)
{
    struct Notes : IEventList
    {
        std::vector<Event> events;
        int32 PLUGIN_API getEventCount() override { return int32(events.size()); }
        tresult PLUGIN_API getEvent(int32 index, Event &e) override
        {
            e = events.at(size_t(index));
            return kResultOk;
        }
        tresult PLUGIN_API addEvent(Event &e) override
        {
            events.push_back(e);
            return kResultOk;
        }
        tresult PLUGIN_API queryInterface(const TUID, void **obj) override
        {
            *obj = nullptr;
            return kNoInterface;
        }
        PLENNA_TEST_UNCOUNTED
    } notes;
    Event on{};
    on.type = Event::kNoteOnEvent;
    on.sampleOffset = 5;
    on.noteOn = {2, 60, 0.f, 0.8f, 0, -1};
    Event off = on;
    off.type = Event::kNoteOffEvent;
    off.sampleOffset = 9;
    off.noteOff = {2, 62, 0.f, -1, 0.f};
    Event otherBus = on;
    otherBus.busIndex = 1; // there is no second event bus
    notes.events = {off, on, otherBus};

    activate();
    const int onBefore = probe->notesOn, offBefore = probe->notesOff;
    Block block(16, 0.f, nullptr);
    block.data.inputEvents = &notes;
    ASSERT_EQ(processor->process(block.data), kResultOk);
    EXPECT_EQ(probe->notesOn, onBefore + 1);
    EXPECT_EQ(probe->notesOff, offBefore + 1);
    // Delivered in time order although the host listed the note-off first.
    EXPECT_EQ(probe->lastKey, 62);
    EXPECT_EQ(probe->lastNoteTime, 9);
    EXPECT_EQ(probe->lastChannel, 2);
}

TEST_F(Vst3AdapterModule, ChangesOfThePluginsStateMarkTheHostProjectDirtyAndLoadsDoNot)
{
    controller->setComponentHandler(&handler2);
    const std::vector<std::string> dirty{"dirty 1"};

    // A change on the plug-in's main thread (as its editor makes them, in a timer) is
    // told when the run loop's call returns.
    probe->dirtyMarksOnTimer = 1;
    runLoop.fireTimers();
    EXPECT_EQ(handler2.calls, dirty);

    // A callback the plug-in asked for from the audio thread runs at the next call of
    // the host on the UI thread, with no run loop involved, and so does its change.
    activate();
    handler2.calls.clear();
    probe->requestCallbackOnProcess = true;
    probe->markDirtyOnMainThread = true;
    std::thread audio(
        [this]
        {
            Block block(16, 0.f, nullptr);
            processor->process(block.data);
        });
    audio.join();
    EXPECT_TRUE(handler2.calls.empty());
    controller->getParameterCount();
    EXPECT_EQ(handler2.calls, dirty);

    // A state the host loads is its own: nothing to mark, by either entry point.
    handler2.calls.clear();
    probe->markDirtyOnLoad = true;
    MemoryStream state;
    ASSERT_EQ(component->getState(&state), kResultOk);
    state.position = 0;
    ASSERT_EQ(component->setState(&state), kResultOk);
    state.position = 0;
    ASSERT_EQ(controller->setComponentState(&state), kResultOk);
    probe->markDirtyOnLoad = false;
    for (const auto &call : handler2.calls)
        EXPECT_EQ(call.find("dirty"), std::string::npos) << call;

    // A host whose handler has no setDirty is simply not told.
    controller->setComponentHandler(&handler);
    probe->dirtyMarksOnTimer = 1;
    runLoop.fireTimers();
    EXPECT_EQ(probe->dirtyMarksOnTimer, 0);
    EXPECT_TRUE(handler.calls.empty());
}

TEST_F(Vst3AdapterModule, AValueSetWhileProcessingReachesThePluginBeforeTheCallReturns)
{
    // Read, saved and played from the moment setParamNormalized returns, with no process
    // call between, whether the host switched processing on or just sends audio.
    ProcessSetup setup{kRealtime, kSample32, maxBlock, 48000};
    ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
    ASSERT_EQ(component->setActive(true), kResultOk);
    for (const bool switchedOn : {false, true})
    {
        SCOPED_TRACE(switchedOn ? "processing switched on" : "audio sent, processing never switched on");
        ASSERT_EQ(processor->setProcessing(switchedOn), kResultOk);
        Block earlier(16, 1.f, nullptr);
        ASSERT_EQ(processor->process(earlier.data), kResultOk);

        const double normalized = switchedOn ? 0.25 : 0.75;
        ASSERT_EQ(controller->setParamNormalized(gainParamId, normalized), kResultOk);
        EXPECT_DOUBLE_EQ(controller->getParamNormalized(gainParamId), normalized);
        EXPECT_DOUBLE_EQ(savedGain(), 2 * normalized);

        Block block(16, 1.f, nullptr);
        ASSERT_EQ(processor->process(block.data), kResultOk);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(block.out[0][size_t(i)], float(2 * normalized)) << "sample " << i;
        EXPECT_DOUBLE_EQ(controller->getParamNormalized(gainParamId), normalized);
    }
}

TEST_F(Vst3AdapterModule, AValueSetAndSavedWhileProcessCallsRunIsInTheSave)
{
    // The host's audio thread is inside process at any moment: the value waits for no
    // process call, and neither thread waits for the other for long.
    activate();
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio(
        [&]
        {
            while (!stop)
            {
                Block block(16, 1.f, nullptr);
                processor->process(block.data);
                ++blocks;
            }
        });
    while (blocks < 10)
        std::this_thread::yield();
    for (const double normalized : {0.125, 0.375, 0.625, 0.875})
    {
        ASSERT_EQ(controller->setParamNormalized(gainParamId, normalized), kResultOk);
        EXPECT_DOUBLE_EQ(savedGain(), 2 * normalized);
    }
    stop = true;
    audio.join();
}

TEST_F(Vst3AdapterModule, AProcessCallFindingTheUiThreadFlushingMissesAndKeepsItsEventsForTheNext)
{
    // Active with processing not switched on: a value set on the UI thread is flushed
    // there, and a process call the host makes meanwhile must not reach the plug-in.
    ProcessSetup setup{kRealtime, kSample32, maxBlock, 48000};
    ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
    ASSERT_EQ(component->setActive(true), kResultOk);
    const int processBefore = probe->processCalls;
    probe->holdFlush = true;

    Block missed(16, 1.f, nullptr);
    ParamChanges changes;
    changes.add(modeParamId, 0, 1.0);
    missed.data.inputParameterChanges = &changes;
    tresult missedResult = kInternalError;
    std::thread audio(
        [&]
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!probe->inFlush && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            missedResult = processor->process(missed.data);
            probe->holdFlush = false;
        });
    ASSERT_EQ(controller->setParamNormalized(gainParamId, 0.25), kResultOk);
    audio.join();

    EXPECT_EQ(missedResult, kResultOk);
    EXPECT_EQ(probe->processCalls, processBefore);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(missed.out[0][size_t(i)], 0.f) << "a missed call's output is silence, sample " << i;
    EXPECT_DOUBLE_EQ(plainValue(gainParamId), 0.5) << "the flush went through";
    EXPECT_DOUBLE_EQ(plainValue(modeParamId), 1) << "the missed change has not reached the plug-in yet";

    Block next(16, 1.f, nullptr);
    ASSERT_EQ(processor->process(next.data), kResultOk);
    EXPECT_EQ(probe->processCalls, processBefore + 1);
    EXPECT_DOUBLE_EQ(plainValue(modeParamId), 3) << "the next call brings it";
    EXPECT_EQ(next.out[0][0], 0.5f);
}

TEST_F(Vst3AdapterModule, AStreamReadFailingWithBytesHandsTheBytesOverAndEndsThere)
{
    // Some hosts report a read that reaches the end of their data as failed, with the
    // bytes it did move.
    struct FailingAtTheEnd : MemoryStream
    {
        int reads{0};
        tresult PLUGIN_API read(void *buffer, int32 numBytes, int32 *numBytesRead) override
        {
            ++reads;
            MemoryStream::read(buffer, numBytes, numBytesRead);
            return position == int64(bytes.size()) ? kResultFalse : kResultOk;
        }
    } state;
    ParamChanges changes;
    changes.add(gainParamId, 0, 0.125);
    activate();
    Block block(0, 0.f, &changes);
    ASSERT_EQ(processor->process(block.data), kResultOk);
    ASSERT_EQ(component->getState(&state), kResultOk);
    component->setActive(false);
    ASSERT_EQ(controller->setParamNormalized(gainParamId, 1.0), kResultOk);

    state.position = 0;
    ASSERT_EQ(component->setState(&state), kResultOk);
    EXPECT_DOUBLE_EQ(plainValue(gainParamId), 0.25);
    EXPECT_EQ(state.reads, 1) << "after the failed read the plug-in sees the end, without asking the host again";
}

TEST_F(Vst3AdapterModule, AllocationFailureInSetupProcessingAnswersAnErrorAndKeepsTheSetUpBefore)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocators end the process where new would throw";
#endif
    // Under a small address-space limit (in a child process, which the limit cannot
    // outlive), sizes that cannot be had fail; every check's outcome is a bit of the
    // child's exit code.
    ProcessSetup setup{kRealtime, kSample32, maxBlock, 48000};
    ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        long pages = 0;
        if (FILE *statm = std::fopen("/proc/self/statm", "r"))
        {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(1) << 30);
        const rlimit as{limit, limit};
        int failures = pages > 0 && setrlimit(RLIMIT_AS, &as) == 0 ? 0 : 1;
        // 100 million frames: the first buffer fits under the limit, the next do not.
        for (int32 frames : {INT32_MAX, 100'000'000})
        {
            ProcessSetup huge{kRealtime, kSample32, frames, 96000};
            if (processor->setupProcessing(huge) != kOutOfMemory)
                failures |= 2;
        }
        if (component->setActive(true) != kResultOk)
            failures |= 4;
        Block block(maxBlock, 1.f, nullptr);
        if (processor->process(block.data) != kResultOk || block.out[0][maxBlock - 1] != 1.f)
            failures |= 8;
        block.data.numSamples = maxBlock + 1;
        if (processor->process(block.data) != kInvalidArgument)
            failures |= 16;
        component->setActive(false);
        std::fflush(nullptr);
        _exit(failures);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks: 1 limit, 2 error code, 4 activate, 8 process, 16 old size";
}

TEST_F(Vst3AdapterModule, EchoesOfValuesThePluginReportedDoNotPullItBack)
{
    // The plug-in reports gain 0.25 (normalised 0.125); its editor has moved on to 2
    // by the time the host hands the reported value back, as the float it keeps.
    activate();
    probe->emitEdit = true;
    Block block(16, 0.f, nullptr);
    ASSERT_EQ(processor->process(block.data), kResultOk);
    ASSERT_FALSE(handler.calls.empty());
    probe->quietGain = 2;
    ASSERT_EQ(processor->process(block.data), kResultOk);
    ASSERT_DOUBLE_EQ(plainValue(gainParamId), 2);

    ASSERT_EQ(controller->setParamNormalized(gainParamId, double(float(0.125))), kResultOk);
    EXPECT_DOUBLE_EQ(plainValue(gainParamId), 2);
    ASSERT_EQ(processor->process(block.data), kResultOk);
    EXPECT_DOUBLE_EQ(plainValue(gainParamId), 2);
    // Any other value is the host's own.
    ASSERT_EQ(controller->setParamNormalized(gainParamId, 0.25), kResultOk);
    EXPECT_DOUBLE_EQ(plainValue(gainParamId), 0.5);
}

TEST_F(Vst3AdapterModule, AReportedValueTheHostSetsAgainAfterAnotherOfItsOwnIsApplied)
{
    // The plug-in reports gain 0.25 (normalised 0.125); the host sets 0.5, then 0.125
    // again (its undo, or automation coming back): the second is the host's own value.
    for (const HostState state : allHostStates)
    {
        SCOPED_TRACE(describe(state));
        TearDown();
        SetUp();
        handler.calls.clear();
        ASSERT_NO_FATAL_FAILURE(bringInto(state, *component, *processor, maxBlock));
        auto processBlock = [&]
        {
            if (state != HostState::processing)
                return;
            Block block(16, 1.f, nullptr);
            ASSERT_EQ(processor->process(block.data), kResultOk);
        };

        // The report comes from whatever runs the plug-in next: a flush for a value set, or a process call.
        probe->emitEdit = true;
        if (state == HostState::processing)
            processBlock();
        else
            ASSERT_EQ(controller->setParamNormalized(modeParamId, 0), kResultOk);
        ASSERT_NE(std::find(handler.calls.begin(), handler.calls.end(), "perform 10 0.125"), handler.calls.end());
        // Its echo, as the float the host keeps, changes nothing.
        ASSERT_EQ(controller->setParamNormalized(gainParamId, double(float(0.125))), kResultOk);
        EXPECT_DOUBLE_EQ(plainValue(gainParamId), 0.25);

        ASSERT_EQ(controller->setParamNormalized(gainParamId, 0.5), kResultOk);
        processBlock();
        EXPECT_DOUBLE_EQ(plainValue(gainParamId), 1);
        ASSERT_EQ(controller->setParamNormalized(gainParamId, double(float(0.125))), kResultOk);
        processBlock();
        EXPECT_NEAR(plainValue(gainParamId), 0.25, 1e-6);
        EXPECT_NEAR(savedGain(), 0.25, 1e-6);
        if (state == HostState::processing)
        {
            Block block(16, 1.f, nullptr);
            ASSERT_EQ(processor->process(block.data), kResultOk);
            EXPECT_NEAR(block.out[0][15], 0.25f, 1e-6f);
        }
    }
}

TEST_F(Vst3AdapterModule, AStateLoadSupersedesEveryValueTheHostSetBeforeIt)
{
    // The host sets gain 0.3, then loads a state with gain 0.8, while processing and
    // with no process call between: the state's value is what reads, plays and saves.
    MemoryStream saved;
    ASSERT_EQ(controller->setParamNormalized(gainParamId, 0.4), kResultOk);
    ASSERT_EQ(component->getState(&saved), kResultOk);
    ASSERT_EQ(controller->setParamNormalized(gainParamId, 0.5), kResultOk);

    struct Continuation
    {
        const char *what;
        std::function<void()> then;
    } continuations[] = {
        {"read at once", [] {}},
        {"after 20 process calls",
         [this]
         {
             for (int n = 0; n < 20; ++n)
             {
                 Block block(16, 1.f, nullptr);
                 ASSERT_EQ(processor->process(block.data), kResultOk);
                 EXPECT_NEAR(block.out[0][15], 0.8f, 1e-6f) << "block " << n;
             }
         }},
        {"after a deactivate", [this] { ASSERT_EQ(component->setActive(false), kResultOk); }},
    };
    for (const auto &c : continuations)
    {
        SCOPED_TRACE(c.what);
        component->setActive(false);
        activate();
        ASSERT_EQ(controller->setParamNormalized(gainParamId, 0.15), kResultOk);
        saved.position = 0;
        ASSERT_EQ(component->setState(&saved), kResultOk);
        EXPECT_DOUBLE_EQ(controller->getParamNormalized(gainParamId), 0.4);
        c.then();
        EXPECT_DOUBLE_EQ(controller->getParamNormalized(gainParamId), 0.4);
        EXPECT_DOUBLE_EQ(savedGain(), 0.8);
    }
}

TEST_F(Vst3AdapterModule, NoBlockIsSilentWhereTheHostStartsProcessingAsItSetsAValue)
{
    // The host switches processing on from its audio thread and sends the first block
    // while its UI thread sets a value: the UI thread's flush and the process call meet
    // at the gate, and the process call must still reach the plug-in.
    ProcessSetup setup{kRealtime, kSample32, maxBlock, 48000};
    ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
    constexpr int rounds = 20000;
    std::atomic<int> round{0}, audioDone{0};
    std::atomic<bool> failed{false};
    int silent = 0;
    std::thread audio(
        [&]
        {
            for (int r = 1; r <= rounds; ++r)
            {
                while (round.load() < r)
                {
                    if (failed)
                        return;
                    std::this_thread::yield();
                }
                processor->setProcessing(true);
                Block block(16, 1.f, nullptr);
                if (processor->process(block.data) != kResultOk)
                    failed = true;
                if (block.out[0][0] == 0.f)
                    ++silent;
                audioDone = r;
            }
        });
    for (int r = 1; r <= rounds && !failed; ++r)
    {
        if (component->setActive(true) != kResultOk)
            failed = true;
        round = r;
        controller->setParamNormalized(gainParamId, r % 2 ? 0.25 : 0.75);
        while (audioDone.load() < r && !failed)
            std::this_thread::yield();
        processor->setProcessing(false);
        component->setActive(false);
    }
    failed = failed || audioDone < rounds;
    round = rounds;
    audio.join();
    ASSERT_FALSE(failed);
    // Before, about every second first block here met the UI thread's flush and came out
    // silent. Now a block misses only where the UI thread is descheduled inside its flush
    // for longer than the audio thread may wait: a few in 20000 with sixteen copies of this
    // test on eight cores, none on a machine at rest.
    EXPECT_LE(silent, rounds / 100) << silent << " silent first blocks of " << rounds;
}

namespace
{
/** Parameter changes whose host runs code of its own each time the plug-in asks for their count, inside process. */
struct ChangesWithHostCode : ParamChanges
{
    std::function<void()> duringProcess;
    int32 PLUGIN_API getParameterCount() override
    {
        if (duringProcess)
            duringProcess();
        return ParamChanges::getParameterCount();
    }
};

/** Waits (at most 20 s, a bound no passing run comes near) until `flag` is up. */
void awaitFlag(const std::atomic<bool> &flag)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!flag && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
}

/** What the adapter logs where a flush gave up on a process call that kept the plug-in. */
constexpr char gaveUpWaiting[] = "kept the plug-in";
} // namespace

TEST_F(Vst3AdapterModule, NoBlockIsSilentWhileTheHostProcessesAndItsUiThreadSetsValues)
{
    // Process calls back to back while the UI thread sets values as fast as it can: while
    // the host processes, no call may meet the UI thread holding the plug-in, whether or
    // not the host said it processes. Before, about one block in 45000 sets came out silent.
    ProcessSetup setup{kRealtime, kSample32, maxBlock, 48000};
    ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
    ASSERT_EQ(component->setActive(true), kResultOk);
    constexpr int blocks = 200000;
    for (const bool switchedOn : {true, false})
    {
        SCOPED_TRACE(switchedOn ? "processing switched on" : "audio sent, processing never switched on");
        ASSERT_EQ(processor->setProcessing(switchedOn), kResultOk);
        Block first(16, 1.f, nullptr);
        ASSERT_EQ(processor->process(first.data), kResultOk);

        std::atomic<bool> done{false};
        int silent = 0;
        std::thread audio(
            [&]
            {
                for (int n = 0; n < blocks; ++n)
                {
                    Block block(16, 1.f, nullptr);
                    processor->process(block.data);
                    silent += block.out[0][15] == 0.f;
                }
                done = true;
            });
        int sets = 0;
        for (; !done; ++sets)
            controller->setParamNormalized(gainParamId, sets % 2 ? 0.25 : 0.75);
        audio.join();
        EXPECT_EQ(silent, 0) << silent << " silent blocks of " << blocks << " with " << sets << " sets";
    }
}

TEST_F(Vst3AdapterModule, WhereTheHostLeavesAParameterInABlockDecidesWhetherTheEchoWindowEnds)
{
    // The plug-in reports gain 0.25 (normalised 0.125). Then a block of the host's:
    // - its automation sends 0.5 through process; then the host sets 0.125 on its UI
    //   thread (an undo, or its control back to that value): the host's own change, not
    //   an echo, so it applies;
    // - its automation sends 0.5, and later in the same block the relay of the reported
    //   0.125: the block leaves the parameter at the reported value, so the host's late
    //   echo of it must not pull back the plug-in, which has moved on to gain 0.75.
    struct Row
    {
        const char *what;
        std::vector<std::pair<int32, double>> points;
        /** The gain the plug-in moves on to quietly after the block; negative: none. */
        double movedOn;
        double gainAfterTheSet;
    } rows[] = {
        {"another value ends the block", {{0, 0.5}}, -1, 0.25},
        {"the relay of the reported value ends the block", {{0, 0.5}, {32, 0.125}}, 0.75, 0.75},
    };
    for (const auto &row : rows)
        for (const HostState state : {HostState::activeNotProcessing, HostState::processing})
        {
            SCOPED_TRACE(std::string(row.what) + ", " + describe(state));
            TearDown();
            SetUp();
            handler.calls.clear();
            ASSERT_NO_FATAL_FAILURE(bringInto(state, *component, *processor, maxBlock));
            // Not processing, the host's process calls bring parameter changes only.
            const int32 frames = state == HostState::processing ? maxBlock : 0;

            probe->emitEdit = true;
            Block report(frames, 1.f, nullptr);
            ASSERT_EQ(processor->process(report.data), kResultOk);
            ASSERT_NE(std::find(handler.calls.begin(), handler.calls.end(), "perform 10 0.125"),
                      handler.calls.end());
            ParamChanges changes;
            for (const auto &[offset, value] : row.points)
                changes.add(gainParamId, offset, value);
            Block automated(frames, 1.f, &changes);
            ASSERT_EQ(processor->process(automated.data), kResultOk);
            probe->quietGain = row.movedOn;
            Block next(frames, 1.f, nullptr);
            ASSERT_EQ(processor->process(next.data), kResultOk);

            ASSERT_EQ(controller->setParamNormalized(gainParamId, double(float(0.125))), kResultOk);
            EXPECT_NEAR(plainValue(gainParamId), row.gainAfterTheSet, 1e-6);
            EXPECT_NEAR(savedGain(), row.gainAfterTheSet, 1e-6);
            Block played(16, 1.f, nullptr);
            ASSERT_EQ(processor->process(played.data), kResultOk);
            EXPECT_NEAR(played.out[0][15], float(row.gainAfterTheSet), 1e-6f);
        }
}

TEST_F(Vst3AdapterModule, AProcessCallStalledInTheHostHoldsUpNoCallOfTheUiThreadAndAStateLoadStillWins)
{
    // A host callback inside a process call stalls (a slow event list, a lock, an
    // overrun) past what the call may take, while the UI thread loads a state: nothing
    // waits on the stalled call for long, and the state supersedes the value set before
    // it, also one the stalled call had already taken; a value set after it is read at
    // once and played and saved once the host goes on.
    for (const bool takenByTheCall : {false, true})
    {
        SCOPED_TRACE(takenByTheCall ? "value taken by the stalled call" : "value set while the call stalls");
        TearDown();
        SetUp();
        activate();
        MemoryStream saved; // gain 0.8 (normalised 0.4), quality 0
        ASSERT_EQ(controller->setParamNormalized(gainParamId, 0.4), kResultOk);
        ASSERT_EQ(component->getState(&saved), kResultOk);
        if (takenByTheCall)
        {
            ASSERT_EQ(controller->setParamNormalized(gainParamId, 0.15), kResultOk);
        }

        std::atomic<bool> stalled{false}, goOn{false};
        ChangesWithHostCode stalling;
        stalling.duringProcess = [&]
        {
            stalled = true;
            awaitFlag(goOn);
        };
        std::thread audio(
            [&]
            {
                Block block(16, 1.f, &stalling);
                processor->process(block.data);
            });
        awaitFlag(stalled);

        if (!takenByTheCall)
        {
            ASSERT_EQ(controller->setParamNormalized(gainParamId, 0.15), kResultOk);
        }
        saved.position = 0;
        testing::internal::CaptureStdout();
        const tresult loaded = component->setState(&saved);
        const std::string log = testing::internal::GetCapturedStdout();
        ASSERT_EQ(loaded, kResultOk);
        EXPECT_DOUBLE_EQ(controller->getParamNormalized(gainParamId), 0.4) << "the state's value, read at once";
        ASSERT_EQ(controller->setParamNormalized(qualityParamId, 1), kResultOk);
        EXPECT_DOUBLE_EQ(controller->getParamNormalized(qualityParamId), 1);
        goOn = true;
        audio.join();

        for (int n = 0; n < 20; ++n)
        {
            Block block(16, 1.f, nullptr);
            ASSERT_EQ(processor->process(block.data), kResultOk);
            EXPECT_NEAR(block.out[0][15], 0.8f, 1e-6f) << "block " << n;
        }
        EXPECT_DOUBLE_EQ(controller->getParamNormalized(gainParamId), 0.4);
        EXPECT_DOUBLE_EQ(controller->getParamNormalized(qualityParamId), 1);
        EXPECT_DOUBLE_EQ(savedGain(), 0.8);
        EXPECT_DOUBLE_EQ(savedQuality(), 1);

        if (takenByTheCall)
        {
            // The load gave up waiting for the call, on a line that names the adapter's
            // source as the plug-in's own lines name theirs: relative to the project.
            const auto at = log.find(gaveUpWaiting);
            ASSERT_NE(at, std::string::npos) << log;
            const auto lineStart = log.rfind('\n', at);
            const size_t start = lineStart == std::string::npos ? 0 : lineStart + 1;
            EXPECT_EQ(log.compare(start, 27, "libs/clap-vst3-adapter/src/"), 0) << log;
        }
    }
}

TEST_F(Vst3AdapterModule, AHostProcessingOnItsUiThreadMaySetValuesFromInsideProcess)
{
    // An offline render on the UI thread, or a process call with parameter changes only,
    // whose host code calls back into the controller from inside it: nothing waits for the
    // gate that very call holds, and the values are read at once, then played and saved.
    struct Case
    {
        HostState state;
        int32 frames;
    } cases[] = {{HostState::processing, 16}, {HostState::activeNotProcessing, 0}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(describe(c.state));
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(bringInto(c.state, *component, *processor, maxBlock));
        ChangesWithHostCode calling;
        bool setInside = false;
        calling.duringProcess = [&]
        {
            if (std::exchange(setInside, true))
                return;
            controller->setParamNormalized(gainParamId, 0.25);
            controller->setParamNormalized(qualityParamId, 1);
            EXPECT_DOUBLE_EQ(controller->getParamNormalized(gainParamId), 0.25);
        };
        Block block(c.frames, 1.f, &calling);
        testing::internal::CaptureStdout();
        const tresult result = processor->process(block.data);
        const std::string log = testing::internal::GetCapturedStdout();
        ASSERT_EQ(result, kResultOk);
        ASSERT_TRUE(setInside);
        EXPECT_EQ(log.find(gaveUpWaiting), std::string::npos) << "a set waited for the gate it held:\n" << log;

        EXPECT_DOUBLE_EQ(controller->getParamNormalized(gainParamId), 0.25);
        EXPECT_DOUBLE_EQ(controller->getParamNormalized(qualityParamId), 1);
        Block played(16, 1.f, nullptr);
        ASSERT_EQ(processor->process(played.data), kResultOk);
        EXPECT_EQ(played.out[0][15], 0.5f);
        EXPECT_DOUBLE_EQ(savedGain(), 0.5);
        EXPECT_DOUBLE_EQ(savedQuality(), 1);
    }
}

TEST_F(Vst3AdapterModule, AHostLockHeldAcrossSetsHoldsNoProcessCallForLong)
{
    // The host holds a lock of its own across setParamNormalized, and its parameter
    // changes take that lock inside process: a set waits for a process call no longer
    // than such a call may take, or the audio thread waits with it.
    activate();
    std::mutex hostLock;
    std::atomic<bool> waitingForTheLock{false};
    ChangesWithHostCode locking;
    locking.duringProcess = [&]
    {
        waitingForTheLock = true;
        std::lock_guard<std::mutex> lock(hostLock);
        waitingForTheLock = false;
    };
    std::atomic<bool> stop{false};
    std::chrono::steady_clock::duration longest{};
    std::thread audio(
        [&]
        {
            while (!stop)
            {
                const auto start = std::chrono::steady_clock::now();
                Block block(16, 1.f, &locking);
                processor->process(block.data);
                longest = std::max(longest, std::chrono::steady_clock::now() - start);
            }
        });
    // Each set while a process call waits for the host's lock inside it. A value that
    // cannot be automated is the kind a set still hands over at once, where it can.
    for (int n = 1; n <= 20; ++n)
    {
        std::lock_guard<std::mutex> lock(hostLock);
        awaitFlag(waitingForTheLock);
        ASSERT_EQ(controller->setParamNormalized(qualityParamId, n % 2), kResultOk);
        EXPECT_DOUBLE_EQ(controller->getParamNormalized(qualityParamId), n % 2);
    }
    stop = true;
    audio.join();
    // Waiting out each process call's time, 20 sets hold a call for milliseconds; waiting
    // a second for each, as before, 20 s.
    EXPECT_LT(longest, std::chrono::seconds(10));
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(qualityParamId), 0);
    EXPECT_DOUBLE_EQ(savedQuality(), 0);
}

TEST_F(Vst3AdapterModule, ASaveFromAnotherThreadNeverFlushesAlongsideTheUiThread)
{
    // VST3 asks hosts to save on the UI thread, but some save from a thread of their own:
    // with the plug-in inactive, that save's flush and the UI thread's take turns
    // (ThreadSanitizer reports them where they do not), and the save holds what was set.
    std::atomic<bool> stop{false};
    std::thread saver(
        [&]
        {
            while (!stop)
            {
                MemoryStream state;
                component->getState(&state);
            }
        });
    for (int n = 0; n < 2000; ++n)
        ASSERT_EQ(controller->setParamNormalized(gainParamId, n % 2 ? 0.25 : 0.75), kResultOk);
    stop = true;
    saver.join();
    double gain = NAN;
    std::thread([&] { gain = savedGain(); }).join();
    EXPECT_DOUBLE_EQ(gain, 0.5);
}
