/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <gtest/gtest.h>

#include <random>

#include "filter_test_support.h"

using namespace plenna_test;

namespace
{
struct Sweep
{
    FilterModel model;
    ModelConfig config;
};

std::vector<Sweep> configurationsOf(std::initializer_list<FilterModel> models)
{
    std::vector<Sweep> result;
    for (auto m : models)
        for (const auto &c : details::FilterPayload::availableModelConfigurations(m, true))
            result.push_back({m, c});
    return result;
}

enum struct Input
{
    Noise,
    FullScaleSquare
};

/**
 * Runs a configuration at fixed settings and returns the largest output
 * magnitude, or infinity at the first non-finite sample.
 */
float peakOutput(const Sweep &s, double sampleRate, FilterRig::Params p, Input input, int samples)
{
    FilterRig rig(s.model, s.config, sampleRate);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> noise(-1.f, 1.f);
    float peak = 0.f;
    for (int i = 0; i < samples; ++i)
    {
        float x = input == Input::Noise ? noise(rng) : ((i / 37) % 2 ? 1.f : -1.f);
        __m128 y = rig.step(_mm_setr_ps(x, -x, 0.f, 0.f), p);
        for (int l = 0; l < 2; ++l)
        {
            if (!std::isfinite(y[l]))
                return std::numeric_limits<float>::infinity();
            peak = std::max(peak, std::fabs(y[l]));
        }
    }
    return peak;
}
} // namespace

// Every setting reachable with in-range parameters (cutoff plus both LFO
// depths spans notes -60 to 142, resonance -2 to 3) at every supported rate,
// with noise and full-scale input, keeps the output finite and bounded.
TEST(Robustness, CoreModelsStayFiniteAndBounded)
{
    const auto sweeps = configurationsOf(
        {FilterModel::KestroClassic, FilterModel::KestroLadder, FilterModel::CytomicSvf, FilterModel::SampleAndHold});
    constexpr float bound = 1000.f;
    // Only the fast SVF's bell and shelves read the extra value.
    const std::vector<float> extremeExtras{-1.f, 0.f, 1.f}, neutralExtra{0.f};
    for (const auto &s : sweeps)
        for (double rate : {22050.0, 44100.0, 96000.0, 192000.0})
            for (float note : {-60.f, -30.f, 0.f, 40.f, 80.f, 110.f, 142.f})
                for (float resonance : {-2.f, 0.f, 0.5f, 1.f, 3.f})
                    for (float extra : s.model == FilterModel::CytomicSvf ? extremeExtras : neutralExtra)
                        for (auto input : {Input::Noise, Input::FullScaleSquare})
                        {
                            float peak = peakOutput(s, rate, {note, resonance, extra}, input, 1024);
                            ASSERT_LT(peak, bound) << describe(s.model, s.config) << " rate " << rate << " note "
                                                   << note << " res " << resonance << " extra " << extra
                                                   << " input " << (int)input;
                        }
}

// The same under modulation: the cutoff sweeps the whole range every block
// while resonance swings, so designs glide between extremes.
TEST(Robustness, CoreModelsSurviveSweepingModulation)
{
    const auto sweeps = configurationsOf(
        {FilterModel::KestroClassic, FilterModel::KestroLadder, FilterModel::CytomicSvf, FilterModel::SampleAndHold});
    for (const auto &s : sweeps)
        for (double rate : {22050.0, 192000.0})
        {
            FilterRig rig(s.model, s.config, rate);
            std::mt19937 rng(9);
            std::uniform_real_distribution<float> noise(-1.f, 1.f);
            for (int i = 0; i < 8192; ++i)
            {
                float phase = (float)i / 8192.f;
                FilterRig::Params p{-60.f + 202.f * std::fabs(std::sin(40.f * phase)), -2.f + 5.f * phase,
                                    std::sin(13.f * phase)};
                float y = rig.stepMono(noise(rng), p);
                ASSERT_TRUE(std::isfinite(y) && std::fabs(y) < 1000.f)
                    << describe(s.model, s.config) << " rate " << rate << " sample " << i << " out " << y;
            }
        }
}
