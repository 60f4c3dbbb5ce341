/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ovk/filters/comb.h"
#include "ovk/filtersplusplus/filter_payload.h"

// A filter slot as the engine drives it: a payload, its delay memory, and a
// design every control block. Lane 0 carries the signal under test.
namespace plenna_test
{
using namespace ovk::filtersplusplus;

struct FilterRig
{
    struct Params
    {
        float note{0.f};
        float resonance{0.f};
        float extra{0.f};
    };

    FilterRig(FilterModel model, ModelConfig config, double sampleRate, int oversampling = 1)
        : memory(4 * ovk::filters::combDelayBufferFloats), payload(std::make_unique<details::FilterPayload>())
    {
        float *lines[4];
        for (int k = 0; k < 4; ++k)
            lines[k] = memory.data() + k * ovk::filters::combDelayBufferFloats;
        ready = payload->prepare(model, config, sampleRate, oversampling, lines);
    }

    /** One four-lane sample; designs a new block first when one is due. */
    __m128 step(__m128 in, const Params &p)
    {
        if (position == 0)
            payload->designBlock(p.note, p.resonance, p.extra);
        position = (position + 1) % payload->blockSize;
        return payload->process(in);
    }

    float stepMono(float in, const Params &p) { return step(_mm_setr_ps(in, in, 0.f, 0.f), p)[0]; }

    std::vector<float> memory;
    std::unique_ptr<details::FilterPayload> payload;
    bool ready{false};
    uint64_t position{0};
};

/** The note (semitones relative to 440 Hz) of a frequency in Hz. */
inline float noteOf(double hz) { return (float)(12.0 * std::log2(hz / 440.0)); }

inline double toDb(double gain) { return 20.0 * std::log10(std::max(gain, 1e-12)); }

/**
 * Gain of lane 0 at frequency hz, measured by correlating the settled output
 * of a sine of the given amplitude with sine and cosine at that frequency.
 */
inline double measureGain(FilterRig &rig, const FilterRig::Params &p, double hz, double sampleRate,
                          double amplitude = 0.1)
{
    const double w = 2.0 * M_PI * hz / sampleRate;
    const int settle = (int)(0.25 * sampleRate);
    const int periods = std::max(1, (int)(0.1 * hz));
    const int measure = (int)std::round(periods * sampleRate / hz);
    double re = 0, im = 0;
    for (int i = 0; i < settle + measure; ++i)
    {
        float y = rig.stepMono((float)(amplitude * std::sin(w * i)), p);
        if (i >= settle)
        {
            re += y * std::sin(w * i);
            im += y * std::cos(w * i);
        }
    }
    return 2.0 * std::hypot(re, im) / (measure * amplitude);
}

inline std::string describe(FilterModel m, const ModelConfig &c)
{
    return toString(m) + " [" + c.toString() + "]";
}
} // namespace plenna_test
