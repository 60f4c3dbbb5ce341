/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// The CLAP host the adapter is to its plug-in: the host record and extensions,
// and the UI-thread work that carries the plug-in's requests to the VST3 host.
#include <cstring>

#include <clap/version.h>

#include "ovk/plugininfra/log.h"
#include "plugin-instance.h"

namespace clapvst3
{
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
const clap_host_log_t hostLog{[](const clap_host_t *, clap_log_severity severity, const char *msg)
                              { OVK_LOG("[{}] {}", severity, msg ? msg : ""); }};

/**
 * What a CLAP request_restart becomes. CLAP asks to be deactivated and activated
 * again; VST3 hosts do that for a reload (JUCE's hosts only then), and for a latency
 * change (as VST3 has it), after which they also read the latency again, which a
 * restart exists to change for a plug-in with the latency extension.
 */
int32 restartFlagsFor(const clap_plugin_latency_t *latency)
{
    return kReloadComponent | (latency ? kLatencyChanged : 0);
}
} // namespace

const clap_host_params_t PluginInstance::hostParams{
    [](const clap_host_t *h, clap_param_rescan_flags flags) { PluginInstance::fromHost(h).rescanParams(flags); },
    [](const clap_host_t *, clap_id, clap_param_clear_flags) {},
    [](const clap_host_t *h) { PluginInstance::fromHost(h).flushRequested = true; }};

const clap_host_timer_support_t PluginInstance::hostTimers{
    [](const clap_host_t *h, uint32_t periodMs, clap_id *id)
    { return id && PluginInstance::fromHost(h).runLoop.addTimer(periodMs, *id); },
    [](const clap_host_t *h, clap_id id) { return PluginInstance::fromHost(h).runLoop.removeTimer(id); }};

const clap_host_posix_fd_support_t PluginInstance::hostFds{
    [](const clap_host_t *h, int fd, clap_posix_fd_flags_t) { return PluginInstance::fromHost(h).runLoop.addFd(fd); },
    [](const clap_host_t *h, int fd, clap_posix_fd_flags_t) { return PluginInstance::fromHost(h).runLoop.hasFd(fd); },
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

const clap_host_state_t PluginInstance::hostState{
    [](const clap_host_t *h)
    {
        auto &self = PluginInstance::fromHost(h);
        // A state the host loads is the host's own: nothing for it to save.
        if (self.onUiThread() && self.loadingState)
            return;
        // Told the host when the call into the adapter that led here returns.
        self.dirtyRequested = true;
    }};

const clap_host_latency_t PluginInstance::hostLatency{
    [](const clap_host_t *h)
    {
        // Inside activate the adapter reads the latency anyway; at any other time the
        // plug-in breaks the rule, and only a restart makes the new latency true.
        auto &self = PluginInstance::fromHost(h);
        if (self.active)
            self.requestRestart(restartFlagsFor(self.pluginLatency));
    }};

void PluginInstance::setUpHost()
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
        const std::pair<const char *, const void *> offered[] = {
            {CLAP_EXT_PARAMS, &hostParams},
            {CLAP_EXT_TIMER_SUPPORT, &hostTimers},
            {CLAP_EXT_POSIX_FD_SUPPORT, &hostFds},
            {CLAP_EXT_LOG, &hostLog},
            {CLAP_EXT_GUI, &hostGui},
            {CLAP_EXT_STATE, &hostState},
            {CLAP_EXT_LATENCY, &hostLatency},
        };
        for (const auto &[name, record] : offered)
            if (!std::strcmp(id, name))
                return record;
        return nullptr;
    };
    host.request_restart = [](const clap_host_t *h)
    {
        auto &self = fromHost(h);
        self.requestRestart(restartFlagsFor(self.pluginLatency));
    };
    host.request_process = [](const clap_host_t *) {};
    host.request_callback = [](const clap_host_t *h) { fromHost(h).callbackRequested = true; };
}

PluginInstance &PluginInstance::fromHost(const clap_host_t *h) { return *static_cast<PluginInstance *>(h->host_data); }

