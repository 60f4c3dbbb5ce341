/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "ovk/plugininfra/log.h"
#include "plugin-clap.h"
#include "presets/preset-manager.h"

namespace quorvel::plenna::clapimpl
{
namespace
{
/** How often the save looks for the engine's answer, and how long it sleeps in between. */
constexpr int readyPolls{5};
constexpr auto readyPollSleep{std::chrono::milliseconds(4)};
/** A stream that keeps taking nothing is broken: the save gives up rather than spin. */
constexpr int emptyWritesTolerated{16};

/** Writes all of `bytes`; false on a write error or a stream that stops taking bytes. */
bool writeAll(const clap_ostream_t *stream, const std::string &bytes)
{
    size_t written{0};
    int emptyWrites{0};
    while (written < bytes.size())
    {
        const auto remaining = bytes.size() - written;
        const auto n = stream->write(stream, bytes.data() + written, remaining);
        if (n < 0)
            return false;
        if (n == 0)
        {
            if (++emptyWrites >= emptyWritesTolerated)
                return false;
            continue;
        }
        emptyWrites = 0;
        written += std::min(static_cast<size_t>(n), remaining);
    }
    return true;
}

/**
 * The text of a saved state: the bytes up to the NUL that ends it, or to the stream's
 * end or first error. Not one byte past the NUL is read: a host may keep its own data
 * behind ours in the same stream, and a CLAP stream cannot seek back, so the text is
 * read a byte at a time. Stops once more than `limit` bytes have come, since the
 * reader refuses such a text.
 */
std::string readText(const clap_istream_t *stream, size_t limit)
{
    std::string text;
    char byte{0};
    while (text.size() <= limit && stream->read(stream, &byte, 1) == 1 && byte != '\0')
        text.push_back(byte);
    return text;
}
} // namespace

bool Plenna::stateSave(const clap_ostream_t *stream) noexcept
{
    // A late answer to an earlier save that timed out must not pass for this one.
    engine->stateReady.exchange(false);

    Engine::MainToAudioMsg prepare{};
    prepare.kind = Engine::MainToAudioMsg::PREPARE_FOR_SAVE;
    engine->mainToAudio.push(prepare);
    _host.paramsRequestFlush();

    for (int i = 0; i < readyPolls && !engine->stateReady.load(); ++i)
        std::this_thread::sleep_for(readyPollSleep);

    // Nothing drains the ring while inactive (unless the host flushed), so apply
    // the queue here: a state loaded just before is then what gets saved.
    if (!engine->stateReady.load() && !isActive())
        engine->processUIQueue(nullptr);

    bool ok{false};
    try
    {
        auto saved = std::make_unique<Patch>();
        engine->copyForSave(*saved);
        auto bytes = saved->toState();
        bytes.push_back('\0');
        ok = writeAll(stream, bytes);
    }
    catch (...)
    {
        ok = false;
    }
    engine->stateReady.exchange(false);
    return ok;
}

bool Plenna::stateLoad(const clap_istream_t *stream) noexcept
{
    try
    {
        const auto text = readText(stream, Patch::maxTextBytes);
        if (text.empty())
            return false;

        auto loaded = std::make_unique<Patch>();
        const auto result = loaded->fromState(text);
        if (result != ovk::plugininfra::patch_support::StateReadResult::Accepted)
        {
            PLENNA_LOG("State not loaded: {}", ovk::plugininfra::patch_support::toString(result));
            return false;
        }

        // A load goes whole or not at all.
        if (!presets::PresetManager::sendEntirePatchToAudio(*loaded, engine->mainToAudio,
                                                            engine->names, loaded->name,
                                                            _host.host(), _host.params()))
        {
            PLENNA_LOG("State not loaded: the engine has not yet taken the previous patches");
            return false;
        }
        if (!isActive())
        {
            // Hosts read the values back right after loading a project, often before
            // they activate (or ever flush): the transfer lands here, as a flush would
            // land it, and the rescan the engine asks for goes out now.
            engine->processUIQueue(nullptr);
            engine->landGlides();
            engine->onMainThread();
        }
        // While active the values read from now on are the loaded ones (what was sent
        // answers until the engine has applied it), and the engine asks for the rescan
        // once they have landed.
        return true;
    }
    catch (...)
    {
        return false;
    }
}
} // namespace quorvel::plenna::clapimpl
