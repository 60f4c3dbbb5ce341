/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "plugin-instance.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include <clap/ext/log.h>
#include <clap/version.h>
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstunits.h>
#include <pluginterfaces/vst/vstspeaker.h>

#include "ovk/plugininfra/log.h"
#include "transport.h"
#include "utf16.h"

namespace clapvst3
{
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
const clap_input_events_t emptyInputEvents{
    nullptr, [](const clap_input_events_t *) -> uint32_t { return 0; },
    [](const clap_input_events_t *, uint32_t) -> const clap_event_header_t * { return nullptr; }};

const clap_host_log_t hostLog{[](const clap_host_t *, clap_log_severity severity, const char *msg)
                              { OVK_LOG("[{}] {}", severity, msg ? msg : ""); }};

// CLAP streams over a VST3 IBStream. Reads and writes go straight through, so the
// VST3 state holds exactly the bytes of the CLAP state.
int64_t readStream(const clap_istream_t *stream, void *buffer, uint64_t size)
{
    int32 got = 0;
    const auto chunk = int32(std::min<uint64_t>(size, INT_MAX));
    if (static_cast<IBStream *>(stream->ctx)->read(buffer, chunk, &got) != kResultOk)
        return -1;
    return got;
}

int64_t writeStream(const clap_ostream_t *stream, const void *buffer, uint64_t size)
{
    int32 written = 0;
    const auto chunk = int32(std::min<uint64_t>(size, INT_MAX));
    if (static_cast<IBStream *>(stream->ctx)->write(const_cast<void *>(buffer), chunk, &written) != kResultOk)
        return -1;
    return written;
}

SpeakerArrangement arrangementFor(uint32_t channels)
{
    switch (channels)
    {
    case 1:
        return SpeakerArr::kMono;
    case 2:
        return SpeakerArr::kStereo;
    default:
        return channels < 64 ? (SpeakerArrangement(1) << channels) - 1 : 0;
    }
}
} // namespace

const clap_host_params_t PluginInstance::hostParams{
    [](const clap_host_t *h, clap_param_rescan_flags flags)
    { PluginInstance::fromHost(h).rescanParams(flags); },
    [](const clap_host_t *, clap_id, clap_param_clear_flags) {},
    [](const clap_host_t *h) { PluginInstance::fromHost(h).flushRequested = true; }};

const clap_host_timer_support_t PluginInstance::hostTimers{
    [](const clap_host_t *h, uint32_t periodMs, clap_id *id)
    { return id && PluginInstance::fromHost(h).runLoop.addTimer(periodMs, *id); },
    [](const clap_host_t *h, clap_id id) { return PluginInstance::fromHost(h).runLoop.removeTimer(id); }};

const clap_host_posix_fd_support_t PluginInstance::hostFds{
    [](const clap_host_t *h, int fd, clap_posix_fd_flags_t)
    { return PluginInstance::fromHost(h).runLoop.addFd(fd); },
    [](const clap_host_t *h, int fd, clap_posix_fd_flags_t)
    { return PluginInstance::fromHost(h).runLoop.hasFd(fd); },
    [](const clap_host_t *h, int fd) { return PluginInstance::fromHost(h).runLoop.removeFd(fd); }};

const clap_host_gui_t PluginInstance::hostGui{
    [](const clap_host_t *) {},
    [](const clap_host_t *h, uint32_t width, uint32_t height)
    {
        auto *view = PluginInstance::fromHost(h).view;
        return view && view->requestResize(width, height);
    },
    // Showing and hiding belong to the host's window in VST3.
    [](const clap_host_t *) { return false; },
    [](const clap_host_t *) { return false; },
    [](const clap_host_t *, bool) {}};