RunLoopBridge::Callbacks PluginInstance::runLoopCallbacks()
{
    // The run loop's calls are the host's calls too: the plug-in's requests made in
    // them are done when they return.
    RunLoopBridge::Callbacks callbacks;
    callbacks.onTimer = [this](clap_id id)
    {
        hostLoadOver();
        hostCall(false,
                 [&]
                 {
                     if (plugin && pluginTimers)
                         pluginTimers->on_timer(plugin, id);
                     return true;
                 });
    };
    callbacks.onFd = [this](int fd, uint32_t flags)
    {
        hostLoadOver();
        hostCall(false,
                 [&]
                 {
                     if (plugin && pluginFds)
                         pluginFds->on_fd(plugin, fd, flags);
                     return true;
                 });
    };
    callbacks.idle = [this]
    {
        hostLoadOver();
        hostCall(false, [] { return true; });
    };
    return callbacks;
}

bool PluginInstance::onUiThread() const { return std::this_thread::get_id() == uiThread; }

void PluginInstance::afterHostCall() noexcept
{
    guarded(false,
            [this]
            {
                runMainThreadWork();
                return true;
            });
}

void PluginInstance::rescanParams(clap_param_rescan_flags flags)
{
    int32 restart = 0;
    // Texts follow values: with values asked for too, only a value the host does not
    // have when it is told makes news (a state the host set itself and read back makes none).
    if (flags & CLAP_PARAM_RESCAN_VALUES)
        valuesRescanAsked = true;
    else if (flags & CLAP_PARAM_RESCAN_TEXT)
        restart |= kParamValuesChanged;
    if (flags & (CLAP_PARAM_RESCAN_INFO | CLAP_PARAM_RESCAN_ALL))
        restart |= kParamValuesChanged | kParamTitlesChanged;
    // Ranges and the list itself may only change while inactive, when no audio thread reads the table.
    if ((flags & CLAP_PARAM_RESCAN_ALL) && !active)
        loadParams();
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
    // Inside a call of the host the work waits for its end (afterHostCall); inside the
    // work, a host answering synchronously (a restart) only queues more.
    if (!onUiThread() || !plugin || inMainThreadWork || callDepth > 0)
        return;
    struct Working
    {
        bool &flag;
        ~Working() { flag = false; }
    } working{inMainThreadWork};
    inMainThreadWork = true;

    if (callbackRequested.exchange(false))
        plugin->on_main_thread(plugin);
    // A host that processes calls process soon, and that call flushes. Values a flush
    // could not take (the host called from inside its process call) go now.
    if ((flushRequested || !hostValues.empty()) && !(active && hostProcessing))
        flushOutsideProcess();
    deliverEdits();
    tellRestarts();
    if (dirtyRequested.exchange(false) && componentHandler2)
        componentHandler2->setDirty(true);
}

bool PluginInstance::inHostLoad()
{
    if (hostLoadOpen && processCallsBegun.load() != processCallsAtLoad.load())
        hostLoadOver();
    return hostLoadOpen;
}

void PluginInstance::tellRestarts()
{
    // Kept until the load is over: the host's own load brings values it reads back.
    if (inHostLoad())
        return;
    int32 flags = pendingRestartFlags.exchange(0);
    if (valuesRescanAsked.exchange(false) && !hostHasValues())
        flags |= kParamValuesChanged;
    if (!flags || !componentHandler)
        return;
    // A restart for a latency the plug-in has yet to take; set before the call, as a
    // host may restart the plug-in inside it.
    if (active && (flags & kReloadComponent) && (flags & kLatencyChanged))
        latencyChangeTold = true;
    componentHandler->restartComponent(flags);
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
            const double normalized = ParamTable::toNormalized(*p, edit.value);
            performed.note(params.indexOf(*p), normalized);
            hostKnows.note(params.indexOf(*p), normalized);
            // VST3 wants every change inside a gesture; a lone value gets one of its own.
            const bool lone = !openGestures.count(edit.id);
            if (lone)
                componentHandler->beginEdit(edit.id);
            componentHandler->performEdit(edit.id, normalized);
            if (lone)
                componentHandler->endEdit(edit.id);
            break;
        }
        }
    }
}
} // namespace clapvst3
