/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "plenna/testhost/plugin-instance.h"

#include <cstring>

namespace plenna::testhost
{

// Fails with a reason for a null factory or when create_plugin returns null. The plug-in is not
// yet initialised, so the caller must call init. The host is held by reference and must outlive
// the instance.
std::unique_ptr<PluginInstance> PluginInstance::create(TestHost &host, const clap_plugin_factory *factory,
                                                       const char *pluginId, std::string *error)
{
    auto fail = [&](const char *why) {
        if (error)
            *error = why;
        return nullptr;
    };
    if (!factory)
        return fail("the library has no plug-in factory");
    const clap_plugin *plugin = factory->create_plugin(factory, host.clapHost(), pluginId);
    if (!plugin)
        return fail("the factory created no plug-in for that id");
    return std::make_unique<PluginInstance>(host, plugin);
}

PluginInstance::PluginInstance(TestHost &host, const clap_plugin *plugin) noexcept : _host(host), _plugin(plugin) {}

// Unwinds the lifecycle in the order CLAP requires: stop processing, then deactivate, then
// destroy.
PluginInstance::~PluginInstance()
{
    if (_processing)
        stopProcessing();
    if (_active)
        deactivate();
    _plugin->destroy(_plugin);
}

bool PluginInstance::init()
{
    return _plugin->init(_plugin);
}

bool PluginInstance::activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames)
{
    const bool ok = _plugin->activate(_plugin, sampleRate, minFrames, maxFrames);
    // A failed activate on an already active instance leaves the flag set.
    _active = _active || ok;
    return ok;
}

void PluginInstance::deactivate()
{
    _plugin->deactivate(_plugin);
    _active = false;
    // Deactivation also ends processing, so the destructor will not call stop_processing
    // afterwards.
    _processing = false;
}

bool PluginInstance::startProcessing()
{
    // The scope makes the host's thread check report the audio thread for the duration of the
    // plug-in's call.
    TestHost::AudioThreadScope audio;
    const bool ok = _plugin->start_processing(_plugin);
    _processing = _processing || ok;
    return ok;
}

void PluginInstance::stopProcessing()
{
    TestHost::AudioThreadScope audio;
    _plugin->stop_processing(_plugin);
    _processing = false;
}

void PluginInstance::reset()
{
    TestHost::AudioThreadScope audio;
    _plugin->reset(_plugin);
}

clap_process_status PluginInstance::process(const float *inLeft, const float *inRight, float *outLeft, float *outRight,
                                            uint32_t frames, const InputEvents &in, OutputEvents &out,
                                            const clap_event_transport *transport)
{
    // The ABI's buffers are not const: a plug-in may process in place.
    float *inputs[2] = {const_cast<float *>(inLeft), const_cast<float *>(inRight)};
    float *outputs[2] = {outLeft, outRight};
    // One stereo input port and one stereo output port, with no 64-bit buffers, zero latency and
    // no channel marked constant.
    clap_audio_buffer input{inputs, nullptr, 2, 0, 0};
    clap_audio_buffer output{outputs, nullptr, 2, 0, 0};

    clap_process proc{};
    proc.steady_time = _steadyTime;
    proc.frames_count = frames;
    proc.transport = transport;
    proc.audio_inputs = &input;
    proc.audio_outputs = &output;
    proc.audio_inputs_count = 1;
    proc.audio_outputs_count = 1;
    proc.in_events = in.clap();
    proc.out_events = out.clap();

    TestHost::AudioThreadScope audio;
    const auto status = _plugin->process(_plugin, &proc);
    // steady_time counts every frame handed to process since construction, whatever status came
    // back.
    _steadyTime += frames;
    return status;
}

void PluginInstance::flushParams(const InputEvents &in, OutputEvents &out)
{
    auto params = extension<clap_plugin_params>(CLAP_EXT_PARAMS);
    if (!params)
        return;
    // While active, flush belongs to the audio thread, so the thread check must answer
    // accordingly. While inactive it runs as a main-thread call.
    if (_active)
    {
        TestHost::AudioThreadScope audio;
        params->flush(_plugin, in.clap(), out.clap());
    }
    else
    {
        params->flush(_plugin, in.clap(), out.clap());
    }
}

bool PluginInstance::runMainThreadCallback()
{
    // The pending flag is cleared before the callback runs, so several requests made before this
    // point collapse into one on_main_thread call. A request made during the callback waits for
    // the next call.
    if (!_host.takeCallbackRequest())
        return false;
    _plugin->on_main_thread(_plugin);
    return true;
}

