/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */

// plenna-multi under the loads hosts make: a host that holds its own lock across a
// preset load and takes it again in restartComponent (Ardour 7.3 does), a host that
// saves on a background thread while its UI thread loads, and one that deactivates the
// plug-in from its audio thread while such a save runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../plugin/every_value_patch.h"
#include "plenna-test-support.h"
#include "vst3-test-host.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace plenna_tests;

namespace
{
constexpr ParamID mixId{2};
constexpr ParamID oversampleId{1009};

/** A patch with every value moved (`seed` tells which way), Oversample as `oversample` says. */
std::unique_ptr<quorvel::plenna::Patch> presetPatch(uint32_t seed, bool oversample)
{
    auto p = std::make_unique<quorvel::plenna::Patch>();
    EXPECT_EQ(p->fromState(plenna::plugintest::everyValuePatchText("Preset", seed).c_str()),
              ovk::plugininfra::patch_support::StateReadResult::Accepted);
    p->routingNode.oversample.value = oversample ? 1.f : 0.f;
    return p;
}

/** The state bytes a host keeps for `patch`: its text and the NUL after it. */
std::vector<char> stateBytes(const quorvel::plenna::Patch &patch)
{
    const auto text = patch.toState();
    std::vector<char> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

/**
 * What Ardour 7.3 does with a VST3 plug-in around a preset load: one non-recursive
 * lock held across setState, setComponentState and reading every value back; its
 * restartComponent takes the same lock (so a restart told inside the load would freeze
 * it for good: here such a call is counted instead), its process calls only try it, and
 * it activates the plug-in again on kReloadComponent. Its handler may offer a run loop,
 * as Ardour's does once an editor has been made.
 */
class LockingHost : public RecordingHandler
{
  public:
    explicit LockingHost(StandInRunLoop *offeredLoop) : offeredLoop(offeredLoop) {}

    IComponent *component{nullptr};
    IAudioProcessor *processor{nullptr};
    IEditController *controller{nullptr};
    int toldInsideLoad{0};
    std::vector<int32> toldOutside;

    /** The preset load: the values read back inside it, by parameter id. */
    std::vector<std::pair<ParamID, ParamValue>> loadPreset(const std::vector<char> &bytes)
    {
        std::lock_guard lock{processLock};
        loading = true;
        MemoryStream state;
        state.bytes = bytes;
        EXPECT_EQ(component->setState(&state), kResultOk);
        state.position = 0;
        controller->setComponentState(&state);
        std::vector<std::pair<ParamID, ParamValue>> read;
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            ParameterInfo info{};
            EXPECT_EQ(controller->getParameterInfo(i, info), kResultOk);
            read.emplace_back(info.id, controller->getParamNormalized(info.id));
        }
        loading = false;
        return read;
    }

    /** One block of silence on the audio thread, as Ardour's process: skipped while the lock is held. */
    void processBlock()
    {
        std::thread audio(
            [this]
            {
                std::unique_lock lock{processLock, std::try_to_lock};
                if (!lock)
                    return;
                StereoBlock block;
                EXPECT_EQ(processor->process(block.data), kResultOk);
            });
        audio.join();
    }

    tresult PLUGIN_API restartComponent(int32 flags) override
    {
        RecordingHandler::restartComponent(flags);
        if (loading)
        {
            ++toldInsideLoad;
            return kResultOk;
        }
        toldOutside.push_back(flags);
        std::lock_guard lock{processLock};
        if (flags & kReloadComponent)
        {
            component->setActive(false);
            component->setActive(true);
        }
        return kResultOk;
    }

    tresult PLUGIN_API queryInterface(const TUID iid, void **obj) override
    {
        if (offeredLoop && FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid))
        {
            *obj = offeredLoop;
            return kResultOk;
        }
        return RecordingHandler::queryInterface(iid, obj);
    }

  private:
    StandInRunLoop *offeredLoop;
    std::mutex processLock;
    bool loading{false};
};

/** Plenna from the module in a LockingHost, set up for 48 kHz and 256-frame blocks. */
struct PlennaInLockingHost
{
    StandInRunLoop loop;
    LockingHost host;
    IComponent *component{nullptr};

