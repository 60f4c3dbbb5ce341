/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "plugin-instance.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstunits.h>

#include "utf16.h"

namespace clapvst3
{
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
/**
 * A CLAP stream over a VST3 IBStream. Reads and writes go straight through, so the
 * VST3 state holds exactly the bytes of the CLAP state. A read the host reports as
 * failed still hands over the bytes it moved; the stream ends there.
 */
struct HostStream
{
    // Borrowed from the caller for one load or save only; the struct takes no reference on it and
    // must not outlive the call that made it.
    IBStream *stream;
    // Set by the first read the host reports as failed. From then on every read returns -1 without
    // touching the host stream, so the plug-in sees an error right after any partial bytes.
    bool failed{false};

    // IBStream counts in int32, so a request is cut to at most INT_MAX bytes and may return fewer
    // than asked. A CLAP reader loops for the rest. For example, a request of 3 GiB reads at most
    // 2147483647 bytes in this call.
    static int64_t read(const clap_istream_t *s, void *buffer, uint64_t size)
    {
        auto &self = *static_cast<HostStream *>(s->ctx);
        if (self.failed)
            return -1;
        int32 got = 0;
        const auto chunk = int32(std::min<uint64_t>(size, INT_MAX));
        // On a failed read with some bytes moved, those bytes are returned, clamped to the chunk
        // in case the host reports more than it was asked for. With none moved, the result is -1
        // at once.
        if (self.stream->read(buffer, chunk, &got) != kResultOk)
        {
            self.failed = true;
            return got > 0 ? std::min<int64_t>(got, chunk) : -1;
        }
        // A successful read of 0 bytes returns 0, which a CLAP reader takes as the end of the
        // stream.
        return got;
    }

    // Writes use the same INT_MAX chunking as reads. A failure returns -1 but is not remembered,
    // so a later write still reaches the host stream.
    static int64_t write(const clap_ostream_t *s, const void *buffer, uint64_t size)
    {
        auto &self = *static_cast<HostStream *>(s->ctx);
        int32 written = 0;
        const auto chunk = int32(std::min<uint64_t>(size, INT_MAX));
        // IBStream::write takes a non-const pointer; the buffer is only read.
        if (self.stream->write(const_cast<void *>(buffer), chunk, &written) != kResultOk)
            return -1;
        return written;
    }
};
} // namespace

// The run loop is built from runLoopCallbacks(), whose lambdas capture this. setUpHost fills the
// host record before initialize hands &host to the factory, so the plug-in never sees an empty
// record.
PluginInstance::PluginInstance(const clap_plugin_factory_t *factory, std::string pluginId)
    : factory(factory), pluginId(std::move(pluginId)), runLoop(runLoopCallbacks())
{
    setUpHost();
    processCallNanos = processCallTime().count();
}

// terminate returns kResultOk at once when no plug-in exists. Destroying an instance that was
// never initialized, or was already terminated, therefore does no further teardown.
PluginInstance::~PluginInstance() { terminate(); }

// One object answers for the component, processor, controller, context requirements and unit info.
// FUnknown and IPluginBase both give the IComponent pointer, so every query for the base identity
// returns the same address. A hit adds a reference the caller must release. A miss writes null and
// returns kNoInterface.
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
    // At zero the object deletes itself. The returned count is read from the local copy, because
    // the members are gone by then.
    const uint32 left = --refCount;
    if (left == 0)
        delete this;
    return left;
}

