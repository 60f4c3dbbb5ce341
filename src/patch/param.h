/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <atomic>
#include <cmath>
#include <limits>

#include "ovk/basic_blocks/params/param_metadata.h"

namespace quorvel::plenna
{
/**
 * A parameter value that the audio thread writes while the main thread reads it
 * (host value queries, state save), without a lock. Every access is a relaxed atomic
 * load or store: each value is read whole and orders nothing else; on x86-64 that is
 * a plain move, with no lock prefix or fence. Copies take a snapshot, so nodes holding
 * one stay copyable.
 */
class RelaxedFloat
{
  public:
    RelaxedFloat() = default;
    explicit RelaxedFloat(float x) noexcept : v(x) {}
    RelaxedFloat(const RelaxedFloat &other) noexcept : v(other.load()) {}
    RelaxedFloat &operator=(const RelaxedFloat &other) noexcept
    {
        store(other.load());
        return *this;
    }
    RelaxedFloat &operator=(float x) noexcept
    {
        store(x);
        return *this;
    }

    operator float() const noexcept { return load(); }
    float load() const noexcept { return v.load(std::memory_order_relaxed); }
    void store(float x) noexcept { v.store(x, std::memory_order_relaxed); }

  private:
    static_assert(std::atomic<float>::is_always_lock_free);
    std::atomic<float> v{0.f};
};

/**
 * Where a glide of the engine's is taking a parameter's value, or nothing while no glide
 * runs. The thread that drives the engine writes it; the main thread reads it. Ending a
 * glide releases after the value has reached its end, so a reader that finds no glide
 * reads that end in the value. Copies and assignments take a snapshot.
 */
class GlideEnd
{
  public:
    GlideEnd() = default;
    GlideEnd(const GlideEnd &other) noexcept : v(other.v.load(std::memory_order_relaxed)) {}
    GlideEnd &operator=(const GlideEnd &other) noexcept
    {
        v.store(other.v.load(std::memory_order_relaxed), std::memory_order_relaxed);
        return *this;
    }

    void start(float end) noexcept { v.store(end, std::memory_order_release); }
    void clear() noexcept { v.store(none, std::memory_order_release); }
    /** The end of the running glide, or NaN while none runs. */
    float load() const noexcept { return v.load(std::memory_order_acquire); }

  private:
    static constexpr float none{std::numeric_limits<float>::quiet_NaN()};
    std::atomic<float> v{none};
};

/**
 * One parameter: its value in natural units (never normalised), its description,
 * and the glide state the engine keeps for it. The patch itself reads only value
 * and meta; the engine owns the smoothing fields on the audio thread. Only the value
 * is shared across threads; everything else stays with the owner's thread.
 */
struct Param
{
    Param() = default;
    explicit Param(ovk::basic_blocks::params::ParamMetaData md)
        : value(md.defaultVal), meta(std::move(md))
    {
    }

    /** Written by one thread at a time (the patch owner's), read from any. */
    RelaxedFloat value;
    ovk::basic_blocks::params::ParamMetaData meta;
    /** Set by the engine while it glides `value` to a new setting. */
    GlideEnd glideEnd;

    /**
     * What the parameter is set to: the end of a running glide, else the value. A
     * glide only shapes the sound on its way, so this is what the host reads and a
     * save writes. Any thread.
     */
    float setting() const noexcept
    {
        // The end first: once no glide is found, the value already holds where it ended.
        const float end = glideEnd.load();
        return std::isnan(end) ? value.load() : end;
    }

    /** Neighbours in the engine's list of gliding parameters. */
    Param *smoothNext{nullptr};
    Param *smoothPrev{nullptr};
    /** An editor edit is applied at once instead of gliding (the step-LFO rates). */
    bool skipGlide{false};
    float smoothCurrent{0.f};
    float smoothTarget{0.f};
    /** Increment per control block. */
    float smoothStep{0.f};
    /** Reciprocal of the glide length in control blocks. */
    float smoothRate{1.f};
    bool smoothActive{false};
    /** The engine's drain of its main-thread messages that last reported this value to the host. */
    uint32_t reportedInDrain{0};
};
} // namespace quorvel::plenna
