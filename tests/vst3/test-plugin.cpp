/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */

// A small CLAP plug-in (stereo gain with a continuous and a stepped parameter)
// that the adapter tests wrap as VST3. It uses every host service the adapter
// offers: params (rescan, flush), state (mark dirty), timers, file descriptors,
// main-thread callbacks.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include <clap/entry.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/plugin-info-as-vst3.h>
#include <clap/ext/posix-fd-support.h>
#include <clap/ext/state.h>
#include <clap/ext/timer-support.h>
#include <clap/factory/plugin-factory-as-vst3.h>
#include <clap/factory/plugin-factory.h>
#include <clap/plugin.h>

#include "test-plugin-probe.h"

using namespace plenna_tests;

namespace
{
// The one probe shared by every instance in this module. Tests reach it through the entry's probe
// factory, so counters add up across instances, and each one-shot flag set by a test is used by
// whichever instance reaches it first.
TestPluginProbe probe;

// Ends with a null pointer, since a CLAP feature list is read up to the first null.
const char *const features[] = {"audio-effect", "distortion", "stereo", nullptr};
// One descriptor serves both the factory's listing and every instance it creates. The factory
// creates a plug-in only when the requested id equals testPluginId.
const clap_plugin_descriptor_t descriptor{
    CLAP_VERSION, testPluginId, "Test Gain", "Descriptor Vendor", "", "", "", "2.5.1", "", features};
// Names for mode values 0 to 3. value_to_text indexes this list by the rounded value, and
// text_to_value searches it in order.
const char *const modeNames[] = {"A", "B", "C", "D"};

// One instance of the plug-in. The clap_plugin_t given to the host points back to this object
// through plugin_data, and every callback recovers the instance that way through of().
struct TestPlugin
{
    // The host holds this by address, so the TestPlugin must stay where it is until destroy
    // deletes it.
    clap_plugin_t plugin{};
    const clap_host_t *host{};
    // Atomic because process on the audio thread and the params and state callbacks on other
    // threads all read and write them. The starting values match the defaults that params reports:
    // 1 for gain and mode, 0 for quality.
    std::atomic<double> gain{1.0}, mode{1.0}, quality{0.0};
    // Keeps CLAP_INVALID_ID when the host refuses the timer, so destroy can tell there is nothing
    // to unregister.
    clap_id timerId{CLAP_INVALID_ID};
    // The read end of the pipe made in init. The write end is kept in the probe so that a test can
    // wake the descriptor.
    int pipeRead{-1};

    // Casts plugin_data back to the instance. It only holds for plug-ins made by createPlugin.
    static TestPlugin &of(const clap_plugin_t *p) { return *static_cast<TestPlugin *>(p->plugin_data); }
    // Asks the host for an extension by id. The result is null when the host does not offer it,
    // and init checks this for each extension the plug-in relies on.
    template <typename T> const T *hostExt(const char *id) const
    {
        return static_cast<const T *>(host->get_extension(host, id));
    }

    // Applies one input event. Note-on and note-off only update the probe's counts and its record
    // of the last note. A parameter value event stores its value into the matching parameter.
    // Events outside the core space, other event types and unknown parameter ids are dropped.
    void apply(const clap_event_header_t *e)
    {
        if (e->space_id != CLAP_CORE_EVENT_SPACE_ID)
            return;
        if (e->type == CLAP_EVENT_NOTE_ON || e->type == CLAP_EVENT_NOTE_OFF)
        {
            auto n = reinterpret_cast<const clap_event_note_t *>(e);
            ++(e->type == CLAP_EVENT_NOTE_ON ? probe.notesOn : probe.notesOff);
            probe.lastKey = n->key;
            probe.lastChannel = n->channel;
            // The event's frame offset within the block, narrowed to int for the probe.
            probe.lastNoteTime = int(e->time);
            return;
        }
        if (e->type != CLAP_EVENT_PARAM_VALUE)
            return;
        auto v = reinterpret_cast<const clap_event_param_value_t *>(e);
        if (auto *value = valueOf(v->param_id))
            *value = v->value;
    }