// A second initialize while a plug-in exists returns kResultFalse. The thread that calls
// initialize becomes the UI thread for every later onUiThread check.
tresult PLUGIN_API PluginInstance::initialize(FUnknown *context)
{
    return hostCallResult(
        [&]
        {
            if (plugin)
                return kResultFalse;
            uiThread = std::this_thread::get_id();
            plugin = factory->create_plugin(factory, &host, pluginId.c_str());
            if (!plugin)
                return kResultFalse;
            // A plug-in that fails init is destroyed and the pointer cleared, so terminate later
            // finds nothing to tear down.
            if (!plugin->init(plugin))
            {
                plugin->destroy(plugin);
                plugin = nullptr;
                return kResultFalse;
            }
            // Each extension may be null, and every user checks before calling. readPorts and
            // loadParams must follow, since they read the ports and params extensions.
            auto ext = [this](const char *id) { return plugin->get_extension(plugin, id); };
            pluginParams = static_cast<const clap_plugin_params_t *>(ext(CLAP_EXT_PARAMS));
            pluginState = static_cast<const clap_plugin_state_t *>(ext(CLAP_EXT_STATE));
            pluginPorts = static_cast<const clap_plugin_audio_ports_t *>(ext(CLAP_EXT_AUDIO_PORTS));
            pluginTimers = static_cast<const clap_plugin_timer_support_t *>(ext(CLAP_EXT_TIMER_SUPPORT));
            pluginFds = static_cast<const clap_plugin_posix_fd_support_t *>(ext(CLAP_EXT_POSIX_FD_SUPPORT));
            pluginNotePorts = static_cast<const clap_plugin_note_ports_t *>(ext(CLAP_EXT_NOTE_PORTS));
            pluginAsVst3 = static_cast<const clap_plugin_as_vst3_t *>(ext(CLAP_PLUGIN_AS_VST3));
            pluginGui = static_cast<const clap_plugin_gui_t *>(ext(CLAP_EXT_GUI));
            pluginLatency = static_cast<const clap_plugin_latency_t *>(ext(CLAP_EXT_LATENCY));
            readPorts();
            loadParams();

            if (context)
            {
                // The context keeps one reference until terminate. When the context offers a Linux
                // IRunLoop, that reference is held in contextRunLoop and the loop drives timers
                // and fds until a frame supplies its own.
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
            return kResultOk;
        });
}

// The teardown order matters. The plug-in is deactivated first and the view detached, so neither
// calls into the plug-in afterwards. The run loop is detached before destroy, so no timer or fd
// reaches a destroyed plug-in. Only then are the extension pointers cleared and the host objects
// released.
tresult PLUGIN_API PluginInstance::terminate()
{
    return hostCallResult(
        [&]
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
            pluginLatency = nullptr;
            // Releases both component handler references through the same path the host uses.
            setComponentHandler(nullptr);
            if (hostContext)
                hostContext->release();
            hostContext = nullptr;
            return kResultOk;
        });
}

void PluginInstance::attachRunLoop(Linux::IRunLoop *loop) { runLoop.attach(loop); }

// A frame's loop wins. Without one the context's loop is used again, and with neither the run loop
// is detached.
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
    // Only the current view is forgotten, so an older view going away cannot drop a newer one.
    if (view == &gone)
        view = nullptr;
}

// Buses are rebuilt from nothing each time. Only main ports start active, matching the
// kDefaultActive flag getBusInfo reports.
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
            // A port whose info cannot be read is left out, and the ports after it move down one
            // bus index.
            if (!pluginPorts->get(plugin, i, input, &bus.info))
                continue;
            bus.active = bus.info.flags & CLAP_AUDIO_PORT_IS_MAIN;
            list.push_back(bus);
        }
    }

    noteBuses.clear();
    // Only input note ports become event buses.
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
        // The first note port that can be read becomes the main event bus; all later ones are aux.
        bus.main = noteBuses.empty();
        noteBuses.push_back(bus);
    }
}

std::vector<PluginInstance::Bus> &PluginInstance::buses(BusDirection dir)
{
    // Any direction other than kInput selects the output buses.
    return dir == kInput ? inputBuses : outputBuses;
}

const clap_param_info_t *PluginInstance::paramInfo(ParamID id) const { return params.byId(id); }

// The unit tree is built from the freshly loaded table. The side tables are then sized to the new
// parameter count, so per-index lookups stay in step with params. Earlier entries in hostKnows and
// performed are cleared.
void PluginInstance::loadParams()
{
    params.load(plugin, pluginParams);
    units.build(params);
    hostValues.resize(params.size());
    hostKnows.reset(params.size());
    performed.reset(params.size());
}

// ---------------------------------------------------------------- IComponent

tresult PLUGIN_API PluginInstance::getControllerClassId(TUID)
{
    // The component is its own controller.
    return hostCallResult([] { return kResultFalse; });
}

tresult PLUGIN_API PluginInstance::setIoMode(IoMode)
{
    // Every IO mode is accepted and none changes behaviour.
    return hostCallResult([] { return kResultOk; });
}

int32 PLUGIN_API PluginInstance::getBusCount(MediaType type, BusDirection dir)
{
    // Event buses exist only as inputs. Media types other than audio and event count as zero.
    return hostCall(int32{0},
                    [&]
                    {
                        if (type == kEvent)
                            return dir == kInput ? int32(noteBuses.size()) : 0;
                        return type == kAudio ? int32(buses(dir).size()) : 0;
                    });
}

