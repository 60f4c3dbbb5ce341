/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "presets/preset-manager.h"
#include "temp_home.h"

using quorvel::plenna::Engine;
using quorvel::plenna::Patch;
using quorvel::plenna::presets::PresetManager;

namespace
{
// One second of sound at 48 kHz; every test signal and render has exactly this many samples.
constexpr double sampleRate = 48000.0;
constexpr size_t length = 48000;

struct Stereo
{
    std::vector<float> l, r;
};

/** White noise at about -12 dBFS, different on each side. */
Stereo noiseSignal()
{
    Stereo s{std::vector<float>(length), std::vector<float>(length)};
    uint32_t seed = 1234;
    for (size_t i = 0; i < length; ++i)
    {
        // A linear congruential step; its top 24 bits divided by 2^23 give -1 up to just under 1,
        // scaled by 0.25 to peaks near -12 dBFS, with a fresh step for each side.
        seed = seed * 1664525u + 1013904223u;
        s.l[i] = 0.25f * ((float)(seed >> 8) / 8388608.f - 1.f);
        seed = seed * 1664525u + 1013904223u;
        s.r[i] = 0.25f * ((float)(seed >> 8) / 8388608.f - 1.f);
    }
    return s;
}

/** A beat: a falling-pitch kick on every quarter at 120 bpm, a short noise hat on the off-beats. */
Stereo drumSignal()
{
    Stereo s{std::vector<float>(length, 0.f), std::vector<float>(length, 0.f)};
    // 24,000 samples is half a second, one quarter note at 120 bpm.
    const size_t beat = (size_t)(sampleRate / 2);
    uint32_t seed = 99;
    for (size_t i = 0; i < length; ++i)
    {
        double t = (double)(i % beat) / sampleRate;
        // The phase's rate is 50 + 60·e^(-30t) Hz: 110 Hz at the hit, falling toward 50 Hz, while
        // the level decays as e^(-12t).
        double phase = 2 * M_PI * (50 * t + 60 * (1 - std::exp(-t * 30)) / 30);
        float kick = (float)(0.8 * std::exp(-t * 12) * std::sin(phase));
        // The hat's time is shifted by half a beat, so it starts 12,000 samples after each kick;
        // the right side gets 0.8 of it, so the sides differ.
        double th = (double)((i + beat / 2) % beat) / sampleRate;
        seed = seed * 1664525u + 1013904223u;
        float hat = (float)(0.3 * std::exp(-th * 80)) * ((float)(seed >> 8) / 8388608.f - 1.f);
        s.l[i] = kick + hat;
        s.r[i] = kick + 0.8f * hat;
    }
    return s;
}

Stereo render(Engine &engine, Stereo in)
{
    Stereo out{std::vector<float>(length), std::vector<float>(length)};
    // The input event list is always empty and the output list accepts every event, so render
    // feeds the engine audio only.
    clap_input_events_t events{};
    events.size = [](const clap_input_events_t *) { return 0u; };
    events.get = [](const clap_input_events_t *, uint32_t) -> const clap_event_header_t * { return nullptr; };
    clap_output_events_t outEvents{};
    outEvents.try_push = [](const clap_output_events_t *, const clap_event_header_t *) { return true; };

    uint64_t blockPos = 0;
    const size_t chunk = 256;
    // Each 256-frame block points straight into the buffers; the last block is 48,000 − 187·256 =
    // 128 frames.
    for (size_t i = 0; i < length; i += chunk)
    {
        float *ins[2] = {&in.l[i], &in.r[i]};
        float *outs[2] = {&out.l[i], &out.r[i]};
        clap_audio_buffer_t inBuf{}, outBuf{};
        inBuf.data32 = ins;
        inBuf.channel_count = 2;
        outBuf.data32 = outs;
        outBuf.channel_count = 2;
        clap_process_t p{};
        p.frames_count = (uint32_t)std::min(chunk, length - i);
        p.audio_inputs = &inBuf;
        p.audio_outputs = &outBuf;
        p.audio_inputs_count = 1;
        p.audio_outputs_count = 1;
        p.in_events = &events;
        p.out_events = &outEvents;
        engine.process(&p, blockPos, [](const clap_event_header_t *) {});
    }
    return out;
}

double rms(const std::vector<float> &a, const std::vector<float> *minus = nullptr)
{
    double sum = 0;
    // Only the second half, samples 24,000 to 47,999, counts, so the first half-second does not;
    // when minus is given, the level of the difference is measured.
    for (size_t i = length / 2; i < length; ++i)
    {
        double d = a[i] - (minus ? (*minus)[i] : 0.f);
        sum += d * d;
    }
    return std::sqrt(sum / (double)(length - length / 2));
}
} // namespace