PluginInstance::PluginInstance(const clap_plugin_factory_t *factory, std::string pluginId)
    : factory(factory), pluginId(std::move(pluginId)), runLoop(runLoopCallbacks())
{
    host.clap_version = CLAP_VERSION;
    host.host_data = this;
    host.name = "VST3 host";
    host.vendor = "";
    host.url = "";
    host.version = "1.0";
    host.get_extension = [](const clap_host_t *, const char *id) -> const void *
    {
        if (!id)
            return nullptr;
        if (!std::strcmp(id, CLAP_EXT_PARAMS))
            return &hostParams;
        if (!std::strcmp(id, CLAP_EXT_TIMER_SUPPORT))
            return &hostTimers;
        if (!std::strcmp(id, CLAP_EXT_POSIX_FD_SUPPORT))
            return &hostFds;
        if (!std::strcmp(id, CLAP_EXT_LOG))
            return &hostLog;
        if (!std::strcmp(id, CLAP_EXT_GUI))
            return &hostGui;
        return nullptr;
    };
    // VST3 has no way to deactivate from the plug-in side; a reload makes the host do it.
    host.request_restart = [](const clap_host_t *h) { fromHost(h).requestRestart(kReloadComponent); };
    host.request_process = [](const clap_host_t *) {};
    host.request_callback = [](const clap_host_t *h) { fromHost(h).callbackRequested = true; };
}

PluginInstance::~PluginInstance() { terminate(); }

RunLoopBridge::Callbacks PluginInstance::runLoopCallbacks()
{
    RunLoopBridge::Callbacks callbacks;
    callbacks.onTimer = [this](clap_id id)
    {
        if (plugin && pluginTimers)
            pluginTimers->on_timer(plugin, id);
    };
    callbacks.onFd = [this](int fd, uint32_t flags)
    {
        if (plugin && pluginFds)
            pluginFds->on_fd(plugin, fd, flags);
    };
    callbacks.idle = [this] { runMainThreadWork(); };
    return callbacks;
}

PluginInstance &PluginInstance::fromHost(const clap_host_t *h)
{
    return *static_cast<PluginInstance *>(h->host_data);
}

tresult PLUGIN_API PluginInstance::queryInterface(const TUID iid, void **obj)
{
    void *found = nullptr;
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, IPluginBase::iid) ||
        FUnknownPrivate::iidEqual(iid, IComponent::iid))
        found = static_cast<IComponent *>(this);
    else if (FUnknownPrivate::iidEqual(iid, IAudioProcessor::iid))
        found = static_cast<IAudioProcessor *>(this);
    else if (FUnknownPrivate::iidEqual(iid, IEditController::iid))
        found = static_cast<IEditController *>(this);
    else if (FUnknownPrivate::iidEqual(iid, IProcessContextRequirements::iid))
        found = static_cast<IProcessContextRequirements *>(this);
    else if (FUnknownPrivate::iidEqual(iid, IUnitInfo::iid))
        found = static_cast<IUnitInfo *>(this);
    *obj = found;
    if (!found)
        return kNoInterface;
    addRef();
    return kResultOk;
}

uint32 PLUGIN_API PluginInstance::addRef() { return ++refCount; }

uint32 PLUGIN_API PluginInstance::release()
{
    const uint32 left = --refCount;
    if (left == 0)
        delete this;
    return left;
}

tresult PLUGIN_API PluginInstance::initialize(FUnknown *context)
{
    if (plugin)
        return kResultFalse;
    uiThread = std::this_thread::get_id();
    plugin = factory->create_plugin(factory, &host, pluginId.c_str());
    if (!plugin)
        return kResultFalse;
    if (!plugin->init(plugin))
    {
        plugin->destroy(plugin);
        plugin = nullptr;
        return kResultFalse;
    }
    auto ext = [this](const char *id) { return plugin->get_extension(plugin, id); };
    pluginParams = static_cast<const clap_plugin_params_t *>(ext(CLAP_EXT_PARAMS));
    pluginState = static_cast<const clap_plugin_state_t *>(ext(CLAP_EXT_STATE));
    pluginPorts = static_cast<const clap_plugin_audio_ports_t *>(ext(CLAP_EXT_AUDIO_PORTS));
    pluginTimers = static_cast<const clap_plugin_timer_support_t *>(ext(CLAP_EXT_TIMER_SUPPORT));
    pluginFds = static_cast<const clap_plugin_posix_fd_support_t *>(ext(CLAP_EXT_POSIX_FD_SUPPORT));
    pluginNotePorts = static_cast<const clap_plugin_note_ports_t *>(ext(CLAP_EXT_NOTE_PORTS));
    pluginAsVst3 = static_cast<const clap_plugin_as_vst3_t *>(ext(CLAP_PLUGIN_AS_VST3));
    pluginGui = static_cast<const clap_plugin_gui_t *>(ext(CLAP_EXT_GUI));
    readPorts();
    params.load(plugin, pluginParams);
    hostKnows.reset(params.size());
    units.build(params);

    if (context)
    {
        hostContext = context;
        hostContext->addRef();
        Linux::IRunLoop *loop = nullptr;
        if (context->queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void **>(&loop)) == kResultOk &&
            loop)
        {
            contextRunLoop = loop;
            attachRunLoop(loop);
        }
    }
    runMainThreadWork();
    return kResultOk;
}

