/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/log.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/plugin-info-as-vst3.h>
#include <clap/ext/posix-fd-support.h>
#include <clap/ext/state.h>
#include <clap/ext/timer-support.h>
#include <clap/factory/plugin-factory.h>
#include <clap/host.h>
#include <clap/plugin.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstunits.h>

#include "call-guard.h"
#include "edit-ring.h"
#include "event-lists.h"
#include "host-values.h"
#include "known-values.h"
#include "param-table.h"
#include "plug-view.h"
#include "plugin-gate.h"
#include "run-loop-bridge.h"
#include "unit-table.h"

namespace clapvst3
{
// IComponent and IEditController both declare getState and setState with the
// same signature; these facets give the two meanings distinct names so one
// object can be both.
class ComponentFacet : public Steinberg::Vst::IComponent
{
  public:
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream *state) final
    {
        return setComponentStateBytes(state);
    }
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream *state) final
    {
        return getComponentStateBytes(state);
    }

  protected:
    virtual Steinberg::tresult setComponentStateBytes(Steinberg::IBStream *state) = 0;
    virtual Steinberg::tresult getComponentStateBytes(Steinberg::IBStream *state) = 0;
};

class ControllerFacet : public Steinberg::Vst::IEditController
{
  public:
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream *state) final
    {
        return setControllerState(state);
    }
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream *state) final
    {
        return getControllerState(state);
    }

  protected:
    virtual Steinberg::tresult setControllerState(Steinberg::IBStream *state) = 0;
    virtual Steinberg::tresult getControllerState(Steinberg::IBStream *state) = 0;
};

/**
 * One CLAP plug-in presented as a VST3 audio effect: component, audio
 * processor and edit controller in one object (the single-component form), so
 * the controller needs no separate connection to the processor.
 *
 * Threads: VST3's UI thread is taken to be the thread that calls `initialize`;
 * it serves as the CLAP main thread. `process` runs on the host's audio thread.
 * The plug-in's requests (callback, flush, rescan, restart, dirty) and its edits
 * are carried to the UI thread and done there when the host's call into the
 * adapter returns (every entry point is a `hostCall`), or from the run loop's idle
 * timer while the host offers a run loop: never from inside a call of the plug-in,
 * which the host's answer (a restart, say) would re-enter.
 *
 * No exception leaves an entry point: what the plug-in or an allocation throws is
 * logged and answered as a failure (see call-guard.h).
 */