    explicit PlennaInLockingHost(Vst3Module &module, bool offerRunLoop) : host(offerRunLoop ? &loop : nullptr)
    {
        PClassInfo info{};
        EXPECT_EQ(module.factory()->getClassInfo(0, &info), kResultOk);
        EXPECT_EQ(module.factory()->createInstance(info.cid, IComponent::iid, reinterpret_cast<void **>(&component)),
                  kResultOk);
        if (!component)
            return;
        // Ardour's host context offers no run loop.
        EXPECT_EQ(component->initialize(nullptr), kResultOk);
        host.component = component;
        host.processor = query<IAudioProcessor>(component);
        host.controller = query<IEditController>(component);
        host.controller->setComponentHandler(&host);
        ProcessSetup setup{kRealtime, kSample32, 256, 48000};
        EXPECT_EQ(host.processor->setupProcessing(setup), kResultOk);
    }
    ~PlennaInLockingHost()
    {
        if (!component)
            return;
        host.processor->setProcessing(false);
        component->setActive(false);
        host.controller->setComponentHandler(nullptr);
        component->terminate();
        host.processor->release();
        host.controller->release();
        component->release();
    }

    void activate()
    {
        ASSERT_EQ(component->setActive(true), kResultOk);
        ASSERT_EQ(host.processor->setProcessing(true), kResultOk);
    }
    /** Deactivated with the processor's switch: Ardour does that on its audio thread. */
    void deactivate()
    {
        std::thread audio(
            [this]
            {
                host.processor->setProcessing(false);
                EXPECT_EQ(component->setActive(false), kResultOk);
            });
        audio.join();
    }
};

/**
 * A stream a save writes into that holds the save inside its first write until the
 * test lets it go: a save on a background thread kept in progress, with its turn among
 * the state calls, for as long as the test needs. Waits are bounded by minutes.
 */
class HeldStream : public MemoryStream
{
  public:
    tresult PLUGIN_API write(void *buffer, int32 numBytes, int32 *numBytesWritten) override
    {
        {
            std::unique_lock lock{mutex};
            writing = true;
            changed.notify_all();
            changed.wait_for(lock, std::chrono::minutes(2), [this] { return released; });
        }
        return MemoryStream::write(buffer, numBytes, numBytesWritten);
    }

    /** Whether a save has come into its write. */
    bool awaitSaving()
    {
        std::unique_lock lock{mutex};
        return changed.wait_for(lock, std::chrono::minutes(2), [this] { return writing; });
    }
    void letGo()
    {
        std::lock_guard lock{mutex};
        released = true;
        changed.notify_all();
    }

  private:
    std::mutex mutex;
    std::condition_variable changed;
    bool writing{false}, released{false};
};

/** The value the plug-in itself holds: a read off the UI thread is answered by no value still on its way to it. */
ParamValue pluginsOwnValue(IEditController &controller, ParamID id)
{
    ParamValue value{-1};
    std::thread([&] { value = controller.getParamNormalized(id); }).join();
    return value;
}

/** Whether `read` holds `patch`'s every value, as the host normalises them. */
void expectValuesOf(const quorvel::plenna::Patch &patch, const std::vector<std::pair<ParamID, ParamValue>> &read,
                    IEditController &controller)
{
    ASSERT_EQ(read.size(), patch.params.size());
    for (const auto &[id, value] : read)
        EXPECT_DOUBLE_EQ(value, controller.plainParamToNormalized(id, patch.paramMap.at(id)->value.load()))
            << patch.paramMap.at(id)->meta.name;
}
} // namespace