tresult PLUGIN_API PluginInstance::terminate()
{
    if (!plugin)
        return kResultOk;
    if (active)
        setActive(false);
    if (view)
        view->detachFromPlugin();
    runLoop.detach();
    if (contextRunLoop)
        contextRunLoop->release();
    contextRunLoop = nullptr;
    plugin->destroy(plugin);
    plugin = nullptr;
    pluginParams = nullptr;
    pluginState = nullptr;
    pluginPorts = nullptr;
    pluginTimers = nullptr;
    pluginFds = nullptr;
    pluginNotePorts = nullptr;
    pluginAsVst3 = nullptr;
    pluginGui = nullptr;
    if (componentHandler)
        componentHandler->release();
    componentHandler = nullptr;
    if (hostContext)
        hostContext->release();
    hostContext = nullptr;
    return kResultOk;
}

void PluginInstance::attachRunLoop(Linux::IRunLoop *loop) { runLoop.attach(loop); }

void PluginInstance::useFrameRunLoop(Linux::IRunLoop *loop)
{
    if (loop)
        runLoop.attach(loop);
    else if (contextRunLoop)
        runLoop.attach(contextRunLoop);
    else
        runLoop.detach();
}

void PluginInstance::viewGone(PlugView &gone)
{
    if (view == &gone)
        view = nullptr;
}

void PluginInstance::readPorts()
{
    for (bool input : {true, false})
    {
        auto &list = input ? inputBuses : outputBuses;
        list.clear();
        const uint32_t count = pluginPorts ? pluginPorts->count(plugin, input) : 0;
        for (uint32_t i = 0; i < count; ++i)
        {
            Bus bus;
            if (!pluginPorts->get(plugin, i, input, &bus.info))
                continue;
            bus.active = bus.info.flags & CLAP_AUDIO_PORT_IS_MAIN;
            list.push_back(bus);
        }
    }

    noteBuses.clear();
    const uint32_t notePorts = pluginNotePorts ? pluginNotePorts->count(plugin, true) : 0;
    for (uint32_t i = 0; i < notePorts; ++i)
    {
        clap_note_port_info_t info{};
        if (!pluginNotePorts->get(plugin, i, true, &info))
            continue;
        NoteBus bus;
        bus.name = info.name;
        // The plug-in says how many MIDI channels each port listens to; 16 without its word.
        if (pluginAsVst3 && pluginAsVst3->getNumMIDIChannels)
            bus.channels = int32(pluginAsVst3->getNumMIDIChannels(plugin, i));
        bus.main = noteBuses.empty();
        noteBuses.push_back(bus);
    }
}

std::vector<PluginInstance::Bus> &PluginInstance::buses(BusDirection dir)
{
    return dir == kInput ? inputBuses : outputBuses;
}

const clap_param_info_t *PluginInstance::paramInfo(ParamID id) const { return params.byId(id); }

bool PluginInstance::onUiThread() const { return std::this_thread::get_id() == uiThread; }

// ---------------------------------------------------------------- IComponent

tresult PLUGIN_API PluginInstance::getControllerClassId(TUID)
{
    // The component is its own controller.
    return kResultFalse;
}

tresult PLUGIN_API PluginInstance::setIoMode(IoMode) { return kResultOk; }