class PluginInstance final : public ComponentFacet,
                             public Steinberg::Vst::IAudioProcessor,
                             public ControllerFacet,
                             public Steinberg::Vst::IProcessContextRequirements,
                             public Steinberg::Vst::IUnitInfo
{
  public:
    PluginInstance(const clap_plugin_factory_t *factory, std::string pluginId);
    ~PluginInstance();
    PluginInstance(const PluginInstance &) = delete;
    PluginInstance &operator=(const PluginInstance &) = delete;

    // FUnknown
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void **obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    // IPluginBase (shared by IComponent and IEditController)
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown *context) override;
    Steinberg::tresult PLUGIN_API terminate() override;

    // IComponent
    Steinberg::tresult PLUGIN_API getControllerClassId(Steinberg::TUID classId) override;
    Steinberg::tresult PLUGIN_API setIoMode(Steinberg::Vst::IoMode mode) override;
    Steinberg::int32 PLUGIN_API getBusCount(Steinberg::Vst::MediaType type,
                                            Steinberg::Vst::BusDirection dir) override;
    Steinberg::tresult PLUGIN_API getBusInfo(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                             Steinberg::int32 index, Steinberg::Vst::BusInfo &bus) override;
    Steinberg::tresult PLUGIN_API getRoutingInfo(Steinberg::Vst::RoutingInfo &inInfo,
                                                 Steinberg::Vst::RoutingInfo &outInfo) override;
    Steinberg::tresult PLUGIN_API activateBus(Steinberg::Vst::MediaType type,
                                              Steinberg::Vst::BusDirection dir, Steinberg::int32 index,
                                              Steinberg::TBool state) override;
    /**
     * UI thread, or another (Ardour 7.3 deactivates from its audio thread). A deactivation
     * hands the plug-in the values set while no process call came; off the UI thread it
     * never waits for that (a state call on another thread may hold the turn for as long
     * as the plug-in's save takes): what cannot go at once goes with the next flush or
     * process call, unless a state load supersedes it first.
     */
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) override;

    // IAudioProcessor
    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement *inputs,
                                                     Steinberg::int32 numIns,
                                                     Steinberg::Vst::SpeakerArrangement *outputs,
                                                     Steinberg::int32 numOuts) override;
    Steinberg::tresult PLUGIN_API getBusArrangement(Steinberg::Vst::BusDirection dir, Steinberg::int32 index,
                                                    Steinberg::Vst::SpeakerArrangement &arr) override;
    Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 symbolicSampleSize) override;
    /** The latency the plug-in took when it was last activated; any thread. */
    Steinberg::uint32 PLUGIN_API getLatencySamples() override;
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup &setup) override;
    Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData &data) override;
    /**
     * Infinite: a CLAP plug-in ends its tail by what its process calls answer, and the
     * adapter has no earlier word for it. Any thread.
     */
    Steinberg::uint32 PLUGIN_API getTailSamples() override;

    // IProcessContextRequirements
    Steinberg::uint32 PLUGIN_API getProcessContextRequirements() override;

    // IEditController
    Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream *state) override;
    Steinberg::int32 PLUGIN_API getParameterCount() override;
    Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32 paramIndex,
                                                   Steinberg::Vst::ParameterInfo &info) override;
    Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID id,
                                                        Steinberg::Vst::ParamValue valueNormalized,
                                                        Steinberg::Vst::String128 string) override;
    Steinberg::tresult PLUGIN_API getParamValueByString(Steinberg::Vst::ParamID id,
                                                        Steinberg::Vst::TChar *string,
                                                        Steinberg::Vst::ParamValue &valueNormalized) override;
    Steinberg::Vst::ParamValue PLUGIN_API
    normalizedParamToPlain(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::Vst::ParamValue PLUGIN_API
    plainParamToNormalized(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue plainValue) override;
    /** What the host set and the plug-in has not yet taken, else the plug-in's value. */
    Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized(Steinberg::Vst::ParamID id) override;
    /**
     * UI thread: the value reads at once. While the host does not process, it reaches the
     * plug-in before the call returns; while it does, its next process call brings it,
     * since taking the plug-in from the audio thread could make that call miss, but for a
     * parameter that cannot be automated (one that may change the latency, which the host
     * is to hear of before the call returns). From another thread the value is left to
     * the host's process call.
     */
    Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID id,
                                                     Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API setComponentHandler(Steinberg::Vst::IComponentHandler *handler) override;
    Steinberg::IPlugView *PLUGIN_API createView(Steinberg::FIDString name) override;

    // IUnitInfo: one unit per CLAP module path, no programs.
    Steinberg::int32 PLUGIN_API getUnitCount() override;
    Steinberg::tresult PLUGIN_API getUnitInfo(Steinberg::int32 unitIndex, Steinberg::Vst::UnitInfo &info) override;
    Steinberg::int32 PLUGIN_API getProgramListCount() override { return constantAnswer(Steinberg::int32{0}); }
    Steinberg::tresult PLUGIN_API getProgramListInfo(Steinberg::int32, Steinberg::Vst::ProgramListInfo &) override
    {
        return constantAnswer(Steinberg::kResultFalse);
    }
    Steinberg::tresult PLUGIN_API getProgramName(Steinberg::Vst::ProgramListID, Steinberg::int32,
                                                 Steinberg::Vst::String128) override
    {
        return constantAnswer(Steinberg::kResultFalse);
    }
    Steinberg::tresult PLUGIN_API getProgramInfo(Steinberg::Vst::ProgramListID, Steinberg::int32,
                                                 Steinberg::Vst::CString, Steinberg::Vst::String128) override
    {
        return constantAnswer(Steinberg::kResultFalse);
    }
    Steinberg::tresult PLUGIN_API hasProgramPitchNames(Steinberg::Vst::ProgramListID, Steinberg::int32) override
    {
        return constantAnswer(Steinberg::kResultFalse);
    }
    Steinberg::tresult PLUGIN_API getProgramPitchName(Steinberg::Vst::ProgramListID, Steinberg::int32,
                                                      Steinberg::int16, Steinberg::Vst::String128) override
    {
        return constantAnswer(Steinberg::kResultFalse);
    }
    Steinberg::Vst::UnitID PLUGIN_API getSelectedUnit() override
    {
        return constantAnswer(Steinberg::Vst::kRootUnitId);
    }
    Steinberg::tresult PLUGIN_API selectUnit(Steinberg::Vst::UnitID) override
    {
        return constantAnswer(Steinberg::kResultOk);
    }
    Steinberg::tresult PLUGIN_API getUnitByBus(Steinberg::Vst::MediaType, Steinberg::Vst::BusDirection,
                                               Steinberg::int32, Steinberg::int32,
                                               Steinberg::Vst::UnitID &) override
    {
        return constantAnswer(Steinberg::kResultFalse);
    }
    Steinberg::tresult PLUGIN_API setUnitProgramData(Steinberg::int32, Steinberg::int32, Steinberg::IBStream *) override
    {
        return constantAnswer(Steinberg::kResultFalse);
    }

    /**
     * Hands the plug-in's timers and descriptors to a Linux run loop (UI thread).
     * `initialize` does this with the run loop of the host context, if it has one.
     */
    void attachRunLoop(Steinberg::Linux::IRunLoop *loop);
    /**
     * The run loop of an editor view's frame, or null when the frame goes: then the
     * host context's run loop (if any) carries the timers and descriptors again.
     */
    void useFrameRunLoop(Steinberg::Linux::IRunLoop *loop);
    /** The view is being destroyed. */
    void viewGone(PlugView &gone);

    /**
     * One call of the host into the adapter (the instance's or its view's): runs
     * `body` under `guarded`, and once the outermost such call on the UI thread is
     * done, what the plug-in asked for meanwhile (runMainThreadWork).
     */
    template <typename R, typename Body>
    R hostCall(R failure, Body &&body, std::source_location where = std::source_location::current()) noexcept
    {
        const R result = guarded(failure, [&] { return nested(body); }, where);
        afterHostCall();
        return result;
    }
    /** hostCall for an entry point whose answer never changes. */
    template <typename R> R constantAnswer(R answer) noexcept
    {
        return hostCall(answer, [answer] { return answer; });
    }
    /** hostCall for entry points that answer a tresult (see guardedResult). */
    template <typename Body>
    Steinberg::tresult hostCallResult(Body &&body,
                                      std::source_location where = std::source_location::current()) noexcept
    {
        const auto result = guardedResult([&] { return nested(body); }, where);
        afterHostCall();
        return result;
    }

  protected:
    Steinberg::tresult setComponentStateBytes(Steinberg::IBStream *state) override;
    Steinberg::tresult getComponentStateBytes(Steinberg::IBStream *state) override;
    Steinberg::tresult setControllerState(Steinberg::IBStream *state) override;
    Steinberg::tresult getControllerState(Steinberg::IBStream *state) override;

  private:
    struct Bus
    {
        clap_audio_port_info_t info{};
        bool active{true};
    };
    /** A CLAP note input port, shown as a VST3 event input bus. */
    struct NoteBus
    {
        std::string name;
        Steinberg::int32 channels{16};
        bool main{false};
    };

    /** Fills `host`, the record the plug-in knows the adapter by. */
    void setUpHost();
    static PluginInstance &fromHost(const clap_host_t *host);
    RunLoopBridge::Callbacks runLoopCallbacks();
    // The host extensions the plug-in can ask for; members so they may reach private state.
    static const clap_host_params_t hostParams;
    static const clap_host_timer_support_t hostTimers;
    static const clap_host_posix_fd_support_t hostFds;
    static const clap_host_gui_t hostGui;
    static const clap_host_state_t hostState;
    static const clap_host_latency_t hostLatency;

    void rescanParams(clap_param_rescan_flags flags);
    /** UI thread: whether the host already has every parameter's current value. */
    bool hostHasValues() const;
    void readPorts();
    std::vector<Bus> &buses(Steinberg::Vst::BusDirection dir);
    const clap_param_info_t *paramInfo(Steinberg::Vst::ParamID id) const;

    bool onUiThread() const;
    /** Runs `body` counted as a host call in progress on the UI thread. */
    template <typename Body> auto nested(Body &body)
    {
        struct Depth
        {
            PluginInstance &self;
            const bool counted;
            ~Depth()
            {
                if (counted)
                    --self.callDepth;
            }
        } depth{*this, onUiThread()};
        if (depth.counted)
            ++callDepth;
        return body();
    }
    void afterHostCall() noexcept;
    /**
     * UI thread, outside every call of the host and of the plug-in: does what the
     * plug-in asked for (callback, flush), hands its edits to the host and tells the
     * host of restarts and of a changed state.
     */
    void runMainThreadWork();
    void deliverEdits();
    void requestRestart(Steinberg::int32 flags);
    /** UI thread: tells the host the restarts asked for, unless a load of the host's may still be under way. */
    void tellRestarts();
    /** UI thread: whether a state the host loaded may still be in its hands (see hostLoadOpen). */
    bool inHostLoad();
    /** The host made a call that is no part of a state load: a run loop's callback, an activation. */
    void hostLoadOver() { hostLoadOpen = false; }
    void stopProcessing();
    /** Sizes the audio-thread scratch for blocks of `frames`; throws, changing nothing, when memory runs out. */
    void prepareBuffers(uint32_t frames);

    /**
     * Any thread but the audio thread: a flush of the values the host set (and whatever
     * the plug-in asked a flush for), taking the gate. False when it could not: the
     * calling thread is inside a process call, or a process call kept the gate past its
     * time (see PluginGate); the values then wait for the next process call.
     */
    bool flushOutsideProcess();
    /**
     * flushOutsideProcess for a thread that must not wait, such as the audio thread: only
     * where the state calls' turn and the gate are free at once. False when they were not;
     * the values then wait as behind a stalled process call.
     */
    bool flushWithoutWaiting();
    /**
     * flushOutsideProcess for a save, which must hold every value set: past a stalled
     * process call, it waits (at most PluginGate::otherWaitCap) for the next process
     * call to bring the values, without holding the plug-in.
     */
    void flushForSave();
    /**
     * Runs `body` as the one thread that calls the plug-in's flush and process, holding
     * the gate. False when it could not take it (see flushOutsideProcess) and `body` did not run.
     */
    template <typename Body> bool asPluginCaller(Body &&body);
    /** The flush itself, on the thread that holds the plug-in's flush and process. */
    void flushHostValues();
    /** The values the host set and the plug-in has not taken, added to the input events. */
    void takeHostValues();
    /**
     * Takes out of the input events the values takeHostValues added that a state load
     * has superseded since: the load may have given up waiting for this very call (a
     * host callback stalled in it), and a value from before it must not win over it.
     * Right before the plug-in gets the events.
     */
    void removeSupersededHostValues();
    /** UI thread: the values the host set and the plug-in has not taken reach it no more (a state load supersedes them). */
    void dropHostValues();
    /** How long a process call may take in real time: a block at the rate set up, at least a few ms. */
    std::chrono::nanoseconds processCallTime() const;
    /** UI thread, while inactive: the parameter table and everything sized by it. */
    void loadParams();

    /** Audio thread: CLAP buffers over the host's; missing or inactive inputs read silence. */
    void bindInputs(Steinberg::Vst::ProcessData &data, uint32_t frames);
    /** Audio thread: CLAP buffers over the host's; missing or inactive outputs go to scratch. */
    void bindOutputs(Steinberg::Vst::ProcessData &data);
    bool sharesOutput(const Steinberg::Vst::ProcessData &data, const float *buffer) const;

    std::atomic<uint32_t> refCount{1};
    const clap_plugin_factory_t *factory;
    std::string pluginId;
    clap_host_t host{};
    const clap_plugin_t *plugin{nullptr};
    const clap_plugin_params_t *pluginParams{nullptr};
    const clap_plugin_state_t *pluginState{nullptr};
    const clap_plugin_audio_ports_t *pluginPorts{nullptr};
    const clap_plugin_timer_support_t *pluginTimers{nullptr};
    const clap_plugin_posix_fd_support_t *pluginFds{nullptr};
    const clap_plugin_note_ports_t *pluginNotePorts{nullptr};
    const clap_plugin_as_vst3_t *pluginAsVst3{nullptr};
    const clap_plugin_gui_t *pluginGui{nullptr};
    const clap_plugin_latency_t *pluginLatency{nullptr};
    // The one open view (CLAP has one editor per plug-in); not owned.
    PlugView *view{nullptr};
    Steinberg::Linux::IRunLoop *contextRunLoop{nullptr};

    Steinberg::FUnknown *hostContext{nullptr};
    Steinberg::Vst::IComponentHandler *componentHandler{nullptr};
    // The handler's setDirty, where the host offers it.
    Steinberg::Vst::IComponentHandler2 *componentHandler2{nullptr};
    std::thread::id uiThread;

    ParamTable params;
    KnownValues hostKnows;
    UnitTable units;
    std::vector<Bus> inputBuses, outputBuses;
    std::vector<NoteBus> noteBuses;

    double sampleRate{44100};
    uint32_t maxFrames{1024};
    /** processCallTime for the set-up, read by whichever thread flushes. */
    std::atomic<int64_t> processCallNanos{0};
    std::atomic<bool> active{false};
    std::atomic<bool> clapProcessing{false};
    /**
     * The host processes: it switched processing on, or sent audio since it last
     * switched it off (any thread). While it does, a flush the plug-in asks for is left
     * to the next process call, which comes soon.
     */
    std::atomic<bool> hostProcessing{false};
    /** What the plug-in's latency extension answered after the last activate. */
    std::atomic<uint32_t> latency{0};
    /**
     * UI thread: the host was asked to restart the plug-in for a latency it has yet to
     * take; the activation of that restart, after which the host reads the latency anew,
     * asks for nothing more.
     */
    bool latencyChangeTold{false};

    PluginGate gate;
    HostValues hostValues;
    /**
     * The values last handed to the host with performEdit, until the host sets another
     * value of that parameter, or sends one through process. Hosts echo these back through setParamNormalized, Ardour
     * as the float it keeps, after the editor may have moved on: such an echo must not
     * pull the plug-in back. Once the host has set another value, setting the reported
     * one again is the host's own change (an undo, automation coming back).
     */
    KnownValues performed;

    /**
     * The plug-in's state calls and the flushes outside process take turns, whichever of
     * the host's threads they come on (a host may save from a background thread while its
     * UI thread loads). Recursive: a plug-in may ask for a flush inside its state call.
     */
    std::recursive_mutex stateTurns;
    /**
     * A state the host loaded may still be in its hands: hosts read the values back
     * right after it, Ardour 7.3 under a lock of its own that its restartComponent takes
     * as well, so a restart told then freezes it for good. Set by a load; over once a
     * process call has begun since (the host's lock keeps them out while it loads), the
     * host's run loop calls, or the host activates or deactivates the plug-in on its UI
     * thread. Until then no restart is told.
     */
    std::atomic<bool> hostLoadOpen{false};
    std::atomic<uint64_t> processCallsAtLoad{0};
    /** Process calls the host has begun (audio thread), for hostLoadOpen. */
    std::atomic<uint64_t> processCallsBegun{0};
    /**
     * The plug-in asked for a rescan of values (in its state load, on whichever thread the
     * host loads). The host hears of it when restarts are told, only if it does not have
     * the values then (a host that loaded a state reads the values back itself).
     */
    std::atomic<bool> valuesRescanAsked{false};

    // Audio-thread scratch, sized in setupProcessing while inactive.
    std::vector<float> silence, inputCopies, discard;
    std::vector<clap_audio_buffer_t> clapInputs, clapOutputs;
    std::vector<float *> inputPointers, outputPointers;
    InputEvents inputEvents;
    /** Where takeHostValues stored its values in inputEvents; thread holding the gate. */
    uint32_t hostValuesFrom{0}, hostValuesTo{0};
    /** Audio thread: the events of process calls that missed the plug-in (see gate), for the next. */
    InputEvents missedEvents{1024};
    EditRing edits;
    OutputEvents outputEvents{edits};
    int64_t steadyTime{0};

    std::atomic<bool> callbackRequested{false}, flushRequested{false}, dirtyRequested{false};
    std::atomic<int32_t> pendingRestartFlags{0};
    std::set<clap_id> openGestures;
    bool inMainThreadWork{false};
    /** UI thread: host calls in progress (hostCall), nested ones included. */
    int callDepth{0};
    /** UI thread: inside the plug-in's state load, whose changes are the host's own. */
    bool loadingState{false};
    RunLoopBridge runLoop;
};
} // namespace clapvst3