// An index is valid only inside the list for its direction. Names go through utf8ToUtf16 into the
// fixed VST3 buffer.
tresult PLUGIN_API PluginInstance::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo &bus)
{
    return hostCallResult(
        [&]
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
        });
}

// The host receives kNotImplemented for every routing query.
tresult PLUGIN_API PluginInstance::getRoutingInfo(RoutingInfo &, RoutingInfo &)
{
    return hostCallResult([] { return kNotImplemented; });
}

tresult PLUGIN_API PluginInstance::activateBus(MediaType type, BusDirection dir, int32 index, TBool state)
{
    return hostCallResult(
        [&]
        {
            // Hosts send no events to an inactive event bus, so nothing needs keeping for one.
            if (type == kEvent)
                return dir == kInput && index >= 0 && index < int32(noteBuses.size()) ? kResultOk
                                                                                      : kInvalidArgument;
            // For audio buses only the flag is stored; a bad type or index gives kInvalidArgument.
            auto &list = buses(dir);
            if (type != kAudio || index < 0 || index >= int32(list.size()))
                return kInvalidArgument;
            list[size_t(index)].active = state;
            return kResultOk;
        });
}

tresult PLUGIN_API PluginInstance::setActive(TBool state)
{
    return hostCallResult(
        [&]
        {
            if (!plugin)
                return kNotInitialized;
            // Any host activation change on the UI thread closes an open host load first,
            // releasing the restarts tellRestarts holds back.
            if (onUiThread())
                hostLoadOver();
            if (state && !active)
            {
                // Buffers only grow, and only before the plug-in is activated with frame counts
                // from 1 to maxFrames. A failed activate leaves active false.
                if (silence.size() < maxFrames)
                    prepareBuffers(maxFrames);
                if (!plugin->activate(plugin, sampleRate, 1, maxFrames))
                    return kResultFalse;
                active = true;
                steadyTime = 0;
                // The host asks for the latency after activating, as VST3 has it; it is told
                // when it differs from the latency of the activation before, unless this is
                // the restart the host was asked for because of it.
                const uint32_t now = pluginLatency ? pluginLatency->get(plugin) : 0;
                // For example, if the last activation reported 64 and the plug-in now reports 128,
                // exchange returns 64. A latency restart is then queued, unless tellRestarts
                // already sent a reload for this change. The told flag is cleared on every
                // activation, so it covers only the next one.
                if (latency.exchange(now) != now && !latencyChangeTold)
                    requestRestart(kLatencyChanged);
                latencyChangeTold = false;
            }
            else if (!state && active)
            {
                // Processing stops before any flush or deactivate.
                stopProcessing();
                // Values set while no process call came are the plug-in's before it goes idle.
                // Off the UI thread nothing waits for them (the next flush or process call
                // takes what cannot go now, as behind a stalled process call), and they go
                // in while the plug-in is still active: its flush then runs as on its audio
                // thread, not as the main thread's flush of an inactive plug-in.
                const bool uiThread = onUiThread();
                if (!uiThread && !hostValues.empty())
                    flushWithoutWaiting();
                plugin->deactivate(plugin);
                active = false;
                // The processing flag is cleared with activity, so a later setParamNormalized
                // flushes at once instead of waiting for a process call.
                hostProcessing = false;
                if (uiThread && !hostValues.empty())
                    flushOutsideProcess();
            }
            return kResultOk;
        });
}

// The stateTurns lock keeps one load or save at a time.
tresult PluginInstance::setComponentStateBytes(IBStream *state)
{
    return hostCallResult(
        [&]
        {
            if (!plugin || !pluginState || !state)
                return kResultFalse;
            HostStream host{state};
            const clap_istream_t stream{&host, HostStream::read};
            std::lock_guard turns{stateTurns};
            // The flag is the UI thread's: a load on another thread leaves it alone.
            struct Loading
            {
                bool &flag;
                const bool mine;
                ~Loading()
                {
                    if (mine)
                        flag = false;
                }
            } loading{loadingState, onUiThread()};
            if (loading.mine)
                loadingState = true;
            // The count of begun process calls is taken here. inHostLoad keeps the load open, and
            // restarts queued, until a process call begins after this point or hostLoadOver ends
            // it.
            processCallsAtLoad = processCallsBegun.load();
            hostLoadOpen = true;
            // Values set before the load are dropped, so they cannot overwrite the loaded state on
            // the next flush.
            dropHostValues();
            // While loadingState is set on the UI thread, a mark_dirty from the plug-in during its
            // load is ignored. The Loading guard clears the flag on every return.
            return pluginState->load(plugin, &stream) ? kResultOk : kResultFalse;
        });
}

