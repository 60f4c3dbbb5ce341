/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "tiny-plugin.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace plenna::tinyplugin
{
namespace
{
// A stereo gain plug-in on the CLAP helper base. init registers a 20 ms timer and a pipe read
// descriptor when the host offers them, and the destructor unregisters whatever stayed registered.
// process applies input events at their sample times through handleEvent, which sets the gain,
// echoes the event and throws for the boom id; paramsFlush runs the same path outside processing.
// State is the text gain=<value> with its NUL, and stateLoad asks the host for a value rescan and
// a main-thread callback, which then rescans texts.
const char *const features[] = {"audio-effect", nullptr};
// Only its address matters: extension() returns it as the answer for extraExtensionId.
const int extraExtension = 0;

bool parseGain(const char *text, double *value)
{
    char *end = nullptr;
    const double v = std::strtod(text, &end);
    // Rejects empty text, trailing characters and values outside 0..2; the negated range test also
    // turns NaN away. For example "1.5" passes, but "1.5x" stops at 'x' and fails.
    if (end == text || *end != '\0' || !(v >= 0.0 && v <= 2.0))
        return false;
    *value = v;
    return true;
}
} // namespace

const clap_plugin_descriptor *descriptor() noexcept
{
    static const clap_plugin_descriptor desc{
        CLAP_VERSION, pluginId, "Tiny Gain", "Plenna tests", "", "", "", "1.0.0", "A gain for testing the CLAP layer",
        features};
    return &desc;
}

TinyPlugin::TinyPlugin(const clap_host *host) noexcept : Plugin(descriptor(), host) {}

TinyPlugin::~TinyPlugin()
{
    // Only what init left registered is undone: a failed timer registration leaves the invalid id,
    // and a failed pipe setup resets both ends to -1.
    if (_timerId != CLAP_INVALID_ID)
        _host.timerSupportUnregister(_timerId);
    if (_pipe[0] >= 0)
    {
        _host.posixFdSupportUnregister(_pipe[0]);
        ::close(_pipe[0]);
        ::close(_pipe[1]);
    }
}

bool TinyPlugin::init()
{
    if (_host.canUseTimerSupport() && !_host.timerSupportRegister(20, &_timerId))
        _timerId = CLAP_INVALID_ID;
    // The pipe is kept only when the host registers its read end; otherwise both ends are closed
    // and set to -1, so the destructor skips them. Init succeeds either way.
    if (_host.canUsePosixFdSupport() && ::pipe(_pipe) == 0 &&
        !_host.posixFdSupportRegister(_pipe[0], CLAP_POSIX_FD_READ))
    {
        ::close(_pipe[0]);
        ::close(_pipe[1]);
        _pipe[0] = _pipe[1] = -1;
    }
    return true;
}

bool TinyPlugin::activate(double sampleRate, uint32_t, uint32_t)
{
    _sampleRate = sampleRate;
    return true;
}

void TinyPlugin::deactivate()
{
    log(CLAP_LOG_DEBUG, "tiny: deactivated");
}

void TinyPlugin::handleEvent(const clap_event_header *event, const clap_output_events *out)
{
    if (event->space_id != CLAP_CORE_EVENT_SPACE_ID || event->type != CLAP_EVENT_PARAM_VALUE)
        return;
    auto value = reinterpret_cast<const clap_event_param_value *>(event);
    if (value->param_id == boomId)
        throw std::runtime_error("boom");
    if (value->param_id != gainId)
        return;
    _gain = static_cast<float>(value->value);
    // Echo, so that the tests see output events travel.
    clap_event_param_value echo = *value;
    // The echo keeps the input's time, id and value, but its cookie is cleared.
    echo.cookie = nullptr;
    out->try_push(out, &echo.header);
}

clap_process_status TinyPlugin::process(const clap_process *process)
{
    const uint32_t eventCount = process->in_events->size(process->in_events);
    uint32_t next = 0;
    // An event is handled just before the first sample whose index reaches its time. With 8
    // frames, an event at time 3 changes the gain for samples 3..7. The inner loop stops at the
    // first event still in the future, so it relies on events arriving in time order.
    for (uint32_t i = 0; i < process->frames_count; ++i)
    {
        for (; next < eventCount; ++next)
        {
            auto event = process->in_events->get(process->in_events, next);
            if (event->time > i)
                break;
            handleEvent(event, process->out_events);
        }
        for (uint32_t c = 0; c < 2; ++c)
            process->audio_outputs[0].data32[c][i] = process->audio_inputs[0].data32[c][i] * _gain;
    }
    // Events timed at or past frames_count still run after the audio, so none are dropped.
    for (; next < eventCount; ++next)
        handleEvent(process->in_events->get(process->in_events, next), process->out_events);
    return CLAP_PROCESS_CONTINUE;
}

void TinyPlugin::onMainThread()
{
    _host.paramsRescan(CLAP_PARAM_RESCAN_TEXT);
}

const void *TinyPlugin::extension(const char *id)
{
    return std::strcmp(id, extraExtensionId) == 0 ? &extraExtension : nullptr;
}

bool TinyPlugin::stateSave(const clap_ostream *stream)
{
    char text[64];
    const int length = std::snprintf(text, sizeof(text), "gain=%.6f", static_cast<double>(_gain));
    // snprintf returns the length without the NUL, so adding 1 writes the terminator too:
    // "gain=1.000000" is 13 characters and 14 bytes on the stream.
    const auto total = static_cast<uint64_t>(length) + 1; // with the NUL byte
    for (uint64_t written = 0; written < total;)
    {
        const int64_t n = stream->write(stream, text + written, total - written);
        // After a short write the loop sends the rest; a zero or negative count ends the save as a
        // failure.
        if (n <= 0)
            return false;
        written += static_cast<uint64_t>(n);
    }
    return true;
}

bool TinyPlugin::stateLoad(const clap_istream *stream)
{
    std::string text;
    char buffer[16];
    for (;;)
    {
        const int64_t n = stream->read(stream, buffer, sizeof(buffer));
        if (n < 0)
            return false;
        if (n == 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    // Drops the NUL that stateSave writes, so text without one loads as well.
    if (!text.empty() && text.back() == '\0')
        text.pop_back();
    double value = 0;
    // rfind at position 0 checks only the prefix; the text after its five characters must pass
    // parseGain.
    if (text.rfind("gain=", 0) != 0 || !parseGain(text.c_str() + 5, &value))
        return false;
    _gain = static_cast<float>(value);
    _host.paramsRescan(CLAP_PARAM_RESCAN_VALUES);
    _host.requestCallback();
    return true;
}

bool TinyPlugin::audioPortsInfo(uint32_t index, bool isInput, clap_audio_port_info *info) const
{
    *info = {};
    // The index is not read, since each direction has one port; input and output get different
    // ids.
    info->id = isInput ? 1 : 2;
    std::snprintf(info->name, sizeof(info->name), "%s", isInput ? "In" : "Out");
    info->flags = CLAP_AUDIO_PORT_IS_MAIN;
    info->channel_count = 2;
    info->port_type = CLAP_PORT_STEREO;
    info->in_place_pair = CLAP_INVALID_ID;
    return true;
}

bool TinyPlugin::paramsInfo(uint32_t paramIndex, clap_param_info *info) const
{
    *info = {};
    // Any index other than 0 describes the boom parameter, a stepped 0..1 switch with default 0.
    const bool isGain = paramIndex == 0;
    info->id = isGain ? gainId : boomId;
    info->flags = isGain ? CLAP_PARAM_IS_AUTOMATABLE : CLAP_PARAM_IS_STEPPED;
    // The cookie is the gain field's address; const_cast is needed because this method is const.
    info->cookie = isGain ? const_cast<float *>(&_gain) : nullptr;
    std::snprintf(info->name, sizeof(info->name), "%s", isGain ? "Gain" : "Boom");
    std::snprintf(info->module, sizeof(info->module), "%s", "Tiny");
    info->min_value = 0;
    info->max_value = isGain ? 2 : 1;
    info->default_value = isGain ? 1 : 0;
    return true;
}

bool TinyPlugin::paramsValue(clap_id paramId, double *value)
{
    if (paramId != gainId)
        return false;
    *value = _gain;
    return true;
}

bool TinyPlugin::paramsValueToText(clap_id paramId, double value, char *display, uint32_t size)
{
    if (paramId != gainId)
        return false;
    std::snprintf(display, size, "%.3f", value);
    return true;
}

bool TinyPlugin::paramsTextToValue(clap_id paramId, const char *display, double *value)
{
    if (std::strcmp(display, throwText) == 0)
        throw std::runtime_error("boom");
    // Only gainId text converts, within the same 0..2 range that a loaded state must meet.
    return paramId == gainId && parseGain(display, value);
}

void TinyPlugin::paramsFlush(const clap_input_events *in, const clap_output_events *out)
{
    for (uint32_t i = 0, n = in->size(in); i < n; ++i)
        handleEvent(in->get(in, i), out);
}

void TinyPlugin::onTimer(clap_id timerId)
{
    const std::string line = "tiny: timer " + std::to_string(timerId);
    log(CLAP_LOG_DEBUG, line.c_str());
}

void TinyPlugin::onPosixFd(int fd, clap_posix_fd_flags_t flags)
{
    const std::string line = "tiny: fd " + std::to_string(fd) + " flags " + std::to_string(flags);
    log(CLAP_LOG_DEBUG, line.c_str());
}

bool TinyPlugin::guiIsApiSupported(const char *api, bool isFloating)
{
    return !isFloating && std::strcmp(api, CLAP_WINDOW_API_X11) == 0;
}

bool TinyPlugin::guiCreate(const char *api, bool isFloating)
{
    if (api && std::strcmp(api, throwText) == 0)
        throw 42; // not a std::exception: the base must catch anything
    return true;
}

void TinyPlugin::guiDestroy()
{
    log(CLAP_LOG_DEBUG, "tiny: editor destroyed");
}

} // namespace plenna::tinyplugin
