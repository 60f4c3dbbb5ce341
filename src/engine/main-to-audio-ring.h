/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

#include "ovk/cpputils/ring_buffer.h"
#include "ovk/filtersplusplus/filter_config_enums.h"
#include "patch/patch.h"

namespace quorvel::plenna
{
/** A record of the main-to-audio ring; senders zero what a kind does not use. */
struct MainToAudioMsg
{
    enum Kind : uint32_t
    {
        REFRESH_UI = 0,
        EDIT_PARAM = 1,
        SET_PARAM_QUIET = 2,
        GESTURE_BEGIN = 3,
        GESTURE_END = 4,
        SET_FILTER_SETUP = 5,
        PAUSE_AUDIO = 6,
        RESUME_AUDIO = 7,
        SET_PATCH_NAME = 8,
        MARK_CLEAN = 9,
        PATCH_LOADED = 10,
        RESCAN_PARAMS = 11,
        EDITOR_ATTACHED = 12,
        PREPARE_FOR_SAVE = 13,
    };
    uint32_t kind{0};
    /** Parameter id, filter index or on/off, by kind. */
    uint32_t id{0};
    float value{0.f};
    /** A patch name kept in the engine's `names` (any other text the sender keeps alive). */
    const char *text{nullptr};
    ovk::filtersplusplus::FilterModel filterModel{ovk::filtersplusplus::FilterModel::None};
    ovk::filtersplusplus::ModelConfig filterConfig{};
};

static_assert(std::is_trivially_copyable_v<MainToAudioMsg>);

/**
 * The main-to-audio ring, with the main thread's note of what it has sent and the
 * engine has not yet applied.
 *
 * The engine applies the messages only when it next runs, which may be much later: a
 * host may keep the plug-in active and process only while its transport runs. Until
 * then the main thread answers the host's value queries, writes the saved state and
 * opens the editor from what it last sent: a value, name, filter setting or clean mark
 * whose message the engine has not applied comes from here, anything else from the
 * engine's patch. A message counts as applied once the consumer has popped it and said
 * so (`markApplied`), so the engine's patch holds its effect by then.
 *
 * Threads: `push`, `freeSpace` and the `pending` queries on the main thread, the one
 * producer; `pop` and `markApplied` on whichever thread drives the engine, the one
 * consumer (the audio thread, or the main thread in a parameter flush while inactive).
 * Neither side waits or allocates after construction.
 */
class MainToAudioRing
{
  public:
    static constexpr std::size_t capacity{65536};

    struct FilterSetup
    {
        ovk::filtersplusplus::FilterModel model{ovk::filtersplusplus::FilterModel::None};
        ovk::filtersplusplus::ModelConfig config{};
    };

    /** Notes values for the parameters of `patch` (the engine's; read once, here). */
    explicit MainToAudioRing(const Patch &patch);
    MainToAudioRing(const MainToAudioRing &) = delete;
    MainToAudioRing &operator=(const MainToAudioRing &) = delete;

    /** Main thread. Answers false when the ring was full and the record was dropped. */
    bool push(const MainToAudioMsg &msg) noexcept;
    /** Main thread: how many records a burst can push now without one being dropped. */
    std::size_t freeSpace() const noexcept { return ring.freeSpace(); }

    /** Consumer: the next record, or nothing when the ring is empty. */
    std::optional<MainToAudioMsg> pop() noexcept
    {
        auto msg = ring.pop();
        if (msg)
            ++popped;
        return msg;
    }
    /** Consumer: every record popped so far has taken effect in the engine's patch. */
    void markApplied() noexcept { applied.store(popped, std::memory_order_release); }
    /** Either side; exact only when the other side is idle. */
    bool empty() const noexcept { return ring.empty(); }

    /** Main thread: the value last sent for parameter `id`, while the engine has not applied it. */
    std::optional<float> pendingValue(uint32_t id) const noexcept;
    /** Main thread: the patch name last sent, while the engine has not taken it; else null. */
    const char *pendingName() const noexcept;
    /** Main thread: filter `n`'s (0 or 1) model setting last sent, while not applied. */
    std::optional<FilterSetup> pendingFilterSetup(int n) const noexcept;
    /** Main thread: whether the patch will be dirty once the messages sent have been applied, while one that decides it is not. */
    std::optional<bool> pendingDirty() const noexcept;

  private:
    template <typename T> struct Sent
    {
        /** The number of the message that sent it (1 for the first push); 0: nothing sent. */
        uint64_t number{0};
        T what{};
    };
    template <typename T> std::optional<T> ifPending(const Sent<T> &s) const noexcept
    {
        if (s.number > applied.load(std::memory_order_acquire))
            return s.what;
        return std::nullopt;
    }
    Sent<float> *sentValue(uint32_t id) noexcept;
    const Sent<float> *sentValue(uint32_t id) const noexcept;

    ovk::cpputils::SimpleRingBuffer<MainToAudioMsg, capacity> ring;
    /** Main thread: records pushed. */
    uint64_t pushed{0};
    /** Consumer: records popped. */
    uint64_t popped{0};
    /** Records popped and applied, published by the consumer. */
    std::atomic<uint64_t> applied{0};

    /** Parameter ids in ascending order, and per id the value last sent. */
    std::vector<uint32_t> ids;
    std::vector<Sent<float>> values;
    Sent<const char *> name;
    Sent<FilterSetup> filterSetups[2];
    Sent<bool> dirty;
};
} // namespace quorvel::plenna