tresult PluginInstance::getComponentStateBytes(IBStream *state)
{
    return hostCallResult(
        [&]
        {
            if (!plugin || !pluginState || !state)
                return kResultFalse;
            std::lock_guard turns{stateTurns};
            // What the host set is in the save, also while no process call has come since.
            flushForSave();
            HostStream host{state};
            const clap_ostream_t stream{&host, HostStream::write};
            return pluginState->save(plugin, &stream) ? kResultOk : kResultFalse;
        });
}

// ---------------------------------------------------------------- IEditController

tresult PLUGIN_API PluginInstance::setComponentState(IBStream *)
{
    // Component and controller are one object: the values are already in place.
    return hostCallResult([] { return kResultOk; });
}

tresult PluginInstance::setControllerState(IBStream *)
{
    // Accepted and ignored; the bytes live in the component state.
    return hostCallResult([] { return kResultOk; });
}

tresult PluginInstance::getControllerState(IBStream *)
{
    // Everything lives in the component state.
    return hostCallResult([] { return kResultOk; });
}

int32 PLUGIN_API PluginInstance::getParameterCount()
{
    // The count comes from the table built by loadParams, not from the plug-in.
    return hostCall(int32{0}, [this] { return int32(params.size()); });
}

// A negative index is rejected before the unsigned cast. Title and short title both take the
// plug-in's name. The default is given normalized, and the unit comes from the tree built by
// loadParams. Each CLAP flag maps to its VST3 flag independently.
tresult PLUGIN_API PluginInstance::getParameterInfo(int32 paramIndex, ParameterInfo &info)
{
    return hostCallResult(
        [&]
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
        });
}

tresult PLUGIN_API PluginInstance::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string)
{
    return hostCallResult(
        [&]
        {
            const auto *p = paramInfo(id);
            if (!p || !pluginParams)
                return kInvalidArgument;
            char text[128] = {};
            // The normalized value is turned back into the plug-in's plain range before the
            // plug-in formats it. The 128-byte buffer matches the String128 the result is copied
            // into.
            if (!pluginParams->value_to_text(plugin, id, ParamTable::toPlain(*p, valueNormalized), text,
                                             sizeof(text)))
                return kResultFalse;
            utf8ToUtf16(text, reinterpret_cast<char16_t *>(string), 128);
            return kResultOk;
        });
}

tresult PLUGIN_API PluginInstance::getParamValueByString(ParamID id, TChar *string, ParamValue &valueNormalized)
{
    return hostCallResult(
        [&]
        {
            const auto *p = paramInfo(id);
            // A null string is kInvalidArgument. A text the plug-in cannot parse gives
            // kResultFalse and leaves valueNormalized unchanged.
            if (!p || !pluginParams || !string)
                return kInvalidArgument;
            double plain = 0;
            const auto text = utf16ToUtf8(reinterpret_cast<const char16_t *>(string));
            if (!pluginParams->text_to_value(plugin, id, text.c_str(), &plain))
                return kResultFalse;
            valueNormalized = ParamTable::toNormalized(*p, plain);
            return kResultOk;
        });
}

ParamValue PLUGIN_API PluginInstance::normalizedParamToPlain(ParamID id, ParamValue valueNormalized)
{
    // An unknown id returns the value unchanged. The same holds for the reverse conversion below.
    return hostCall(valueNormalized,
                    [&]
                    {
                        const auto *p = paramInfo(id);
                        return p ? ParamTable::toPlain(*p, valueNormalized) : valueNormalized;
                    });
}

ParamValue PLUGIN_API PluginInstance::plainParamToNormalized(ParamID id, ParamValue plainValue)
{
    return hostCall(plainValue,
                    [&]
                    {
                        const auto *p = paramInfo(id);
                        return p ? ParamTable::toNormalized(*p, plainValue) : plainValue;
                    });
}