int32 PLUGIN_API PluginInstance::getBusCount(MediaType type, BusDirection dir)
{
    if (type == kEvent)
        return dir == kInput ? int32(noteBuses.size()) : 0;
    return type == kAudio ? int32(buses(dir).size()) : 0;
}

tresult PLUGIN_API PluginInstance::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo &bus)
{
    if (type == kEvent)
    {
        if (dir != kInput || index < 0 || index >= int32(noteBuses.size()))
            return kInvalidArgument;
        const auto &notes = noteBuses[size_t(index)];
        bus.mediaType = kEvent;
        bus.direction = kInput;
        bus.channelCount = notes.channels;
        utf8ToUtf16(notes.name.c_str(), reinterpret_cast<char16_t *>(bus.name), std::size(bus.name));
        bus.busType = notes.main ? kMain : kAux;
        bus.flags = notes.main ? BusInfo::kDefaultActive : 0;
        return kResultOk;
    }
    auto &list = buses(dir);
    if (type != kAudio || index < 0 || index >= int32(list.size()))
        return kInvalidArgument;
    const auto &port = list[size_t(index)].info;
    const bool main = port.flags & CLAP_AUDIO_PORT_IS_MAIN;
    bus.mediaType = kAudio;
    bus.direction = dir;
    bus.channelCount = int32(port.channel_count);
    utf8ToUtf16(port.name, reinterpret_cast<char16_t *>(bus.name), std::size(bus.name));
    bus.busType = main ? kMain : kAux;
    bus.flags = main ? BusInfo::kDefaultActive : 0;
    return kResultOk;
}

tresult PLUGIN_API PluginInstance::getRoutingInfo(RoutingInfo &, RoutingInfo &) { return kNotImplemented; }

tresult PLUGIN_API PluginInstance::activateBus(MediaType type, BusDirection dir, int32 index, TBool state)
{
    // Hosts send no events to an inactive event bus, so nothing needs keeping for one.
    if (type == kEvent)
        return dir == kInput && index >= 0 && index < int32(noteBuses.size()) ? kResultOk : kInvalidArgument;
    auto &list = buses(dir);
    if (type != kAudio || index < 0 || index >= int32(list.size()))
        return kInvalidArgument;
    list[size_t(index)].active = state;
    return kResultOk;
}

tresult PLUGIN_API PluginInstance::setActive(TBool state)
{
    if (!plugin)
        return kNotInitialized;
    if (state && !active)
    {
        if (silence.size() < maxFrames)
        {
            ProcessSetup setup{kRealtime, kSample32, int32(maxFrames), sampleRate};
            setupProcessing(setup);
        }
        if (!plugin->activate(plugin, sampleRate, 1, maxFrames))
            return kResultFalse;
        active = true;
        steadyTime = 0;
    }
    else if (!state && active)
    {
        stopProcessing();
        plugin->deactivate(plugin);
        active = false;
    }
    runMainThreadWork();
    return kResultOk;
}

tresult PluginInstance::setComponentStateBytes(IBStream *state)
{
    if (!plugin || !pluginState || !state)
        return kResultFalse;
    const clap_istream_t stream{state, readStream};
    const bool ok = pluginState->load(plugin, &stream);
    runMainThreadWork();
    return ok ? kResultOk : kResultFalse;
}

tresult PluginInstance::getComponentStateBytes(IBStream *state)
{
    if (!plugin || !pluginState || !state)
        return kResultFalse;
    const clap_ostream_t stream{state, writeStream};
    const bool ok = pluginState->save(plugin, &stream);
    runMainThreadWork();
    return ok ? kResultOk : kResultFalse;
}

// ---------------------------------------------------------------- IAudioProcessor

tresult PLUGIN_API PluginInstance::setBusArrangements(SpeakerArrangement *inputs, int32 numIns,
                                                      SpeakerArrangement *outputs, int32 numOuts)
{
    auto matches = [](const std::vector<Bus> &list, const SpeakerArrangement *arr, int32 n)
    {
        if (n != int32(list.size()) || (n > 0 && !arr))
            return false;
        for (int32 i = 0; i < n; ++i)
            if (arr[i] != arrangementFor(list[size_t(i)].info.channel_count))
                return false;
        return true;
    };
    return matches(inputBuses, inputs, numIns) && matches(outputBuses, outputs, numOuts) ? kResultTrue
                                                                                         : kResultFalse;
}