    // Maps a parameter id to its stored value. Any other id gives null, which every caller treats
    // as unknown.
    std::atomic<double> *valueOf(clap_id id)
    {
        switch (id)
        {
        case gainParamId:
            return &gain;
        case modeParamId:
            return &mode;
        case qualityParamId:
            return &quality;
        default:
            return nullptr;
        }
    }

    // Uses the host's state extension, whose presence init has already checked.
    void markDirty() const { hostExt<clap_host_state_t>(CLAP_EXT_STATE)->mark_dirty(host); }

    // Runs at the end of each process and each flush, with that call's output queue. A pending
    // quiet gain is applied first, without any event. Then, if a test asked for an edit, it pushes
    // gesture begin, value 0.25 and gesture end for the gain, in that order, and sets its own gain
    // to match.
    void maybeEmitEdit(const clap_output_events_t *out)
    {
        // The exchange uses up the request, so it applies only once. A negative value means none
        // is pending, and -1 is the value it returns to.
        if (const double quiet = probe.quietGain.exchange(-1); quiet >= 0)
            gain = quiet;
        if (!probe.emitEdit.exchange(false))
            return;
        // A single gesture event is used for both begin and end by changing its type before the
        // second push. Time 0 puts all three events at the start of the block.
        clap_event_param_gesture_t g{
            {sizeof(g), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_GESTURE_BEGIN, 0}, gainParamId};
        out->try_push(out, &g.header);
        gain = 0.25;
        clap_event_param_value_t v{};
        v.header = {sizeof(v), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
        v.param_id = gainParamId;
        v.value = 0.25;
        out->try_push(out, &v.header);
        g.header.type = CLAP_EVENT_PARAM_GESTURE_END;
        out->try_push(out, &g.header);
    }
};

// One stereo main port in each direction, with different ids: 1 for the input and 2 for the
// output. No in-place pair is declared, and process allows for that by clearing its outputs first.
const clap_plugin_audio_ports_t audioPorts{
    [](const clap_plugin_t *, bool) -> uint32_t { return 1; },
    [](const clap_plugin_t *, uint32_t index, bool isInput, clap_audio_port_info_t *info)
    {
        // Only index 0 exists, which matches the count of 1 for either direction.
        if (index != 0)
            return false;
        *info = {};
        info->id = isInput ? 1 : 2;
        std::snprintf(info->name, sizeof(info->name), "%s", isInput ? "In" : "Out");
        info->flags = CLAP_AUDIO_PORT_IS_MAIN;
        info->channel_count = 2;
        info->port_type = CLAP_PORT_STEREO;
        info->in_place_pair = CLAP_INVALID_ID;
        return true;
    }};

// A single input note port that takes only CLAP note events. The output count is 0, so there is no
// output note port.
const clap_plugin_note_ports_t notePorts{
    [](const clap_plugin_t *, bool isInput) -> uint32_t { return isInput ? 1 : 0; },
    [](const clap_plugin_t *, uint32_t index, bool isInput, clap_note_port_info_t *info)
    {
        if (index != 0 || !isInput)
            return false;
        *info = {};
        // Id 3 keeps it apart from the audio port ids 1 and 2.
        info->id = 3;
        info->supported_dialects = CLAP_NOTE_DIALECT_CLAP;
        info->preferred_dialect = CLAP_NOTE_DIALECT_CLAP;
        std::snprintf(info->name, sizeof(info->name), "Notes");
        return true;
    }};

// The first callback ignores its index and reports 4 for any note port; the second reports 0.
const clap_plugin_as_vst3_t asVst3{[](const clap_plugin_t *, uint32_t) -> uint32_t { return 4; },
                                   [](const clap_plugin_t *) -> uint32_t { return 0; }};

// Three parameters, in this order: index 0 is gain, index 1 is mode and index 2 is quality. The
// callbacks that follow are count, info, get value, value to text, text to value and flush.
const clap_plugin_params_t params{
    [](const clap_plugin_t *) -> uint32_t { return 3; },
    [](const clap_plugin_t *, uint32_t index, clap_param_info_t *info)
    {
        // Valid indices are 0 to 2; the index is unsigned, so it cannot be negative.
        if (index > 2)
            return false;
        *info = {};
        // The reset above gives every parameter a minimum of 0, and it leaves quality with a
        // default of 0. Each branch then sets only the fields that are not zero.
        if (index == 0)
        {
            info->id = gainParamId;
            info->flags = CLAP_PARAM_IS_AUTOMATABLE;
            std::snprintf(info->name, sizeof(info->name), "Gain");
            info->max_value = 2;
            info->default_value = 1;
        }
        else if (index == 2)
        {
            info->id = qualityParamId;
            // Stepped but without CLAP_PARAM_IS_AUTOMATABLE, so the host is told it may not
            // automate quality.
            info->flags = CLAP_PARAM_IS_STEPPED;
            std::snprintf(info->name, sizeof(info->name), "Quality");
            info->max_value = 1;
        }
        else
        {
            info->id = modeParamId;
            // Stepped and enum; value_to_text below gives each step its name from modeNames.
            info->flags = CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_ENUM;
            std::snprintf(info->name, sizeof(info->name), "Mode");
            info->max_value = 3;
            info->default_value = 1;
        }
        return true;
    },
    [](const clap_plugin_t *p, clap_id id, double *value)
    {
        // Reads the live atomic, so a value set by process, flush or a state load shows up at
        // once.
        const auto *known = TestPlugin::of(p).valueOf(id);
        if (!known)
            return false;
        *value = known->load();
        return true;
    },
    [](const clap_plugin_t *, clap_id id, double value, char *out, uint32_t size)
    {
        // Gain and quality print with three decimals and " x": 0.25 gives "0.250 x". Mode rounds
        // to the nearest name: 1.4 gives int(1.9) = 1, which is "B", and 3 gives int(3.5) = 3,
        // which is "D". The range check keeps the index within the four names.
        if (id == gainParamId || id == qualityParamId)
            std::snprintf(out, size, "%.3f x", value);
        else if (id == modeParamId && value >= 0 && value <= 3)
            std::snprintf(out, size, "%s", modeNames[int(value + 0.5)]);
        else
            return false;
        return true;
    },
    [](const clap_plugin_t *, clap_id id, const char *text, double *value)
    {
        // Only gain parses free text, and it takes whatever leading number sscanf finds, so "0.5
        // x" gives 0.5. Quality has no parsing and fails in the same way as an unknown id.
        if (id == gainParamId)
            return std::sscanf(text, "%lf", value) == 1;
        // Mode accepts only the exact names "A" to "D", case-sensitive, and maps them to 0 to 3.
        for (int i = 0; id == modeParamId && i < 4; ++i)
            if (!std::strcmp(text, modeNames[i]))
            {
                *value = i;
                return true;
            }
        return false;
    },
    [](const clap_plugin_t *p, const clap_input_events_t *in, const clap_output_events_t *out)
    {
        // While holdFlush is set, flush spins with inFlush raised, yielding each turn, so a test
        // can catch a flush in progress. After that it applies every input event in queue order
        // and sends any pending edit, the same way process ends.
        auto &self = TestPlugin::of(p);
        probe.inFlush = true;
        // This deadline keeps a test that never clears holdFlush from stalling the flush for good:
        // it waits at most 20 seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (probe.holdFlush && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        for (uint32_t i = 0; i < in->size(in); ++i)
            self.apply(in->get(in, i));
        self.maybeEmitEdit(out);
        // The count rises only after the events are applied, so a test that sees it rise also sees
        // their effect.
        ++probe.flushCalls;
        // Cleared last, so inFlush stays raised for the whole call.
        probe.inFlush = false;
    }};

// Four bytes at the start of every saved state. A load whose first four bytes differ is refused.
constexpr char stateMagic[4] = {'T', 'G', 'S', '1'};

// Saves the magic and then gain, mode and quality as raw doubles in host byte order: 28 bytes with
// 8-byte doubles. A short write reports failure.
const clap_plugin_state_t state{[](const clap_plugin_t *p, const clap_ostream_t *s)
                                {
                                    auto &self = TestPlugin::of(p);
                                    char bytes[4 + 3 * sizeof(double)];
                                    // Reads each atomic once into a plain array, so that one
                                    // memcpy copies all three.
                                    const double values[3] = {self.gain, self.mode, self.quality};
                                    std::memcpy(bytes, stateMagic, 4);
                                    std::memcpy(bytes + 4, values, sizeof(values));
                                    return s->write(s, bytes, sizeof(bytes)) == int64_t(sizeof(bytes));
                                },
                                [](const clap_plugin_t *p, const clap_istream_t *s)
                                {
                                    // A stream may return fewer bytes than asked, so this keeps
                                    // reading until all 28 have arrived. A read that returns 0 or
                                    // less before then fails the load and leaves the current
                                    // values unchanged.
                                    char bytes[4 + 3 * sizeof(double)];
                                    int64_t got = 0;
                                    while (got < int64_t(sizeof(bytes)))
                                    {
                                        const int64_t n =
                                            s->read(s, bytes + got, sizeof(bytes) - uint64_t(got));
                                        if (n <= 0)
                                            return false;
                                        got += n;
                                    }
                                    if (std::memcmp(bytes, stateMagic, 4) != 0)
                                        return false;
                                    double values[3];
                                    std::memcpy(values, bytes + 4, sizeof(values));
                                    auto &self = TestPlugin::of(p);
                                    self.gain = values[0];
                                    self.mode = values[1];
                                    self.quality = values[2];
                                    // Telling the host to rescan values makes it read all three
                                    // parameters again, and request_flush asks the host for a
                                    // flush call.
                                    auto hostParams = self.hostExt<clap_host_params_t>(CLAP_EXT_PARAMS);
                                    hostParams->rescan(self.host, CLAP_PARAM_RESCAN_VALUES);
                                    hostParams->request_flush(self.host);
                                    // Only when a test sets markDirtyOnLoad does a load mark the
                                    // state dirty; otherwise the host's dirty state is left alone.
                                    if (probe.markDirtyOnLoad)
                                        self.markDirty();
                                    return true;
                                }};

// Each call counts itself, may request one main-thread callback, and uses up one dirty mark while
// any are left. With dirtyMarksOnTimer set to 2, the next two timers mark the state dirty and the
// third does not.
const clap_plugin_timer_support_t timerSupport{
    [](const clap_plugin_t *p, clap_id)
    {
        ++probe.timerCalls;
        if (probe.requestCallbackOnTimer.exchange(false))
            TestPlugin::of(p).host->request_callback(TestPlugin::of(p).host);
        if (probe.dirtyMarksOnTimer > 0)
        {
            --probe.dirtyMarksOnTimer;
            TestPlugin::of(p).markDirty();
        }
    }};

// Called when the registered descriptor is readable. It reads one byte per call, so each byte a
// test writes to pipeWrite is counted once, and a call that reads nothing counts nothing.
const clap_plugin_posix_fd_support_t fdSupport{[](const clap_plugin_t *p, int fd, clap_posix_fd_flags_t)
                                               {
                                                   char byte;
                                                   if (read(fd, &byte, 1) == 1)
                                                       ++probe.fdCalls;
                                               }};

// Makes a new instance bound to this host. It lives on the heap until the host calls destroy,
// which deletes it. Only the function pointers are set here; init does the work that needs host
// extensions.
const clap_plugin_t *createPlugin(const clap_host_t *host)
{
    auto *self = new TestPlugin;
    self->host = host;
    auto &p = self->plugin;
    p.desc = &descriptor;
    p.plugin_data = self;
    // Opens the pipe, then fails unless the host offers timer, descriptor, params and state
    // support. It registers a 10 ms timer and the read end of the pipe. If the host refuses either
    // one, init still succeeds; that registration is simply not counted as active in the probe.
    p.init = [](const clap_plugin_t *p)
    {
        auto &self = TestPlugin::of(p);
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        self.pipeRead = fds[0];
        // Kept in the shared probe, so with more than one instance the pipe from the latest init
        // is the one tests write to.
        probe.pipeWrite = fds[1];
        auto timers = self.hostExt<clap_host_timer_support_t>(CLAP_EXT_TIMER_SUPPORT);
        auto fdHost = self.hostExt<clap_host_posix_fd_support_t>(CLAP_EXT_POSIX_FD_SUPPORT);
        if (!timers || !fdHost || !self.hostExt<clap_host_params_t>(CLAP_EXT_PARAMS) ||
            !self.hostExt<clap_host_state_t>(CLAP_EXT_STATE))
            return false;
        if (timers->register_timer(self.host, 10, &self.timerId))
            ++probe.activeTimers;
        if (fdHost->register_fd(self.host, self.pipeRead, CLAP_POSIX_FD_READ))
            ++probe.activeFds;
        return true;
    };
    // Unregisters what init registered, lowering the active counts only for unregistrations the
    // host accepts. It then closes both ends of the pipe and resets pipeWrite to -1 before freeing
    // the instance.
    p.destroy = [](const clap_plugin_t *p)
    {
        auto *self = &TestPlugin::of(p);
        auto timers = self->hostExt<clap_host_timer_support_t>(CLAP_EXT_TIMER_SUPPORT);
        auto fdHost = self->hostExt<clap_host_posix_fd_support_t>(CLAP_EXT_POSIX_FD_SUPPORT);
        if (self->timerId != CLAP_INVALID_ID && timers->unregister_timer(self->host, self->timerId))
            --probe.activeTimers;
        if (self->pipeRead >= 0 && fdHost->unregister_fd(self->host, self->pipeRead))
            --probe.activeFds;
        close(self->pipeRead);
        close(probe.pipeWrite);
        probe.pipeWrite = -1;
        delete self;
    };
    // These lifecycle calls succeed and keep no state, because process needs nothing prepared in
    // advance.
    p.activate = [](const clap_plugin_t *, double, uint32_t, uint32_t) { return true; };
    p.deactivate = [](const clap_plugin_t *) {};
    p.start_processing = [](const clap_plugin_t *) { return true; };
    p.stop_processing = [](const clap_plugin_t *) {};
    p.reset = [](const clap_plugin_t *) {};
    // Counts the call, may request a main-thread callback, records the transport if there is one,
    // and then renders the block. Events apply sample by sample: each event timed at or before
    // frame i takes effect before frame i is computed, so a gain change at time 64 first scales
    // frame 64. Events timed past the last frame apply after the block, and any pending edit is
    // sent last.
    p.process = [](const clap_plugin_t *p, const clap_process_t *proc) -> clap_process_status
    {
        auto &self = TestPlugin::of(p);
        ++probe.processCalls;
        if (probe.requestCallbackOnProcess.exchange(false))
            self.host->request_callback(self.host);
        // The last transport seen stays in the probe; sawTransport tells whether this block had
        // one.
        if (proc->transport)
        {
            probe.transportFlags = proc->transport->flags;
            probe.tsigNum = proc->transport->tsig_num;
            probe.tsigDenom = proc->transport->tsig_denom;
            probe.tempo = proc->transport->tempo;
        }
        probe.sawTransport = proc->transport != nullptr;
        // Output buffers are scratch first, as they may be for a plug-in that declares no
        // in-place pair; a host sharing them with the input would lose the input here.
        for (uint32_t c = 0; c < 2; ++c)
            std::fill_n(proc->audio_outputs[0].data32[c], proc->frames_count, 0.f);
        // The walk below relies on the input events being ordered by time, as CLAP delivers them.
        const auto *in = proc->in_events;
        uint32_t next = 0;
        const uint32_t count = in->size(in);
        for (uint32_t i = 0; i < proc->frames_count; ++i)
        {
            for (; next < count && in->get(in, next)->time <= i; ++next)
                self.apply(in->get(in, next));
            for (uint32_t c = 0; c < 2; ++c)
                proc->audio_outputs[0].data32[c][i] = float(proc->audio_inputs[0].data32[c][i] * self.gain);
        }
        for (; next < count; ++next)
            self.apply(in->get(in, next));
        self.maybeEmitEdit(proc->out_events);
        return CLAP_PROCESS_CONTINUE;
    };
    // Seven extensions are offered; any other id gives null.
    p.get_extension = [](const clap_plugin_t *, const char *id) -> const void *
    {
        if (!std::strcmp(id, CLAP_EXT_AUDIO_PORTS))
            return &audioPorts;
        if (!std::strcmp(id, CLAP_EXT_PARAMS))
            return &params;
        if (!std::strcmp(id, CLAP_EXT_STATE))
            return &state;
        if (!std::strcmp(id, CLAP_EXT_NOTE_PORTS))
            return &notePorts;
        if (!std::strcmp(id, CLAP_PLUGIN_AS_VST3))
            return &asVst3;
        if (!std::strcmp(id, CLAP_EXT_TIMER_SUPPORT))
            return &timerSupport;
        if (!std::strcmp(id, CLAP_EXT_POSIX_FD_SUPPORT))
            return &fdSupport;
        return nullptr;
    };
    // Each callback counts itself and uses up two one-shot requests in this order: a value rescan,
    // then a dirty mark.
    p.on_main_thread = [](const clap_plugin_t *p)
    {
        ++probe.mainThreadCalls;
        auto &self = TestPlugin::of(p);
        if (probe.rescanOnMainThread.exchange(false))
            self.hostExt<clap_host_params_t>(CLAP_EXT_PARAMS)->rescan(self.host, CLAP_PARAM_RESCAN_VALUES);
        if (probe.markDirtyOnMainThread.exchange(false))
            self.markDirty();
    };
    return &p;
}

// Lists one plug-in and creates it only for testPluginId; any other id gives null.
const clap_plugin_factory_t pluginFactory{
    [](const clap_plugin_factory_t *) -> uint32_t { return 1; },
    [](const clap_plugin_factory_t *, uint32_t index) { return index == 0 ? &descriptor : nullptr; },
    [](const clap_plugin_factory_t *, const clap_host_t *host, const char *id) -> const clap_plugin_t *
    { return std::strcmp(id, testPluginId) ? nullptr : createPlugin(host); }};

// No per-plug-in information, like the product: the adapter's defaults apply.
const clap_plugin_factory_as_vst3_t vst3Factory{
    "Test Vendor", "https://example.org/tests", "tests@example.org",
    [](const clap_plugin_factory_as_vst3_t *, uint32_t) -> const clap_plugin_info_as_vst3_t *
    { return nullptr; }};
} // namespace

// Init accepts any path, and deinit does nothing. Besides the plug-in factory and the VST3 info
// factory, get_factory also answers testProbeFactoryId with the probe itself. That is how tests in
// the same process read and set it.
extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry{
    CLAP_VERSION, [](const char *) { return true; }, [] {},
    [](const char *id) -> const void *
    {
        if (!std::strcmp(id, CLAP_PLUGIN_FACTORY_ID))
            return &pluginFactory;
        if (!std::strcmp(id, CLAP_PLUGIN_FACTORY_INFO_VST3))
            return &vst3Factory;
        if (!std::strcmp(id, testProbeFactoryId))
            return &probe;
        return nullptr;
    }};