TEST(FactorySound, EveryBuiltInPatchReachesTheEngineAndShapesNoiseAndDrums)
{
    plenna_test::TempHome home;
    clap_host_t host{};
    host.get_extension = [](const clap_host_t *, const char *) -> const void * { return nullptr; };
    PresetManager pm(&host);
    // The preset manager must list 23 factory patches; each one is rendered on noise and on drums,
    // in a fresh engine every time.
    ASSERT_EQ(pm.factoryPatchList.size(), 23u);

    const struct
    {
        const char *name;
        Stereo in;
    } signals[] = {{"noise", noiseSignal()}, {"drums", drumSignal()}};

    for (const auto &[category, file] : pm.factoryPatchList)
    {
        for (const auto &signal : signals)
        {
            SCOPED_TRACE(file + " on " + signal.name);
            auto engine = std::make_unique<Engine>();
            engine->setSampleRate(sampleRate);
            Patch editorPatch;
            // The load fills the editor patch and queues the patch to the engine through
            // mainToAudio; after rendering, the engine's patch must match the editor's from
            // <params> on, carry the file's name and not be marked dirty.
            pm.loadFactoryPreset(editorPatch, engine->mainToAudio, engine->names, category, file);
            ASSERT_FALSE(engine->mainToAudio.empty());

            auto out = render(*engine, signal.in);
            EXPECT_EQ(engine->patch.toState().substr(engine->patch.toState().find("<params>")),
                      editorPatch.toState().substr(editorPatch.toState().find("<params>")))
                << "the engine holds the loaded patch";
            EXPECT_EQ(std::string(engine->patch.name) + ".plenx", file);
            EXPECT_FALSE(engine->patch.dirty);

            bool finite = true;
            for (size_t i = 0; i < length; ++i)
                finite = finite && std::isfinite(out.l[i]) && std::isfinite(out.r[i]);
            EXPECT_TRUE(finite);
            for (auto side : {&Stereo::l, &Stereo::r})
            {
                // Each side must keep over 1% of its input's level and differ from the input by
                // over 5% of that level, so a patch is neither silent nor a plain pass-through.
                auto level = rms(out.*side), input = rms(signal.in.*side);
                EXPECT_GT(level, 0.01 * input) << "not silent";
                EXPECT_GT(rms(out.*side, &(signal.in.*side)), 0.05 * input) << "changes its input";
            }
        }
    }
}

TEST(FactorySound, SelfPlayingPatchesPlayOnSilence)
{
    plenna_test::TempHome home;
    clap_host_t host{};
    host.get_extension = [](const clap_host_t *, const char *) -> const void * { return nullptr; };
    PresetManager pm(&host);
    // The Self Playing category must hold two patches; with silent input each must still put out
    // an RMS above 0.01 on both sides.
    ASSERT_EQ(pm.factoryPatchNames["Self Playing"].size(), 2u);
    for (const auto &file : pm.factoryPatchNames["Self Playing"])
    {
        SCOPED_TRACE(file);
        auto engine = std::make_unique<Engine>();
        engine->setSampleRate(sampleRate);
        Patch editorPatch;
        pm.loadFactoryPreset(editorPatch, engine->mainToAudio, engine->names, "Self Playing", file);
        auto out = render(*engine, {std::vector<float>(length, 0.f), std::vector<float>(length, 0.f)});
        EXPECT_GT(rms(out.l), 0.01);
        EXPECT_GT(rms(out.r), 0.01);
    }
}