TEST(Vst3PlennaLoads, NoRestartIsToldInsideAHostsPresetLoadAndTheLatencyStaysTheSame)
{
    struct Row
    {
        const char *what;
        bool active;
        bool oversampleBefore;
        /** The presets loaded one after the other, with no process call between. */
        std::vector<bool> oversampleLoaded;
    } rows[] = {
        {"inactive, values only", false, false, {false}},
        {"inactive, Oversample off to on, then activated", false, false, {true}},
        {"active, values only", true, false, {false}},
        {"active, Oversample off to on", true, false, {true}},
        {"active, Oversample on to off", true, true, {false}},
        {"two loads at once, no process call between", true, false, {true, false}},
    };
    Vst3Module module(PLENNA_VST3_FILE);
    for (const bool offerRunLoop : {false, true})
    {
        for (const auto &row : rows)
        {
            SCOPED_TRACE(std::string(row.what) + (offerRunLoop ? ", run loop offered" : ", no run loop"));
            PlennaInLockingHost plenna(module, offerRunLoop);
            ASSERT_NE(plenna.component, nullptr);
            auto &host = plenna.host;
            // The plug-in as the user had it: inserted, activated, playing, the values read.
            const auto before = presetPatch(1, row.oversampleBefore);
            host.loadPreset(stateBytes(*before));
            ASSERT_NO_FATAL_FAILURE(plenna.activate());
            for (int n = 0; n < 4; ++n)
                host.processBlock();
            if (!row.active)
                plenna.deactivate();
            host.toldOutside.clear();

            uint32_t seed = 2;
            for (const bool oversample : row.oversampleLoaded)
            {
                const auto preset = presetPatch(seed++, oversample);
                expectValuesOf(*preset, host.loadPreset(stateBytes(*preset)), *host.controller);
                EXPECT_EQ(host.processor->getLatencySamples(), 4u);
            }
            if (!row.active)
            {
                ASSERT_NO_FATAL_FAILURE(plenna.activate());
            }
            for (int n = 0; n < 4; ++n)
            {
                host.processBlock();
                plenna.loop.fireTimers();
                host.controller->getParameterCount();
            }
            EXPECT_EQ(host.toldInsideLoad, 0);
            for (const int32 flags : host.toldOutside)
                EXPECT_EQ(flags & (kReloadComponent | kLatencyChanged), 0) << "told afterwards: " << flags;
            EXPECT_EQ(host.processor->getLatencySamples(), 4u);
            EXPECT_DOUBLE_EQ(host.controller->getParamNormalized(oversampleId),
                             row.oversampleLoaded.back() ? 1.0 : 0.0);
        }
    }
}

TEST(Vst3PlennaLoads, ASaveOnAnotherThreadNeverRunsBesideALoadAndHoldsAWholePatch)
{
    // An autosave on a background thread while the UI thread loads presets, one after
    // the other: each save holds one whole preset, never a mix of two.
    const std::unique_ptr<quorvel::plenna::Patch> presets[2] = {presetPatch(3, false), presetPatch(4, true)};
    auto isWhole = [&](const std::vector<char> &bytes)
    {
        quorvel::plenna::Patch saved;
        if (saved.fromState(std::string(bytes.begin(), bytes.end()).c_str()) !=
            ovk::plugininfra::patch_support::StateReadResult::Accepted)
            return false;
        for (const auto &preset : presets)
        {
            bool same = true;
            for (const auto *p : preset->params)
            {
                const float want = p->value.load(), got = saved.paramMap.at(p->meta.id)->value.load();
                same = same && std::fabs(got - want) <= 1e-5f * std::max(1.f, std::fabs(want));
            }
            if (same)
                return true;
        }
        return false;
    };
    Vst3Module module(PLENNA_VST3_FILE);
    for (const HostState state : {HostState::inactive, HostState::processing})
    {
        SCOPED_TRACE(describe(state));
        PlennaInLockingHost plenna(module, false);
        ASSERT_NE(plenna.component, nullptr);
        auto &host = plenna.host;
        host.loadPreset(stateBytes(*presets[0]));
        if (state == HostState::processing)
        {
            ASSERT_NO_FATAL_FAILURE(plenna.activate());
        }

        std::atomic<bool> loading{true};
        std::thread audio(
            [&]
            {
                StereoBlock block;
                while (state == HostState::processing && loading)
                    host.processor->process(block.data);
            });
        std::atomic<int> torn{0}, saves{0};
        std::thread autosave(
            [&]
            {
                while (loading)
                {
                    MemoryStream saved;
                    if (plenna.component->getState(&saved) != kResultOk || !isWhole(saved.bytes))
                        ++torn;
                    ++saves;
                }
            });
        // At least 40 loads, and on until the autosave has saved a few times among them,
        // however the threads are scheduled.
        for (int n = 0; n < 40 || saves < 5; ++n)
        {
            MemoryStream state;
            state.bytes = stateBytes(*presets[n % 2]);
            ASSERT_EQ(plenna.component->setState(&state), kResultOk);
        }
        loading = false;
        autosave.join();
        audio.join();
        EXPECT_EQ(torn, 0) << "of " << saves << " saves";
        EXPECT_TRUE(isWhole(stateOf(plenna.component)));
    }
}

