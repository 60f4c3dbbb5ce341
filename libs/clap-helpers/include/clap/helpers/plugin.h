/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>

#include <clap/clap.h>

#include "clap/helpers/checking-level.h"
#include "clap/helpers/host-proxy.h"
#include "clap/helpers/report-counts.h"

namespace clap::helpers
{

/**
 * The C side of a CLAP plug-in: owns the `clap_plugin` record and the
 * extension tables, checks each host call against the ABI's rules and
 * forwards it to the virtual operations below.
 *
 * A misbehaving host call (wrong order, wrong thread, index out of range,
 * null argument) is reported through the host's log, or standard error, as
 * CLAP_LOG_HOST_MISBEHAVING; it is then refused where going on would touch
 * something that is not there (a process call before activate answers
 * CLAP_PROCESS_ERROR, an index out of range answers false) and forwarded
 * otherwise. An exception thrown by an override is caught at the C boundary,
 * reported as CLAP_LOG_PLUGIN_MISBEHAVING and turned into the call's failure
 * answer (false, null, CLAP_PROCESS_ERROR or nothing).
 *
 * Derive through `Plugin<handler, level>`; the host frees the object through
 * `clap_plugin::destroy`, which deletes it.
 */
class PluginCore
{
  public:
    PluginCore(const PluginCore &) = delete;
    PluginCore &operator=(const PluginCore &) = delete;

    /** The record to hand to the host from the factory's create_plugin. */
    const clap_plugin *clapPlugin() const noexcept { return &_plugin; }

  protected:
    PluginCore(const clap_plugin_descriptor *desc, const clap_host *host, MisbehaviourHandler handler,
               CheckingLevel level) noexcept;
    virtual ~PluginCore();

    // clap_plugin; threads as the ABI assigns them
    virtual bool init() { return true; }
    /** Main thread; sampleRate is positive and finite, minFrames <= maxFrames. */
    virtual bool activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames) { return true; }
    virtual void deactivate() {}
    virtual bool startProcessing() { return true; }
    virtual void stopProcessing() {}
    /** Audio thread; with checks on, only reached while active and with both event lists. */
    virtual clap_process_status process(const clap_process *process) { return CLAP_PROCESS_SLEEP; }
    virtual void reset() {}
    virtual void onMainThread() {}
    /** Any thread; asked only for ids the base does not answer itself. */
    virtual const void *extension(const char *id) { return nullptr; }

    // clap.state (main thread; streams are non-null)
    virtual bool implementsState() const { return false; }
    virtual bool stateSave(const clap_ostream *stream) { return false; }
    virtual bool stateLoad(const clap_istream *stream) { return false; }

    // clap.latency (main thread, while being activated or active)
    virtual bool implementsLatency() const { return false; }
    /** In samples; what the plug-in took in its last activate. */
    virtual uint32_t latencyGet() const { return 0; }

    // clap.audio-ports (main thread; index < audioPortsCount(isInput))
    virtual bool implementsAudioPorts() const { return false; }
    virtual uint32_t audioPortsCount(bool isInput) const { return 0; }
    virtual bool audioPortsInfo(uint32_t index, bool isInput, clap_audio_port_info *info) const { return false; }

    // clap.audio-ports-activation (also answered under its draft id)
    virtual bool implementsAudioPortsActivation() const { return false; }
    virtual bool audioPortsActivationCanActivateWhileProcessing() const { return false; }
    /** sampleSize is 0, 32 or 64; portIndex < audioPortsCount(isInput). */
    virtual bool audioPortsActivationSetActive(bool isInput, uint32_t portIndex, bool isActive, uint32_t sampleSize)
    {
        return false;
    }

    // clap.params
    virtual bool implementsParams() const { return false; }
    virtual uint32_t paramsCount() const { return 0; }
    /** Main thread; paramIndex < paramsCount(). */
    virtual bool paramsInfo(uint32_t paramIndex, clap_param_info *info) const { return false; }
    virtual bool paramsValue(clap_id paramId, double *value) { return false; }
    /** size is at least 1. */
    virtual bool paramsValueToText(clap_id paramId, double value, char *display, uint32_t size) { return false; }
    virtual bool paramsTextToValue(clap_id paramId, const char *display, double *value) { return false; }
    /** Main thread while inactive, audio thread while active. */
    virtual void paramsFlush(const clap_input_events *in, const clap_output_events *out) {}