tresult PLUGIN_API PluginInstance::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement &arr)
{
    auto &list = buses(dir);
    if (index < 0 || index >= int32(list.size()))
        return kInvalidArgument;
    arr = arrangementFor(list[size_t(index)].info.channel_count);
    return kResultOk;
}

tresult PLUGIN_API PluginInstance::canProcessSampleSize(int32 symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API PluginInstance::setupProcessing(ProcessSetup &setup)
{
    if (active || setup.maxSamplesPerBlock <= 0 || !(setup.sampleRate > 0))
        return kResultFalse;
    sampleRate = setup.sampleRate;
    maxFrames = uint32_t(setup.maxSamplesPerBlock);

    auto channels = [](const std::vector<Bus> &list)
    {
        size_t n = 0;
        for (auto &b : list)
            n += b.info.channel_count;
        return n;
    };
    const size_t ins = channels(inputBuses), outs = channels(outputBuses);
    silence.assign(maxFrames, 0.f);
    inputCopies.assign(ins * maxFrames, 0.f);
    discard.assign(std::max<size_t>(outs, 1) * maxFrames, 0.f);
    inputPointers.assign(ins, nullptr);
    outputPointers.assign(outs, nullptr);
    clapInputs.assign(inputBuses.size(), {});
    clapOutputs.assign(outputBuses.size(), {});
    return kResultOk;
}

tresult PLUGIN_API PluginInstance::setProcessing(TBool state)
{
    if (!state)
        stopProcessing();
    return kResultOk;
}

void PluginInstance::stopProcessing()
{
    // CLAP's processing start happens lazily on the audio thread inside process;
    // VST3 gives no audio-thread call to end it, so it ends on the caller's thread.
    if (clapProcessing.exchange(false))
        plugin->stop_processing(plugin);
}

uint32 PLUGIN_API PluginInstance::getProcessContextRequirements()
{
    using R = IProcessContextRequirements::Flags;
    return R::kNeedProjectTimeMusic | R::kNeedBarPositionMusic | R::kNeedCycleMusic | R::kNeedTimeSignature |
           R::kNeedTempo | R::kNeedTransportState;
}

void PluginInstance::bindInputs(ProcessData &data, uint32_t frames)
{
    size_t pointer = 0;
    for (size_t i = 0; i < inputBuses.size(); ++i)
    {
        const uint32_t channels = inputBuses[i].info.channel_count;
        const AudioBusBuffers *hostBus =
            inputBuses[i].active && data.inputs && int32(i) < data.numInputs ? &data.inputs[i] : nullptr;
        for (uint32_t c = 0; c < channels; ++c, ++pointer)
        {
            float *source = hostBus && hostBus->channelBuffers32 && int32(c) < hostBus->numChannels
                                ? hostBus->channelBuffers32[c]
                                : nullptr;
            if (!source)
            {
                std::fill_n(silence.data(), frames, 0.f);
                inputPointers[pointer] = silence.data();
                continue;
            }
            // A host processing in place hands the same memory as an output; the plug-in
            // did not ask for that, so it reads a copy.
            if (sharesOutput(data, source))
            {
                float *copy = inputCopies.data() + pointer * maxFrames;
                std::copy_n(source, frames, copy);
                source = copy;
            }
            inputPointers[pointer] = source;
        }
        clapInputs[i] = {};
        clapInputs[i].data32 = inputPointers.data() + (pointer - channels);
        clapInputs[i].channel_count = channels;
    }
}

bool PluginInstance::sharesOutput(const ProcessData &data, const float *buffer) const
{
    for (int32 b = 0; data.outputs && b < data.numOutputs; ++b)
        for (int32 c = 0; data.outputs[b].channelBuffers32 && c < data.outputs[b].numChannels; ++c)
            if (data.outputs[b].channelBuffers32[c] == buffer)
                return true;
    return false;
}

void PluginInstance::bindOutputs(ProcessData &data)
{
    size_t pointer = 0;
    for (size_t i = 0; i < outputBuses.size(); ++i)
    {
        const uint32_t channels = outputBuses[i].info.channel_count;
        AudioBusBuffers *hostBus = data.outputs && int32(i) < data.numOutputs ? &data.outputs[i] : nullptr;
        if (hostBus)
            hostBus->silenceFlags = 0;
        for (uint32_t c = 0; c < channels; ++c, ++pointer)
        {
            float *target = outputBuses[i].active && hostBus && hostBus->channelBuffers32 &&
                                    int32(c) < hostBus->numChannels
                                ? hostBus->channelBuffers32[c]
                                : nullptr;
            outputPointers[pointer] = target ? target : discard.data() + pointer * maxFrames;
        }
        clapOutputs[i] = {};
        clapOutputs[i].data32 = outputPointers.data() + (pointer - channels);
        clapOutputs[i].channel_count = channels;
    }
}

tresult PLUGIN_API PluginInstance::process(ProcessData &data)
{
    if (!plugin || !active)
        return kNotInitialized;
    if (data.symbolicSampleSize != kSample32 || data.numSamples < 0)
        return kInvalidArgument;
    const auto frames = uint32_t(data.numSamples);
    if (frames > maxFrames)
        return kInvalidArgument;
    if (!clapProcessing.load(std::memory_order_relaxed))
    {
        if (!plugin->start_processing(plugin))
            return kResultFalse;
        clapProcessing = true;
    }

    inputEvents.fill(data.inputParameterChanges, data.inputEvents, int32_t(noteBuses.size()), params, frames);
    flushRequested = false;
    if (frames == 0)
    {
        // Parameter changes only: VST3 hosts send these with no audio, CLAP takes them as a flush.
        if (pluginParams)
            pluginParams->flush(plugin, inputEvents.list(), outputEvents.list());
        return kResultOk;
    }

    bindInputs(data, frames);
    bindOutputs(data);

    clap_event_transport_t transport{};
    if (data.processContext)
        transport = transportFromContext(*data.processContext);

    clap_process_t p{};
    p.steady_time = steadyTime;
    p.frames_count = frames;
    p.transport = data.processContext ? &transport : nullptr;
    p.audio_inputs = clapInputs.data();
    p.audio_outputs = clapOutputs.data();
    p.audio_inputs_count = uint32_t(clapInputs.size());
    p.audio_outputs_count = uint32_t(clapOutputs.size());
    p.in_events = inputEvents.list();
    p.out_events = outputEvents.list();
    const clap_process_status status = plugin->process(plugin, &p);
    steadyTime += frames;
    return status == CLAP_PROCESS_ERROR ? kResultFalse : kResultOk;
}

// ---------------------------------------------------------------- IEditController

tresult PLUGIN_API PluginInstance::setComponentState(IBStream *)
{
    // Component and controller are one object: the values are already in place.
    return kResultOk;
}

tresult PluginInstance::setControllerState(IBStream *) { return kResultOk; }

tresult PluginInstance::getControllerState(IBStream *)
{
    // Everything lives in the component state.
    return kResultOk;
}

int32 PLUGIN_API PluginInstance::getParameterCount() { return int32(params.size()); }

tresult PLUGIN_API PluginInstance::getParameterInfo(int32 paramIndex, ParameterInfo &info)
{
    const auto *p = paramIndex >= 0 ? params.byIndex(uint32_t(paramIndex)) : nullptr;
    if (!p)
        return kInvalidArgument;
    info = {};
    info.id = p->id;
    utf8ToUtf16(p->name, reinterpret_cast<char16_t *>(info.title), std::size(info.title));
    utf8ToUtf16(p->name, reinterpret_cast<char16_t *>(info.shortTitle), std::size(info.shortTitle));
    info.stepCount = ParamTable::stepCount(*p);
    info.defaultNormalizedValue = ParamTable::toNormalized(*p, p->default_value);
    info.unitId = units.unitOfParam(uint32_t(paramIndex));
    if (p->flags & CLAP_PARAM_IS_AUTOMATABLE)
        info.flags |= ParameterInfo::kCanAutomate;
    if (p->flags & CLAP_PARAM_IS_READONLY)
        info.flags |= ParameterInfo::kIsReadOnly;
    if (p->flags & CLAP_PARAM_IS_HIDDEN)
        info.flags |= ParameterInfo::kIsHidden;
    if (p->flags & CLAP_PARAM_IS_BYPASS)
        info.flags |= ParameterInfo::kIsBypass;
    if (p->flags & CLAP_PARAM_IS_ENUM)
        info.flags |= ParameterInfo::kIsList;
    if (p->flags & CLAP_PARAM_IS_PERIODIC)
        info.flags |= ParameterInfo::kIsWrapAround;
    return kResultOk;
}

tresult PLUGIN_API PluginInstance::getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                         String128 string)
{
    const auto *p = paramInfo(id);
    if (!p || !pluginParams)
        return kInvalidArgument;
    char text[128] = {};
    if (!pluginParams->value_to_text(plugin, id, ParamTable::toPlain(*p, valueNormalized), text,
                                     sizeof(text)))
        return kResultFalse;
    utf8ToUtf16(text, reinterpret_cast<char16_t *>(string), 128);
    return kResultOk;
}

