/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <bit>
#include <cstdint>

namespace quorvel::plenna
{
struct Param;

/**
 * A value moved in a straight line to each new target over one 8-sample control
 * block. The first target is taken at once; every later one starts from the
 * previous target, so rounding never accumulates across blocks.
 */
struct LinearRamp
{
    /** What the routing reads for the current sample. */
    float value{0.f};
    float target{0.f};
    /** Per host sample. */
    float step{0.f};
    float invBlockSize{0.125f};
    bool firstRun{true};

    /** Control block, audio thread. */
    void setTarget(float t)
    {
        if (firstRun)
        {
            value = t;
            firstRun = false;
        }
        else
        {
            value = target;
        }
        target = t;
        step = (t - value) * invBlockSize;
    }
    /** Advancing changes no bit (a zero step, and a value other than -0). */
    bool still() const { return std::bit_cast<uint32_t>(value + step) == std::bit_cast<uint32_t>(value); }
    /** Holding its target, still: setting the same target again changes no bit. */
    bool atRest() const
    {
        return std::bit_cast<uint32_t>(value) == std::bit_cast<uint32_t>(target) &&
               std::bit_cast<uint32_t>(step) == 0u && still();
    }
    void advance() { value += step; }
    /** One of the two sub-samples of an oversampled host sample. */
    void advanceHalf() { value += step * 0.5f; }
};

/** A one-pole low-pass run at the control-block rate (the pan positions' 25 ms lag). */
struct OnePoleLag
{
    float current{0.f};
    float target{0.f};
    bool firstRun{true};
    float newWeight{0.004f};
    float oldWeight{0.996f};

    void setTarget(float t)
    {
        target = t;
        if (firstRun)
        {
            current = t;
            firstRun = false;
        }
    }
    void process() { current = current * oldWeight + target * newWeight; }
};

/** The single glide of editor edits: 20 control blocks at rate 0.05. */
struct EditRamp
{
    float target{0.f};
    float current{0.f};
    float step{0.f};
    float rate{0.05f};
    bool active{false};
    Param *param{nullptr};
};
} // namespace quorvel::plenna
