/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <atomic>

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
};
} // namespace quorvel::plenna