ParamValue PLUGIN_API PluginInstance::getParamNormalized(ParamID id)
{
    return hostCall(ParamValue{0},
                    [&]
                    {
                        const auto *p = paramInfo(id);
                        if (!p || !pluginParams)
                            return ParamValue{0};
                        // On the UI thread, a value the host set but not yet flushed is returned
                        // first, so the host reads back what it just set.
                        if (onUiThread())
                            if (const auto set = hostValues.pending(params.indexOf(*p)))
                                return ParamTable::toNormalized(*p, *set);
                        double plain = 0;
                        if (!pluginParams->get_value(plugin, id, &plain))
                            return ParamValue{0};
                        const double value = ParamTable::toNormalized(*p, plain);
                        // What the host reads is recorded as known to it; hostHasValues compares
                        // against these copies.
                        hostKnows.note(params.indexOf(*p), value);
                        return value;
                    });
}

tresult PLUGIN_API PluginInstance::setParamNormalized(ParamID id, ParamValue value)
{
    return hostCallResult(
        [&]
        {
            const auto *p = paramInfo(id);
            if (!p)
                return kInvalidArgument;
            const uint32_t index = params.indexOf(*p);
            // The host's copy is noted for every call, from any thread, before anything else can
            // return.
            hostKnows.note(index, value);
            // Only the UI thread feeds the plug-in's values; a host calling from elsewhere
            // sends the value through process as well, as VST3 has it.
            if (!plugin || !pluginParams || !onUiThread())
                return kResultOk;
            const double plain = ParamTable::toPlain(*p, value);
            double current = 0;
            // Hosts echo back the values the plug-in reported, and set values it holds.
            if (!hostValues.pending(index) &&
                (performed.same(index, value) ||
                 (pluginParams->get_value(plugin, id, &current) && current == plain)))
                return kResultOk;
            // The host has moved on from what the plug-in reported: that value is its own from now on.
            performed.forget(index);
            hostValues.set(index, plain);
            // When active and processing, an automatable value rides the next process call.
            // Otherwise, or for non-automatable parameters, it is flushed now.
            if (!(active && hostProcessing) || !(p->flags & CLAP_PARAM_IS_AUTOMATABLE))
                flushOutsideProcess();
            return kResultOk;
        });
}

tresult PLUGIN_API PluginInstance::setComponentHandler(IComponentHandler *handler)
{
    return hostCallResult(
        [&]
        {
            // Returning early for the same handler avoids releasing it and then adding a reference
            // to it again.
            if (handler == componentHandler)
                return kResultOk;
            if (componentHandler2)
                componentHandler2->release();
            componentHandler2 = nullptr;
            if (componentHandler)
                componentHandler->release();
            componentHandler = handler;
            if (componentHandler)
            {
                componentHandler->addRef();
                void *second = nullptr;
                // The IComponentHandler2 reference from this query is kept for setDirty and
                // released when the handler changes.
                if (componentHandler->queryInterface(IComponentHandler2::iid, &second) == kResultOk)
                    componentHandler2 = static_cast<IComponentHandler2 *>(second);
            }
            return kResultOk;
        });
}

IPlugView *PLUGIN_API PluginInstance::createView(FIDString name)
{
    return hostCall(static_cast<IPlugView *>(nullptr),
                    [&]() -> IPlugView *
                    {
                        // One editor at a time, as CLAP allows.
                        if (!plugin || !pluginGui || view || !name || std::strcmp(name, ViewType::kEditor) != 0 ||
                            !pluginGui->is_api_supported(plugin, CLAP_WINDOW_API_X11, false))
                            return nullptr;
                        // The view is held as a raw pointer. viewGone clears it, and terminate
                        // detaches it.
                        view = new PlugView(*this, plugin, pluginGui);
                        return view;
                    });
}

// ---------------------------------------------------------------- IUnitInfo

int32 PLUGIN_API PluginInstance::getUnitCount()
{
    // Units come from the tree built in loadParams.
    return hostCall(int32{0}, [this] { return int32(units.size()); });
}

tresult PLUGIN_API PluginInstance::getUnitInfo(int32 unitIndex, UnitInfo &info)
{
    return hostCallResult(
        [&]
        {
            const auto *unit = unitIndex >= 0 ? units.byIndex(uint32_t(unitIndex)) : nullptr;
            if (!unit)
                return kInvalidArgument;
            info = {};
            info.id = unit->id;
            info.parentUnitId = unit->parentId;
            // No unit carries a program list.
            info.programListId = kNoProgramListId;
            utf8ToUtf16(unit->name.c_str(), reinterpret_cast<char16_t *>(info.name), std::size(info.name));
            return kResultOk;
        });
}
} // namespace clapvst3
