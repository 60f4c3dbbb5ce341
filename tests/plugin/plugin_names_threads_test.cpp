/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "plenna/testhost/test-host.h"
#include "presets/preset-manager.h"

namespace
{
using quorvel::plenna::Engine;
using quorvel::plenna::Patch;
using quorvel::plenna::presets::PresetManager;
using U = Engine::AudioToUIMsg;

// Scrolling presets with the transport stopped: loads pile up until the ring
// refuses one, then the engine takes them all at once on its own thread.
TEST(QueuedNames, EveryNameTheEngineSeesIsIntactAndItEndsWithTheLastAccepted)
{
    plenna::testhost::TestHost host;
    host.setLogEcho(false);
    auto engine = std::make_unique<Engine>();
    engine->clapHost = host.clapHost();
    // The names reach an editor only while one is attached.
    engine->editorAttached = true;
    auto patch = std::make_unique<Patch>();

    std::vector<std::string> sent;
    for (;;)
    {
        const auto name = "Preset number " + std::to_string(sent.size());
        if (!PresetManager::sendEntirePatchToAudio(*patch, engine->mainToAudio, engine->names,
                                                   name.c_str(), host.clapHost(), nullptr))
            break;
        sent.push_back(name);
    }
    ASSERT_GT(sent.size(), 600u);
    EXPECT_LT(engine->mainToAudio.freeSpace(), PresetManager::entirePatchBurstSize(*patch));

    std::thread audio([&] { engine->processUIQueue(nullptr); });
    audio.join();

    std::vector<std::string> seen;
    while (auto m = engine->audioToUi.pop())
        if (m->kind == U::PATCH_NAME)
            seen.emplace_back(m->text);
    EXPECT_EQ(seen, sent);
    EXPECT_EQ(std::string(engine->patch.name), sent.back());

    // The engine has handed back all it held but the last: the store takes new
    // names again, and they do not touch the one the engine holds.
    ASSERT_TRUE(PresetManager::sendEntirePatchToAudio(*patch, engine->mainToAudio, engine->names,
                                                      "Next", host.clapHost(), nullptr));
    engine->pushFullUIRefresh();
    std::string held;
    while (auto m = engine->audioToUi.pop())
        if (m->kind == U::PATCH_NAME)
            held = m->text;
    EXPECT_EQ(held, sent.back());
    // The main thread already sees the name it sent.
    Patch saved;
    engine->copyForSave(saved);
    EXPECT_EQ(std::string(saved.name), "Next");
}
} // namespace