tresult PLUGIN_API PluginInstance::getParamValueByString(ParamID id, TChar *string,
                                                         ParamValue &valueNormalized)
{
    const auto *p = paramInfo(id);
    if (!p || !pluginParams || !string)
        return kInvalidArgument;
    double plain = 0;
    const auto text = utf16ToUtf8(reinterpret_cast<const char16_t *>(string));
    if (!pluginParams->text_to_value(plugin, id, text.c_str(), &plain))
        return kResultFalse;
    valueNormalized = ParamTable::toNormalized(*p, plain);
    return kResultOk;
}

ParamValue PLUGIN_API PluginInstance::normalizedParamToPlain(ParamID id, ParamValue valueNormalized)
{
    const auto *p = paramInfo(id);
    return p ? ParamTable::toPlain(*p, valueNormalized) : valueNormalized;
}

ParamValue PLUGIN_API PluginInstance::plainParamToNormalized(ParamID id, ParamValue plainValue)
{
    const auto *p = paramInfo(id);
    return p ? ParamTable::toNormalized(*p, plainValue) : plainValue;
}

ParamValue PLUGIN_API PluginInstance::getParamNormalized(ParamID id)
{
    const auto *p = paramInfo(id);
    double plain = 0;
    if (!p || !pluginParams || !pluginParams->get_value(plugin, id, &plain))
        return 0;
    const double value = ParamTable::toNormalized(*p, plain);
    hostKnows.note(params.indexOf(*p), value);
    return value;
}

