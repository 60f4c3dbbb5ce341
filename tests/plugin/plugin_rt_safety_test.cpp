/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <atomic>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "ovk/filtersplusplus/filter_payload.h"
#include "patch/patch.h"
#include "plugin_fixture.h"
#include "plugin_rt_hooks.h"

namespace
{
using plenna::plugintest::PluginTest;
using quorvel::plenna::Patch;
namespace fpp = ovk::filtersplusplus;

/**
 * Patch texts that walk both filters through configurations of every model, and
 * through every routing and switch, and one configuration no model has (a filter
 * that cannot be prepared is reported).
 */
std::vector<std::string> patchTexts()
{
    // The models the test walks through; None is the no-filter case.
    const fpp::FilterModel models[]{
        fpp::FilterModel::None,          fpp::FilterModel::KestroClassic, fpp::FilterModel::KestroLadder,
        fpp::FilterModel::CytomicSvf,    fpp::FilterModel::K35,           fpp::FilterModel::DiodeLadder,
        fpp::FilterModel::Obxd4Pole,     fpp::FilterModel::Obxd2Pole,     fpp::FilterModel::ObxdXpander,
        fpp::FilterModel::VintageLadder, fpp::FilterModel::CutoffWarp,    fpp::FilterModel::ResonanceWarp,
        fpp::FilterModel::TriPole,       fpp::FilterModel::Comb,          fpp::FilterModel::SampleAndHold,
    };
    std::vector<std::pair<fpp::FilterModel, fpp::ModelConfig>> settings;
    for (auto model : models)
    {
        // Takes the configurations the payload reports for each model. None instead gets a single
        // default configuration.
        auto configs = fpp::details::FilterPayload::availableModelConfigurations(model, false);
        if (model == fpp::FilterModel::None)
            configs = {fpp::ModelConfig{}};
        // The step is size/3, at least 1, so about a third of each list is kept. Ten
        // configurations give indices 0, 3, 6 and 9, and two give both.
        for (size_t c = 0; c < configs.size(); c += std::max<size_t>(1, configs.size() / 3))
            settings.emplace_back(model, configs[c]);
    }

    std::vector<std::string> texts;
    for (size_t i = 0; i < settings.size(); ++i)
    {
        Patch p;
        const auto &[model1, config1] = settings[i];
        // The other filter takes the setting 7 positions on, modulo the count, so the two filters
        // mostly differ. Which node gets which setting alternates with i.
        const auto &[model2, config2] = settings[(i * 7) % settings.size()];
        p.filterNodes[i % 2].filterModel = model1;
        p.filterNodes[i % 2].filterConfig = config1;
        p.filterNodes[(i + 1) % 2].filterModel = model2;
        p.filterNodes[(i + 1) % 2].filterConfig = config2;
        // The routing mode cycles 0 to 3, and the three switches follow bits of i, so any 8
        // consecutive patches cover every combination. For example, i = 5 gives mode 1 with
        // feedback on, noise off and oversampling on.
        p.routingNode.mode.value = static_cast<float>(i % 4);
        p.routingNode.feedbackPower.value = static_cast<float>(i % 2);
        p.routingNode.noisePower.value = static_cast<float>((i / 2) % 2);
        p.routingNode.oversample.value = static_cast<float>((i / 4) % 2);
        texts.push_back(p.toState());
    }
    // This patch is appended last, after the generated ones.
    Patch invalid;
    invalid.filterNodes[0].filterModel = fpp::FilterModel::Comb;
    invalid.filterNodes[0].filterConfig.pt = fpp::Passband::Bell;
    texts.push_back(invalid.toState());
    return texts;
}

using RealTimeSafety = PluginTest;

TEST_F(RealTimeSafety, AudioThreadNeitherAllocatesNorLocksNorSleeps)
{
    constexpr uint32_t frames{128};
    const auto texts = patchTexts();
    // The counters are cleared here, and only Watch scopes on the audio thread add to them.
    plenna::rthooks::resetCounts();
    ASSERT_TRUE(plugin->activate(48000, 1, frames));
    ASSERT_TRUE(plugin->startProcessing());

    // Host automation for every parameter, oversampling included: one event list
    // per block, built before the audio thread starts.
    std::vector<clap_param_info> infoStore;
    for (uint32_t i = 0; i < plugin->paramCount(); ++i)
        infoStore.push_back(*plugin->paramInfo(i));
    // There are 3000 prepared event lists, reused in turn if the loads outlast them.
    constexpr size_t blocks{3000};
    std::vector<std::unique_ptr<plenna::testhost::InputEvents>> automation;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (size_t b = 0; b < blocks; ++b)
    {
        auto events = std::make_unique<plenna::testhost::InputEvents>();
        for (int e = 0; e < 8; ++e)
        {
            // Eight parameters per block walk the list in order: block b takes entries 8b to 8b+7,
            // wrapping around.
            const auto &info = infoStore[(b * 8 + e) % infoStore.size()];
            // A random value across the full range, rounded for stepped parameters.
            auto v = info.min_value + unit(rng) * (info.max_value - info.min_value);
            if (info.flags & CLAP_PARAM_IS_STEPPED)
                v = std::round(v);
            // The time falls in [0, 128). Odd blocks pass the parameter's cookie and even blocks
            // pass null, so both ways of naming a parameter are exercised.
            events->addParamValue(static_cast<uint32_t>(unit(rng) * frames), info.id, v,
                                  b % 2 ? info.cookie : nullptr);
        }
        // Events the plug-in does not take, in every block, as some hosts send them.
        events->addNoteOn(b % frames, 60, 1.0);
        clap_event_midi_t midi{};
        // A MIDI event at time 0 with an all-zero payload.
        midi.header = {sizeof(midi), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0};
        events->add(midi.header);
        automation.push_back(std::move(events));
    }
    std::vector<plenna::testhost::OutputEvents> outs(blocks);

    // Neither thread's speed decides what the test sees: the audio thread goes round
    // its prepared blocks until the main thread has made all its loads, and each load
    // waits for the audio thread to have processed a block since the one before.
    const size_t loadsToMake{2 * texts.size()};
    std::atomic<bool> loadsDone{false};
    std::atomic<uint64_t> blocksDone{0};
    bool finite{true};
    std::thread audio([&] {
        plenna::testhost::TestHost::AudioThreadScope audioThread;
        std::vector<float> inL(frames), inR(frames), outL(frames), outR(frames);
        std::minstd_rand noise(3);
        // Runs at least all 3000 blocks, then keeps reusing them in turn until the main thread
        // reports its loads done.
        for (uint64_t n = 0; n < blocks || !loadsDone.load(); ++n)
        {
            const auto b = static_cast<size_t>(n % blocks);
            for (uint32_t i = 0; i < frames; ++i)
            {
                inL[i] = static_cast<float>(noise()) / static_cast<float>(noise.max()) - 0.5f;
                inR[i] = -inL[i];
            }
            float *ins[2]{inL.data(), inR.data()}, *outsData[2]{outL.data(), outR.data()};
            // One stereo 32-bit buffer each way, with no latency and no constant mask.
            clap_audio_buffer_t inBuf{ins, nullptr, 2, 0, 0}, outBuf{outsData, nullptr, 2, 0, 0};
            clap_process_t proc{};
            // -1 tells the plug-in that no steady time is available.
            proc.steady_time = -1;
            proc.frames_count = frames;
            proc.audio_inputs = &inBuf;
            proc.audio_outputs = &outBuf;
            proc.audio_inputs_count = 1;
            proc.audio_outputs_count = 1;
            proc.in_events = automation[b]->clap();
            outs[b].clear();
            proc.out_events = outs[b].clap();
            {
                // Only the process call and the occasional reset are watched. Filling the inputs,
                // the finiteness check and the counter store all happen outside.
                plenna::rthooks::Watch watch;
                plugin->plugin()->process(plugin->plugin(), &proc);
                // Now and then the host's reset, which silences the filters on this thread.
                if (n % 97 == 0)
                    plugin->plugin()->reset(plugin->plugin());
            }
            for (uint32_t i = 0; i < frames; ++i)
                finite = finite && std::isfinite(outL[i]) && std::isfinite(outR[i]);
            blocksDone.store(n + 1);
        }
    });

    // Meanwhile the main thread loads patches (new models, routings and
    // oversampling), as a host restoring states or a user browsing presets does.
    for (size_t loads = 0; loads < loadsToMake; ++loads)
    {
        // Waits until blocksDone moves past the value seen, so at least one block has run since
        // the previous load.
        const auto seen = blocksDone.load();
        while (blocksDone.load() == seen)
            std::this_thread::yield();
        EXPECT_TRUE(plugin->loadState(stateOf(texts[loads % texts.size()])));
        // Runs whatever the load queued for the main thread, such as a parameter rescan.
        plugin->runMainThreadCallback();
    }
    // Lets the audio loop end once it has also finished its 3000 blocks.
    loadsDone.store(true);
    audio.join();
    const auto counts = plenna::rthooks::counted();

    // Any allocation, lock or sleep inside a watched process or reset fails here, and the output
    // must also have stayed finite.
    EXPECT_EQ(counts.allocations, 0u);
    EXPECT_EQ(counts.locks, 0u);
    EXPECT_EQ(counts.sleeps, 0u);
    EXPECT_TRUE(finite);
}

TEST(RealTimeSafetyEngine, EditsWithoutAGestureNeitherAllocateNorLock)
{
    // The editor's type-in and "Set to Default" edit without a gesture.
    auto engine = std::make_unique<quorvel::plenna::Engine>();
    // The engine is driven directly, without a CLAP instance around it.
    engine->setSampleRate(48000);
    using M = quorvel::plenna::Engine::MainToAudioMsg;
    const auto &params = engine->patch.params;
    std::vector<float> inL(64, 0.1f), inR(64, 0.1f), outL(64), outR(64);
    float *ins[2]{inL.data(), inR.data()}, *outsData[2]{outL.data(), outR.data()};
    clap_audio_buffer_t inBuf{ins, nullptr, 2, 0, 0}, outBuf{outsData, nullptr, 2, 0, 0};
    clap_process_t proc{};
    proc.frames_count = 64;
    proc.audio_inputs = &inBuf;
    proc.audio_outputs = &outBuf;
    proc.audio_inputs_count = 1;
    proc.audio_outputs_count = 1;
    plenna::testhost::InputEvents none;
    plenna::testhost::OutputEvents out;
    out.reserve(1000);
    proc.in_events = none.clap();
    proc.out_events = out.clap();
    uint64_t blockPos{0};

    plenna::rthooks::resetCounts();
    // Runs 400 blocks, each preceded by a gestureless EDIT_PARAM that sets one parameter to its
    // default, cycling through all parameters.
    for (int b = 0; b < 400; ++b)
    {
        const auto *p = params[static_cast<size_t>(b) % params.size()];
        M m{};
        m.kind = M::EDIT_PARAM;
        m.id = p->meta.id;
        m.value = p->meta.defaultVal;
        engine->mainToAudio.push(m);
        // A new thread is made per block. Creating and joining it happen on the unwatched main
        // thread, and the Watch covers only the process call.
        std::thread audio([&] {
            plenna::rthooks::Watch watch;
            engine->process(&proc, blockPos, [](const clap_event_header_t *) {});
        });
        audio.join();
    }
    const auto counts = plenna::rthooks::counted();
    EXPECT_EQ(counts.allocations, 0u);
    EXPECT_EQ(counts.locks, 0u);
    EXPECT_EQ(counts.sleeps, 0u);

    // The main-thread pass reports the gestureless edits on stdout, which is captured and searched
    // for the message.
    testing::internal::CaptureStdout();
    engine->onMainThread();
    EXPECT_NE(testing::internal::GetCapturedStdout().find(" Non-begin/end bound param edit for '"),
              std::string::npos);
}

TEST(RealTimeHooks, SeeWhatTheWatchedThreadDoes)
{
    plenna::rthooks::resetCounts();
    {
        // Inside the watch, the vector object and its 100-int buffer are expected to make two
        // allocations, the mutex one lock and the sleep one sleep.
        plenna::rthooks::Watch watch;
        auto *p = new std::vector<int>(100);
        delete p;
        std::mutex m;
        m.lock();
        m.unlock();
        std::this_thread::sleep_for(std::chrono::microseconds(1));
    }
    // The same allocation on an unwatched thread adds nothing to the counts.
    std::thread other([] { std::vector<int> v(100); });
    other.join();
    const auto counts = plenna::rthooks::counted();
    EXPECT_EQ(counts.allocations, 2u);
    EXPECT_EQ(counts.locks, 1u);
    EXPECT_EQ(counts.sleeps, 1u);
}
} // namespace