size_t PluginInstance::fireTimers()
{
    auto timerSupport = extension<clap_plugin_timer_support>(CLAP_EXT_TIMER_SUPPORT);
    if (!timerSupport)
        return 0;
    // Fires every timer in a snapshot once, whatever its period, so timers a callback registers or
    // removes do not change this round. Without the extension nothing fires and the answer is 0.
    const auto timers = _host.timers();
    for (const auto &[id, period] : timers)
        timerSupport->on_timer(_plugin, id);
    return timers.size();
}

void PluginInstance::fireTimer(clap_id id)
{
    // Silently does nothing when the plug-in lacks timer support; fireFd behaves the same for
    // descriptors.
    if (auto timerSupport = extension<clap_plugin_timer_support>(CLAP_EXT_TIMER_SUPPORT))
        timerSupport->on_timer(_plugin, id);
}

void PluginInstance::fireFd(int fd, clap_posix_fd_flags_t flags)
{
    if (auto fdSupport = extension<clap_plugin_posix_fd_support>(CLAP_EXT_POSIX_FD_SUPPORT))
        fdSupport->on_fd(_plugin, fd, flags);
}

uint32_t PluginInstance::paramCount() const
{
    auto params = extension<clap_plugin_params>(CLAP_EXT_PARAMS);
    // A plug-in without the params extension reports 0 parameters, and the queries below answer
    // nothing.
    return params ? params->count(_plugin) : 0;
}

std::optional<clap_param_info> PluginInstance::paramInfo(uint32_t index) const
{
    auto params = extension<clap_plugin_params>(CLAP_EXT_PARAMS);
    clap_param_info info{};
    if (!params || !params->get_info(_plugin, index, &info))
        return std::nullopt;
    return info;
}

std::optional<double> PluginInstance::paramValue(clap_id id) const
{
    auto params = extension<clap_plugin_params>(CLAP_EXT_PARAMS);
    double value = 0;
    if (!params || !params->get_value(_plugin, id, &value))
        return std::nullopt;
    return value;
}

std::optional<std::string> PluginInstance::valueToText(clap_id id, double value, uint32_t bufferSize) const
{
    auto params = extension<clap_plugin_params>(CLAP_EXT_PARAMS);
    // Exactly the given size, so that the sanitizer build catches a plug-in
    // writing beyond it.
    std::vector<char> buffer(bufferSize > 0 ? bufferSize : 1, '\0');
    if (!params || !params->value_to_text(_plugin, id, value, buffer.data(), bufferSize))
        return std::nullopt;
    // strnlen bounds the scan, so a plug-in that leaves no terminator cannot make this read past
    // the buffer.
    return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

std::optional<double> PluginInstance::textToValue(clap_id id, const std::string &text) const
{
    auto params = extension<clap_plugin_params>(CLAP_EXT_PARAMS);
    double value = 0;
    if (!params || !params->text_to_value(_plugin, id, text.c_str(), &value))
        return std::nullopt;
    return value;
}

std::optional<std::vector<uint8_t>> PluginInstance::saveState(StreamKnobs knobs) const
{
    auto state = extension<clap_plugin_state>(CLAP_EXT_STATE);
    // The knobs can make writes short, stalled or failing. What comes back depends on how the
    // plug-in reacts: any true save returns whatever bytes the stream accepted.
    MemoryOStream stream(knobs);
    if (!state || !state->save(_plugin, stream.clap()))
        return std::nullopt;
    return stream.bytes();
}

bool PluginInstance::loadState(std::vector<uint8_t> bytes, StreamKnobs knobs)
{
    MemoryIStream stream(std::move(bytes), knobs);
    return loadState(stream);
}

// Takes an existing stream so a test can check its position and call count after the load.
bool PluginInstance::loadState(const MemoryIStream &stream)
{
    auto state = extension<clap_plugin_state>(CLAP_EXT_STATE);
    return state && state->load(_plugin, stream.clap());
}

std::optional<uint32_t> PluginInstance::latency() const
{
    auto latency = extension<clap_plugin_latency>(CLAP_EXT_LATENCY);
    if (!latency)
        return std::nullopt;
    // Answers nothing when the plug-in has no latency extension, otherwise its value as is.
    return latency->get(_plugin);
}

} // namespace plenna::testhost