tresult PLUGIN_API PluginInstance::setParamNormalized(ParamID id, ParamValue value)
{
    // The host sends the same change to the processor through process, where it lands
    // sample-accurately; the controller side keeps no copy of its own.
    const auto *p = paramInfo(id);
    if (!p)
        return kInvalidArgument;
    hostKnows.note(params.indexOf(*p), value);
    return kResultOk;
}

tresult PLUGIN_API PluginInstance::setComponentHandler(IComponentHandler *handler)
{
    if (handler == componentHandler)
        return kResultOk;
    if (componentHandler)
        componentHandler->release();
    componentHandler = handler;
    if (componentHandler)
        componentHandler->addRef();
    runMainThreadWork();
    return kResultOk;
}

IPlugView *PLUGIN_API PluginInstance::createView(FIDString name)
{
    // One editor at a time, as CLAP allows.
    if (!plugin || !pluginGui || view || !name || std::strcmp(name, ViewType::kEditor) != 0 ||
        !pluginGui->is_api_supported(plugin, CLAP_WINDOW_API_X11, false))
        return nullptr;
    view = new PlugView(*this, plugin, pluginGui);
    return view;
}

// ---------------------------------------------------------------- IUnitInfo

int32 PLUGIN_API PluginInstance::getUnitCount() { return int32(units.size()); }

