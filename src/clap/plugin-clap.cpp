/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "plugin-clap.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ovk/plugininfra/log.h"

namespace quorvel::plenna::clapimpl
{
namespace
{
/**
 * Copies text into a fixed field of `capacity` bytes, cut to at most `maxChars`
 * (and capacity - 1) bytes; the rest of the field is zero.
 */
void copyCut(char *dest, size_t capacity, std::string_view text, size_t maxChars = SIZE_MAX)
{
    std::memset(dest, 0, capacity);
    std::memcpy(dest, text.data(), std::min({text.size(), capacity - 1, maxChars}));
}

std::string_view trimmed(std::string_view s)
{
    constexpr std::string_view blanks{" \t\r\n"};
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

/**
 * The step of a stepped parameter whose shown text is `text` (trimmed, in any case):
 * labelled steps ("Serial", "Each Bar", "On") have no parser of their own, yet
 * hosts hand those very texts back.
 */
std::optional<float> stepShowingText(const ovk::basic_blocks::params::ParamMetaData &meta,
                                     std::string_view text)
{
    if (!(meta.flags & CLAP_PARAM_IS_STEPPED))
        return std::nullopt;
    const auto wanted = trimmed(text);
    for (float step = meta.minVal; step <= meta.maxVal; step += 1.f)
    {
        const auto shown = meta.valueToString(step, {});
        if (shown && equalIgnoringCase(trimmed(*shown), wanted))
            return step;
    }
    return std::nullopt;
}

uint32_t vst3_getNumMIDIChannels(const clap_plugin_t *, uint32_t) { return 16; }
uint32_t vst3_supportedNoteExpressions(const clap_plugin_t *) { return 6; }
} // namespace

const clap_plugin_as_vst3_t Plenna::v3p{vst3_getNumMIDIChannels, vst3_supportedNoteExpressions};

Plenna::Plenna(const clap_host_t *host)
    : Plugin(getDescriptor(), host), engine(std::make_unique<Engine>())
{
    engine->clapHost = host;
}

bool Plenna::activate(double sampleRate, uint32_t, uint32_t) noexcept
{
    engine->setSampleRate(sampleRate);
    engine->diagnostics.print();
    outputDelay.clear();
    // The first call starts with a control block, as a new instance's does: the filters
    // were just set up from silence and are designed there, before any sample runs.
    blockPos = 0;
    return true;
}

clap_process_status Plenna::process(const clap_process_t *process) noexcept
{
    const auto status = engine->process(process, blockPos,
                                        [this](const clap_event_header_t *e) { handleEvent(e); });
    // The engine takes a new Oversample setting only at the start of a call, so what it
    // says now is the path the whole call ran.
    alignOutputLatency(process, engine->oversampling);
    return status;
}

void Plenna::reset() noexcept
{
    engine->clearSound();
    outputDelay.clear();
}

void Plenna::onMainThread() noexcept { engine->onMainThread(); }

const void *Plenna::extension(const char *id) noexcept
{
    if (id && std::strcmp(id, CLAP_PLUGIN_AS_VST3) == 0)
        return &v3p;
    return nullptr;
}

bool Plenna::audioPortsInfo(uint32_t index, bool isInput,
                            clap_audio_port_info_t *info) const noexcept
{
    info->id = (isInput ? 75314 : 76192) + index;
    copyCut(info->name, sizeof(info->name), isInput ? "Main Input" : "Main Out");
    info->flags = CLAP_AUDIO_PORT_IS_MAIN;
    info->channel_count = 2;
    info->port_type = CLAP_PORT_STEREO;
    info->in_place_pair = CLAP_INVALID_ID;
    return true;
}

uint32_t Plenna::paramsCount() const noexcept
{
    return static_cast<uint32_t>(engine->patch.params.size());
}

bool Plenna::paramsInfo(uint32_t paramIndex, clap_param_info_t *info) const noexcept
{
    constexpr size_t textLimit{254};
    const auto *p = engine->patch.params[paramIndex];
    info->id = p->meta.id;
    info->flags = p->meta.flags;
    // The host hands the cookie back in its events: it saves the id lookup there.
    info->cookie = const_cast<Param *>(p);
    copyCut(info->name, sizeof(info->name), p->meta.name, textLimit);
    copyCut(info->module, sizeof(info->module), p->meta.groupName, textLimit);
    info->min_value = p->meta.minVal;
    info->max_value = p->meta.maxVal;
    info->default_value = p->meta.defaultVal;
    return true;
}

Param *Plenna::findParam(clap_id paramId) const noexcept
{
    auto it = engine->patch.paramMap.find(paramId);
    return it == engine->patch.paramMap.end() ? nullptr : it->second;
}

bool Plenna::paramsValue(clap_id paramId, double *value) noexcept
{
    auto *p = findParam(paramId);
    if (!p)
        return false;
    // What was sent and not yet applied (a state loaded while the host does not
    // process) answers, else the engine's value, read whole.
    *value = engine->valueSeenByMain(*p);
    return true;
}

bool Plenna::paramsValueToText(clap_id paramId, double value, char *display,
                               uint32_t size) noexcept
{
    auto *p = findParam(paramId);
    if (!p || size == 0)
        return false;
    try
    {
        auto text = p->meta.valueToString(static_cast<float>(value),
                                          ovk::basic_blocks::params::ParamMetaData::FeatureState{});
        if (!text)
            return false;
        copyCut(display, size, *text);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

bool Plenna::paramsTextToValue(clap_id paramId, const char *display, double *value) noexcept
{
    auto *p = findParam(paramId);
    if (!p)
        return false;
    try
    {
        std::string errMsg;
        auto v = p->meta.valueFromString(display, errMsg,
                                         ovk::basic_blocks::params::ParamMetaData::FeatureState{});
        if (!v)
            v = stepShowingText(p->meta, display);
        if (!v)
            return false;
        *value = *v;
        return true;
    }
    catch (...)
    {
        return false;
    }
}

void Plenna::paramsFlush(const clap_input_events_t *in, const clap_output_events_t *out) noexcept
{
    // The main thread's messages first and the host's events after, as a control block
    // takes them: the host's values are the newer ones.
    engine->processUIQueue(out);
    const auto n = in->size(in);
    for (uint32_t i = 0; i < n; ++i)
    {
        const auto *evt = in->get(in, i);
        if (!evt)
            break;
        handleEvent(evt);
    }
    // While inactive no control block runs the glides; while active they run when the
    // host processes again, and until then the values read and saved are where they end.
    if (!isActive())
    {
        engine->landGlides();
        engine->diagnostics.print();
    }
}

bool Plenna::handleEvent(const clap_event_header_t *evt) noexcept
{
    if (evt->space_id != CLAP_CORE_EVENT_SPACE_ID)
        return true;
    if (evt->type == CLAP_EVENT_PARAM_VALUE)
    {
        const auto *pv = reinterpret_cast<const clap_event_param_value_t *>(evt);
        engine->handleParamValue(static_cast<Param *>(pv->cookie), pv->param_id,
                                 static_cast<float>(pv->value));
        return true;
    }
    if (!reportedEventTypes.test(evt->type))
    {
        reportedEventTypes.set(evt->type);
        PLENNA_ENGINE_LOG(*engine, "Unknown inbound event of type {}", evt->type);
    }
    return true;
}

} // namespace quorvel::plenna::clapimpl
