/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "engine/engine.h"

namespace quorvel::plenna::test
{
/** Drives an engine the way the plug-in's process and flush calls do. */
struct EngineRig
{
    std::unique_ptr<Engine> engine{std::make_unique<Engine>()};
    uint64_t blockPos{0};

    // Events waiting for the next process call; in.size and in.get read them, and process clears
    // them afterwards.
    std::vector<clap_event_param_value_t> inEvents;
    // Each event the engine pushes out, copied as header.size raw bytes.
    std::vector<std::vector<uint8_t>> outEvents;
    // Null by default, so process calls carry no host transport unless a test sets this pointer.
    const clap_event_transport_t *transport{nullptr};

    explicit EngineRig(double sampleRate = 48000.0) { engine->setSampleRate(sampleRate); }

    /** As EDITOR_ATTACHED 1 would: from now on the engine queues its records for an editor. */
    void attachEditor() { engine->editorAttached = true; }

    /** For writing the engine's patch directly: the engine is told to take the value. */
    Param &param(uint32_t id)
    {
        engine->patchChanged = true;
        return *engine->patch.paramMap.at(id);
    }

    void queueParam(uint32_t time, uint32_t id, double value)
    {
        // Zero-initialised, so the cookie that later reaches handleParamValue is null; -1 in
        // note_id, port_index, channel and key is CLAP's value for any.
        clap_event_param_value_t ev{};
        ev.header.size = sizeof(ev);
        ev.header.time = time;
        ev.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
        ev.header.type = CLAP_EVENT_PARAM_VALUE;
        ev.param_id = id;
        ev.note_id = ev.port_index = ev.channel = ev.key = -1;
        ev.value = value;
        inEvents.push_back(ev);
    }

    void push(const Engine::MainToAudioMsg &m) { engine->mainToAudio.push(m); }
    // Builds a message from kind, id and value, every other field zeroed, and sends it through the
    // main-to-audio ring.
    void push(uint32_t kind, uint32_t id = 0, float value = 0.f)
    {
        Engine::MainToAudioMsg m{};
        m.kind = kind;
        m.id = id;
        m.value = value;
        push(m);
    }

    // Pops audioToUi until it is empty, keeping arrival order.
    std::vector<Engine::AudioToUIMsg> drainUI()
    {
        std::vector<Engine::AudioToUIMsg> r;
        while (auto m = engine->audioToUi.pop())
            r.push_back(*m);
        return r;
    }

    /** One process call over stereo buffers (in and out may be the same memory). */
    void process(float *inL, float *inR, float *outL, float *outR, uint32_t frames)
    {
        float *ins[2] = {inL, inR};
        float *outs[2] = {outL, outR};
        clap_audio_buffer_t inBuf{}, outBuf{};
        inBuf.data32 = ins;
        inBuf.channel_count = 2;
        outBuf.data32 = outs;
        outBuf.channel_count = 2;

        clap_input_events_t in{};
        in.ctx = this;
        // These lambdas capture nothing, so they convert to the C function pointers CLAP expects;
        // they reach the rig through ctx.
        in.size = [](const clap_input_events_t *l) {
            return static_cast<uint32_t>(static_cast<EngineRig *>(l->ctx)->inEvents.size());
        };
        in.get = [](const clap_input_events_t *l, uint32_t i) -> const clap_event_header_t * {
            return &static_cast<EngineRig *>(l->ctx)->inEvents[i].header;
        };
        clap_output_events_t out{};
        out.ctx = this;
        // Accepts every event, copying exactly header.size bytes so larger event types survive
        // whole.
        out.try_push = [](const clap_output_events_t *l, const clap_event_header_t *e) {
            auto *bytes = reinterpret_cast<const uint8_t *>(e);
            static_cast<EngineRig *>(l->ctx)->outEvents.emplace_back(bytes, bytes + e->size);
            return true;
        };

        clap_process_t p{};
        p.frames_count = frames;
        p.transport = transport;
        p.audio_inputs = &inBuf;
        p.audio_outputs = &outBuf;
        p.audio_inputs_count = 1;
        p.audio_outputs_count = 1;
        p.in_events = &in;
        p.out_events = &out;

        // The callback handles only core parameter-value events, passing the cookie as a Param
        // pointer and the value narrowed to float; any other event is ignored here.
        engine->process(&p, blockPos, [this](const clap_event_header_t *e) {
            if (e->space_id == CLAP_CORE_EVENT_SPACE_ID && e->type == CLAP_EVENT_PARAM_VALUE)
            {
                auto *pv = reinterpret_cast<const clap_event_param_value_t *>(e);
                engine->handleParamValue(static_cast<Param *>(pv->cookie), pv->param_id,
                                         static_cast<float>(pv->value));
            }
        });
        // Clearing keeps one call's events from being played again in the next.
        inEvents.clear();
    }
};

/** Deterministic white noise in [-amplitude, amplitude]. */
inline std::vector<float> noise(size_t n, float amplitude, uint32_t seed)
{
    std::vector<float> r(n);
    for (auto &x : r)
    {
        // A linear congruential step; the top 24 bits, divided by 2^23 and less one, fall in [-1,
        // 1).
        seed = seed * 1664525u + 1013904223u;
        x = amplitude * (static_cast<float>(seed >> 8) / 8388608.f - 1.f);
    }
    return r;
}
} // namespace quorvel::plenna::test
