/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "ovk/basic_blocks/modulators/transport.h"

namespace ovk::basic_blocks::modulators
{
/**
 * A tempo-synchronised step sequencer stepped once per control block of
 * `blockSize` samples, with smoothing between steps.
 *
 * The step being played is window[1]; window[0] is the next step, toward which
 * the smoothing blends. Runs on whichever thread drives its owner; never
 * allocates.
 */
template <int blockSize> struct StepLFO
{
    static constexpr int maxSteps = 32;
    /** Beyond any musical tempo and rate: bounds the work of one block on absurd host tempi. */
    static constexpr double maxPhaseIncrement = 32.0;

    /** The settings the LFO reads; owned by the caller. */
    struct Storage
    {
        float data[maxSteps]{};
        /** Steps in use, 1 to 16. */
        int16_t repeat{16};
        /** Smoothing between steps, -2 to 2. */
        float smooth{0.f};
        /** The rate counts single steps rather than whole cycles. */
        bool rateIsForSingleStep{true};
    };

    float lastRate{-10000.f};
    double rateMultiplier{0.0};
    /** Besides lastRate, what phaseIncrement was computed from: tempo bits, sample rate, step count (0: per step). */
    uint64_t incrementTempoBits{0};
    double incrementSampleRateInv{0.0};
    int64_t incrementSteps{-1};
    /** -1 to 1. */
    float output{0.f};
    /** Position within the current step, 0 to 1. */
    double phase{0.0};
    int64_t stepIndex{0};
    double phaseIncrement{0.0};
    float window[4]{};
    Transport *transport{nullptr};
    Storage *storage{nullptr};
    double sampleRate{1.0};
    double sampleRateInv{1.0};

    /**
     * Binds the settings and the tempo source and restarts at the first step.
     * `rate` is log2 of the steps per second at 120 beats per minute.
     */
    void configure(Storage *s, float rate, Transport *t)
    {
        output = 0.f;
        phase = 0.0;
        transport = t;
        storage = s;
        loadWindow();
        updateIncrement(rate);
    }

    /** Back to the first step; output and increment stay until the next block. */
    void restart()
    {
        phase = 0.0;
        loadWindow();
    }

    /** Advances one control block and computes `output`. */
    void processBlock(float rate)
    {
        advance(rate);
        updateOutput();
    }

    /**
     * Advances one control block and leaves `output` as it was: for a caller that
     * does not read the output this block (shaping costs as much as stepping).
     */
    void advance(float rate)
    {
        phase += phaseIncrement;
        const int64_t steps = stepCount();
        while (phase > 1.0)
        {
            stepIndex = stepIndex + 1 >= steps ? 0 : stepIndex + 1;
            phase -= 1.0;
            window[3] = window[2];
            window[2] = window[1];
            window[1] = window[0];
            window[0] = storage->data[stepIndex & (maxSteps - 1)];
        }
        updateIncrement(rate);
    }

    /** `output` at the current phase, as the last advance would have left it. */
    void updateOutput() { output = std::clamp(shape(static_cast<float>(phase)), -1.f, 1.f); }

    /** The step being played, 0 to steps - 1. */
    int64_t currentStep() const
    {
        auto s = stepIndex - 1;
        return s < 0 ? stepCount() - 1 : s;
    }

  private:
    /** A corrupt step count must never reach the modulo arithmetic. */
    int64_t stepCount() const { return std::max<int64_t>(storage->repeat, 1); }

    void loadWindow()
    {
        const int64_t steps = stepCount();
        stepIndex = 1 % steps;
        for (int k = 0; k < 4; ++k)
            window[k] = storage->data[((steps + stepIndex - k) % steps + steps) % steps &
                                      (maxSteps - 1)];
    }

    void updateIncrement(float rate)
    {
        // Rate, tempo and step count seldom change between blocks: divide only when one does.
        const auto tempoBits = std::bit_cast<uint64_t>(transport->tempo);
        const int64_t steps = storage->rateIsForSingleStep ? 0 : stepCount();
        if (rate == lastRate && tempoBits == incrementTempoBits && sampleRateInv == incrementSampleRateInv &&
            steps == incrementSteps)
            return;
        computeIncrement(rate, tempoBits, steps);
    }

    /** Kept out of line, so that the usual block, which changes nothing, stays small enough to inline. */
    [[gnu::noinline]] void computeIncrement(float rate, uint64_t tempoBits, int64_t steps)
    {
        incrementTempoBits = tempoBits;
        incrementSampleRateInv = sampleRateInv;
        incrementSteps = steps;
        if (rate != lastRate)
        {
            rateMultiplier = std::pow(2.0, static_cast<double>(rate));
            lastRate = rate;
        }
        double inc = blockSize * rateMultiplier * sampleRateInv * transport->tempo / 120.0;
        if (!storage->rateIsForSingleStep)
            inc *= stepCount();
        // A non-finite, negative or absurd host tempo would otherwise stall the step
        // loop or run the phase off to infinity: such a tempo stands still.
        if (!std::isfinite(inc) || inc < 0.0)
            inc = 0.0;
        phaseIncrement = std::min(inc, maxPhaseIncrement);
    }

    float shape(float p) const
    {
        const float a = window[0], b = window[1], c = window[2];
        const float s = 0.5f * storage->smooth;
        auto unit = [](float t) { return std::clamp(t, 0.f, 1.f); };
        if (s > 0.5f)
        {
            float lin = p <= 0.5f ? (1.f - (p + 0.5f)) * c + (p + 0.5f) * b
                                  : (1.f - (p - 0.5f)) * b + (p - 0.5f) * a;
            float quad =
                0.5f * ((1.f - 2.f * p + p * p) * c + (1.f + 2.f * p - 2.f * p * p) * b + p * p * a);
            return (2.f * s - 1.f) * quad + (2.f - 2.f * s) * lin;
        }
        if (s > -0.0001f)
        {
            const float w = 2.f * s + 0.00001f;
            if (p <= 0.5f)
            {
                float t = unit(0.5f - p / w);
                return t * c + (1.f - t) * b;
            }
            float t = unit(0.5f - (p - 1.f) / w);
            return (1.f - t) * a + t * b;
        }
        if (s > -0.5f)
            return unit((1.f - p) / (-2.f * s + 0.00001f)) * b;
        return (1.f - unit(p / (2.f * s + 2.f + 0.00001f))) * b;
    }
};
} // namespace ovk::basic_blocks::modulators
