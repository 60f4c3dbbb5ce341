/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <clap/clap.h>

namespace clap::helpers
{

/**
 * The host as the plug-in uses it: the host record plus the host extensions
 * looked up by id once, at the plug-in's init.
 *
 * An extension counts as present only when the host answers it with every
 * function filled in; a partial record is logged and treated as absent, so a
 * `canUse...()` of true means every call of that group reaches the host.
 * Calls of a group the host lacks do nothing and answer false.
 *
 * Threads follow the host's rules for each call; the proxy itself keeps no
 * state after init and is safe to use from any thread the call allows.
 */
class HostProxy
{
  public:
    /** host may be null (then nothing is ever present). */
    explicit HostProxy(const clap_host *host) noexcept;

    /** Main thread, from the plug-in's init: looks every extension up. */
    void init() noexcept;

    const clap_host *host() const noexcept { return _host; }

    // clap_host
    void requestRestart() const noexcept;
    void requestProcess() const noexcept;
    /** Any thread: asks for a call of the plug-in's on_main_thread. */
    void requestCallback() const noexcept;

    // clap.log
    bool canUseHostLog() const noexcept { return _hostLog != nullptr; }
    /** Any thread. Without the host's log, the message goes to standard error. */
    void log(clap_log_severity severity, const char *msg) const noexcept;

    // clap.thread-check
    bool canUseThreadCheck() const noexcept { return _hostThreadCheck != nullptr; }
    /** Any thread. Without thread-check nothing is known, and both answer true. */
    bool isMainThread() const noexcept;
    bool isAudioThread() const noexcept;

    // clap.params
    bool canUseParams() const noexcept { return _hostParams != nullptr; }
    const clap_host_params *params() const noexcept { return _hostParams; }
    void paramsRescan(clap_param_rescan_flags flags) const noexcept;
    void paramsClear(clap_id paramId, clap_param_clear_flags flags) const noexcept;
    /** Any thread. */
    void paramsRequestFlush() const noexcept;

    // clap.gui
    bool canUseGui() const noexcept { return _hostGui != nullptr; }
    void guiResizeHintsChanged() const noexcept;
    bool guiRequestResize(uint32_t width, uint32_t height) const noexcept;
    bool guiRequestShow() const noexcept;
    bool guiRequestHide() const noexcept;
    void guiClosed(bool wasDestroyed) const noexcept;

    // clap.timer-support
    bool canUseTimerSupport() const noexcept { return _hostTimerSupport != nullptr; }
    /** Main thread; writes the new timer's id into *timerId on success. */
    bool timerSupportRegister(uint32_t periodMs, clap_id *timerId) const noexcept;
    bool timerSupportUnregister(clap_id timerId) const noexcept;

    // clap.posix-fd-support
    bool canUsePosixFdSupport() const noexcept { return _hostPosixFdSupport != nullptr; }
    bool posixFdSupportRegister(int fd, clap_posix_fd_flags_t flags) const noexcept;
    bool posixFdSupportModify(int fd, clap_posix_fd_flags_t flags) const noexcept;
    bool posixFdSupportUnregister(int fd) const noexcept;

    // clap.context-menu/1, or its draft id on older hosts
    bool canUseContextMenu() const noexcept { return _hostContextMenu != nullptr; }
    bool contextMenuPopulate(const clap_context_menu_target *target,
                             const clap_context_menu_builder *builder) const noexcept;
    bool contextMenuPerform(const clap_context_menu_target *target, clap_id actionId) const noexcept;
    bool contextMenuCanPopup() const noexcept;
    bool contextMenuPopup(const clap_context_menu_target *target, int32_t screenIndex, int32_t x,
                          int32_t y) const noexcept;

    // clap.state
    bool canUseState() const noexcept { return _hostState != nullptr; }
    void stateMarkDirty() const noexcept;

    // clap.latency
    bool canUseLatency() const noexcept { return _hostLatency != nullptr; }
    /** Main thread, only from inside the plug-in's activate. */
    void latencyChanged() const noexcept;

  private:
    template <typename T> void lookUp(const T *&slot, const char *id, const char *compatId = nullptr) noexcept;

    const clap_host *_host{nullptr};
    const clap_host_log *_hostLog{nullptr};
    const clap_host_thread_check *_hostThreadCheck{nullptr};
    const clap_host_params *_hostParams{nullptr};
    const clap_host_gui *_hostGui{nullptr};
    const clap_host_timer_support *_hostTimerSupport{nullptr};
    const clap_host_posix_fd_support *_hostPosixFdSupport{nullptr};
    const clap_host_context_menu *_hostContextMenu{nullptr};
    const clap_host_state *_hostState{nullptr};
    const clap_host_latency *_hostLatency{nullptr};
};

} // namespace clap::helpers