TEST(Vst3PlennaLoads, ADeactivationOnTheAudioThreadWaitsForNoSaveAndTheValuesItLeavesFollow)
{
    // Ardour 7.3 deactivates from its audio thread. There the deactivation returns at
    // once while a save runs on another thread and a value the UI thread set waits for
    // the plug-in; the value then reaches the plug-in with whatever the host does next,
    // unless a preset it loads comes first.
    struct Row
    {
        const char *next;
        std::function<void(PlennaInLockingHost &)> step;
        bool superseded{false};
    };
    const auto preset = presetPatch(5, false);
    const Row rows[] = {
        {"read back on the UI thread",
         [](PlennaInLockingHost &plenna)
         { EXPECT_NEAR(plenna.host.controller->getParamNormalized(mixId), 0.3, 1e-6); }},
        {"activated again on the UI thread", [](PlennaInLockingHost &plenna) { plenna.activate(); }},
        {"activated again and played on the audio thread",
         [](PlennaInLockingHost &plenna)
         {
             std::thread audio(
                 [&]
                 {
                     EXPECT_EQ(plenna.component->setActive(true), kResultOk);
                     EXPECT_EQ(plenna.host.processor->setProcessing(true), kResultOk);
                     StereoBlock block;
                     EXPECT_EQ(plenna.host.processor->process(block.data), kResultOk);
                 });
             audio.join();
         }},
        {"saved", [](PlennaInLockingHost &plenna)
         { EXPECT_NEAR(savedValue(stateOf(plenna.component), mixId), 0.3, 1e-6); }},
        {"a preset loaded over it",
         [&](PlennaInLockingHost &plenna)
         { expectValuesOf(*preset, plenna.host.loadPreset(stateBytes(*preset)), *plenna.host.controller); },
         true},
    };
    // Blocks of up to 4 s: a flush may wait for its turn as long as a block lasts, so a
    // deactivation that waits for the save shows whatever the machine's speed.
    constexpr int32 longBlock{4 * 48000};
    constexpr auto blockTime = std::chrono::seconds(4);
    Vst3Module module(PLENNA_VST3_FILE);
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.next);
        PlennaInLockingHost plenna(module, false);
        ASSERT_NE(plenna.component, nullptr);
        auto &host = plenna.host;
        ProcessSetup setup{kRealtime, kSample32, longBlock, 48000};
        ASSERT_EQ(host.processor->setupProcessing(setup), kResultOk);
        host.loadPreset(stateBytes(*presetPatch(1, false)));
        ASSERT_NO_FATAL_FAILURE(plenna.activate());
        host.processBlock();
        const double mixBefore = pluginsOwnValue(*host.controller, mixId);
        ASSERT_GT(std::fabs(mixBefore - 0.3), 1e-3);

        HeldStream autosave;
        tresult saved = kResultFalse;
        std::thread saver([&] { saved = plenna.component->getState(&autosave); });
        struct Joined
        {
            HeldStream &stream;
            std::thread &thread;
            ~Joined()
            {
                stream.letGo();
                if (thread.joinable())
                    thread.join();
            }
        } joined{autosave, saver};
        ASSERT_TRUE(autosave.awaitSaving());
        // Set while the host processes: left to the next process call, which never comes.
        ASSERT_EQ(host.controller->setParamNormalized(mixId, 0.3), kResultOk);
        const auto start = std::chrono::steady_clock::now();
        plenna.deactivate();
        const auto took = std::chrono::steady_clock::now() - start;
        autosave.letGo();
        saver.join();
        EXPECT_EQ(saved, kResultOk);
        EXPECT_LT(took, blockTime / 4) << "the deactivation waited for the save";
        EXPECT_NEAR(pluginsOwnValue(*host.controller, mixId), mixBefore, 1e-6) << "a flush ran beside the save";

        row.step(plenna);
        const double expected = row.superseded ? host.controller->plainParamToNormalized(
                                                     mixId, preset->paramMap.at(mixId)->value.load())
                                               : 0.3;
        EXPECT_NEAR(pluginsOwnValue(*host.controller, mixId), expected, 1e-6);
        // Played on, the plug-in keeps it.
        ASSERT_NO_FATAL_FAILURE(plenna.activate());
        for (int n = 0; n < 2; ++n)
            host.processBlock();
        host.controller->getParameterCount();
        EXPECT_NEAR(pluginsOwnValue(*host.controller, mixId), expected, 1e-6);
    }
}
