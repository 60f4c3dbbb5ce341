/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine_test_support.h"

namespace
{
using quorvel::plenna::Engine;
using quorvel::plenna::test::EngineRig;
using M = Engine::MainToAudioMsg;
using U = Engine::AudioToUIMsg;

// The main thread plays editor and preset code (edits, whole-patch bursts, model
// changes, refresh requests) and drains the editor ring while the audio thread
// processes: the only shared state is the two rings and the atomic flags.
TEST(EngineThreads, MainThreadTrafficWhileTheAudioThreadProcesses)
{
    EngineRig rig;
    // The fresh patch's ids and values, sent back each round as quiet sets.
    std::vector<uint32_t> ids;
    std::vector<float> values;
    for (const auto *p : rig.engine->patch.params)
    {
        ids.push_back(p->meta.id);
        values.push_back(p->value);
    }
    rig.push(M::EDITOR_ATTACHED, 1);

    std::atomic<bool> stop{false};
    std::atomic<uint64_t> blocks{0};
    // The audio thread processes 64-frame blocks of noise, the same buffer on both channels, and
    // counts finished blocks for the main thread.
    std::thread audio([&] {
        auto in = quorvel::plenna::test::noise(64, 0.5f, 11);
        std::vector<float> outL(64), outR(64);
        while (!stop.load(std::memory_order_acquire))
        {
            rig.process(in.data(), in.data(), outL.data(), outR.data(), 64);
            blocks.fetch_add(1, std::memory_order_release);
        }
    });

    static const char name[] = "Threaded";
    size_t refreshes = 0, received = 0;
    // Counts every editor record and, separately, those of kind SAMPLE_RATE_CHANGED.
    auto drain = [&] {
        while (auto m = rig.engine->audioToUi.pop())
        {
            ++received;
            refreshes += m->kind == U::SAMPLE_RATE_CHANGED;
        }
    };
    for (int round = 0; round < 40; ++round)
    {
        M n{};
        n.kind = M::SET_PATCH_NAME;
        // text points at static storage, so it stays valid while the message waits in the ring.
        n.text = name;
        rig.engine->mainToAudio.push(n);
        rig.engine->mainToAudio.push({M::PAUSE_AUDIO});
        for (size_t i = 0; i < ids.size(); ++i)
            rig.engine->mainToAudio.push({M::SET_PARAM_QUIET, ids[i], values[i]});
        rig.engine->mainToAudio.push({M::RESUME_AUDIO});
        rig.engine->mainToAudio.push({M::PATCH_LOADED, 1});
        M f{};
        f.kind = M::SET_FILTER_SETUP;
        // Rounds alternate between filter 0 and 1, and the model is None in rounds 0 and 1 of
        // every four and CytomicSvf in rounds 2 and 3.
        f.id = static_cast<uint32_t>(round % 2);
        f.filterModel = round % 4 < 2 ? ovk::filtersplusplus::FilterModel::None
                                      : ovk::filtersplusplus::FilterModel::CytomicSvf;
        f.filterConfig.pt = ovk::filtersplusplus::Passband::LowPass;
        rig.engine->mainToAudio.push(f);
        rig.engine->mainToAudio.push({M::GESTURE_BEGIN, 500});
        rig.engine->mainToAudio.push({M::EDIT_PARAM, 500, static_cast<float>(round)});
        rig.engine->mainToAudio.push({M::GESTURE_END, 500});
        rig.engine->mainToAudio.push({M::REFRESH_UI});
        const auto seen = blocks.load(std::memory_order_acquire);
        // Waiting for two more audio blocks, draining meanwhile, lets each round's burst be taken
        // before the next one is pushed.
        while (blocks.load(std::memory_order_acquire) < seen + 2)
            drain();
    }
    rig.engine->mainToAudio.push({M::PREPARE_FOR_SAVE});
    // After PREPARE_FOR_SAVE the loop waits on stateReady, draining the editor ring meanwhile.
    while (!rig.engine->stateReady.load())
        drain();
    stop.store(true, std::memory_order_release);
    audio.join();
    drain();

    // Forty REFRESH_UI requests must bring at least forty SAMPLE_RATE_CHANGED records, and more
    // than 93 records per round must arrive in all.
    EXPECT_GE(refreshes, 40u);
    EXPECT_GT(received, 40u * 93u);
}
} // namespace