    // clap.note-ports (main thread; index < notePortsCount(isInput))
    virtual bool implementsNotePorts() const { return false; }
    virtual uint32_t notePortsCount(bool isInput) const { return 0; }
    virtual bool notePortsInfo(uint32_t index, bool isInput, clap_note_port_info *info) const { return false; }

    // clap.timer-support and clap.posix-fd-support (main thread)
    virtual bool implementsTimerSupport() const { return false; }
    virtual void onTimer(clap_id timerId) {}
    virtual bool implementsPosixFdSupport() const { return false; }
    virtual void onPosixFd(int fd, clap_posix_fd_flags_t flags) {}

    // clap.gui (main thread; every call but the first two needs a created editor)
    virtual bool implementsGui() const { return false; }
    virtual bool guiIsApiSupported(const char *api, bool isFloating) { return false; }
    virtual bool guiGetPreferredApi(const char **api, bool *isFloating) { return false; }
    virtual bool guiCreate(const char *api, bool isFloating) { return false; }
    virtual void guiDestroy() {}
    virtual bool guiSetScale(double scale) { return false; }
    virtual bool guiShow() { return false; }
    virtual bool guiHide() { return false; }
    virtual bool guiGetSize(uint32_t *width, uint32_t *height) { return false; }
    virtual bool guiCanResize() const { return false; }
    virtual bool guiGetResizeHints(clap_gui_resize_hints *hints) { return false; }
    virtual bool guiAdjustSize(uint32_t *width, uint32_t *height) { return guiGetSize(width, height); }
    virtual bool guiSetSize(uint32_t width, uint32_t height) { return false; }
    virtual bool guiSetParent(const clap_window *window) { return false; }
    virtual bool guiSetTransient(const clap_window *window) { return false; }
    virtual void guiSuggestTitle(const char *title) {}

    /** Any thread: a line for the host's log (standard error without one). */
    void log(clap_log_severity severity, const char *msg) const noexcept { _host.log(severity, msg); }

    bool isActive() const noexcept { return _isActive.load(std::memory_order_acquire); }
    bool isProcessing() const noexcept { return _isProcessing.load(std::memory_order_acquire); }
    bool isGuiCreated() const noexcept { return _isGuiCreated; }

    HostProxy _host;

  private:
    friend struct PluginGlue;

    /**
     * Logs "file:line text" and applies the misbehaviour handler. A kind of report (its
     * format) that comes again is logged only on its 2nd, 4th, 8th ... time, with its count.
     */
    void report(clap_log_severity severity, const char *file, int line, const char *format, ...) const noexcept
        __attribute__((format(printf, 5, 6)));

    /** One report line, with its count when it is not the first; `args` fill `format`. */
    void logReport(clap_log_severity severity, const char *file, int line, uint64_t n, const char *format,
                   va_list args) const noexcept __attribute__((format(printf, 6, 0)));

    bool checks(CheckingLevel needed) const noexcept { return _level >= needed; }

    clap_plugin _plugin;
    mutable ReportCounts _reportCounts;
    const MisbehaviourHandler _handler;
    const CheckingLevel _level;

    bool _wasInitialized{false};
    /** Main thread: inside the override of activate, where the latency may change. */
    bool _isBeingActivated{false};
    // Written on the main thread, read by checks on the audio thread.
    std::atomic<bool> _isActive{false};
    std::atomic<bool> _isProcessing{false};
    uint32_t _minFrames{0};
    uint32_t _maxFrames{0};
    bool _isGuiCreated{false};
};

/**
 * The base a plug-in derives from, with its misbehaviour handling and
 * checking level fixed at compile time, e.g.
 * `Plugin<MisbehaviourHandler::Ignore, CheckingLevel::Maximal>`.
 */
template <MisbehaviourHandler handler, CheckingLevel level> class Plugin : public PluginCore
{
  protected:
    Plugin(const clap_plugin_descriptor *desc, const clap_host *host) noexcept : PluginCore(desc, host, handler, level)
    {
    }
};

} // namespace clap::helpers