tresult PLUGIN_API PluginInstance::getUnitInfo(int32 unitIndex, UnitInfo &info)
{
    const auto *unit = unitIndex >= 0 ? units.byIndex(uint32_t(unitIndex)) : nullptr;
    if (!unit)
        return kInvalidArgument;
    info = {};
    info.id = unit->id;
    info.parentUnitId = unit->parentId;
    info.programListId = kNoProgramListId;
    utf8ToUtf16(unit->name.c_str(), reinterpret_cast<char16_t *>(info.name), std::size(info.name));
    return kResultOk;
}

// ---------------------------------------------------------------- host services

void PluginInstance::rescanParams(clap_param_rescan_flags flags)
{
    int32 restart = 0;
    // Texts follow values: with values asked for too, only a value the host does not
    // have makes news (a state the host set itself and read back makes none).
    if (flags & CLAP_PARAM_RESCAN_VALUES ? !hostHasValues() : (flags & CLAP_PARAM_RESCAN_TEXT) != 0)
        restart |= kParamValuesChanged;
    if (flags & (CLAP_PARAM_RESCAN_INFO | CLAP_PARAM_RESCAN_ALL))
        restart |= kParamValuesChanged | kParamTitlesChanged;
    // Ranges and the list itself may only change while inactive, when no audio thread reads the table.
    if ((flags & CLAP_PARAM_RESCAN_ALL) && !active)
    {
        params.load(plugin, pluginParams);
        hostKnows.reset(params.size());
        units.build(params);
    }
    requestRestart(restart);
}

bool PluginInstance::hostHasValues() const
{
    for (uint32_t i = 0; i < params.size(); ++i)
    {
        const auto *p = params.byIndex(i);
        // Hosts keep copies of what they can automate, and of the rest only what they
        // read (Ardour reads none of it): a value never had is news only for the first.
        if (!hostKnows.known(i) && !(p->flags & CLAP_PARAM_IS_AUTOMATABLE))
            continue;
        double plain = 0;
        if (!pluginParams || !pluginParams->get_value(plugin, p->id, &plain) ||
            !hostKnows.same(i, ParamTable::toNormalized(*p, plain)))
            return false;
    }
    return true;
}

void PluginInstance::requestRestart(int32 flags) { pendingRestartFlags |= flags; }

void PluginInstance::runMainThreadWork()
{
    // Re-entering the plug-in from inside one of its own calls is what this defers, so
    // nested calls (a restart answered synchronously by the host) only queue.
    if (!plugin || inMainThreadWork || !onUiThread())
        return;
    inMainThreadWork = true;
    if (callbackRequested.exchange(false))
        plugin->on_main_thread(plugin);
    // While active, the next process call does the flush on the audio thread.
    if (!active && pluginParams && flushRequested.exchange(false))
        pluginParams->flush(plugin, &emptyInputEvents, outputEvents.list());
    deliverEdits();
    if (const int32 flags = pendingRestartFlags.exchange(0); flags && componentHandler)
        componentHandler->restartComponent(flags);
    inMainThreadWork = false;
}

void PluginInstance::deliverEdits()
{
    Edit edit;
    while (edits.pop(edit))
    {
        if (!componentHandler)
            continue;
        switch (edit.kind)
        {
        case Edit::Kind::Begin:
            if (openGestures.insert(edit.id).second)
                componentHandler->beginEdit(edit.id);
            break;
        case Edit::Kind::End:
            if (openGestures.erase(edit.id))
                componentHandler->endEdit(edit.id);
            break;
        case Edit::Kind::Value:
        {
            const auto *p = paramInfo(edit.id);
            if (!p)
                break;
            // VST3 wants every change inside a gesture; a lone value gets one of its own.
            const bool lone = !openGestures.count(edit.id);
            if (lone)
                componentHandler->beginEdit(edit.id);
            const double value = ParamTable::toNormalized(*p, edit.value);
            hostKnows.note(params.indexOf(*p), value);
            componentHandler->performEdit(edit.id, value);
            if (lone)
                componentHandler->endEdit(edit.id);
            break;
        }
        }
    }
}
} // namespace clapvst3
