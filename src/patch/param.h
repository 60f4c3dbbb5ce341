/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include "ovk/basic_blocks/params/param_metadata.h"

namespace quorvel::plenna
{
/**
 * One parameter: its value in natural units (never normalised), its description,
 * and the glide state the engine keeps for it. The patch itself reads only value
 * and meta; the engine owns the smoothing fields on the audio thread.
 */
struct Param
{
    Param() = default;
    explicit Param(ovk::basic_blocks::params::ParamMetaData md)
        : value(md.defaultVal), meta(std::move(md))
    {
    }

    float value{0.f};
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
