/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "clap/helpers/host-proxy.h"

#include <cstdio>

namespace clap::helpers
{
namespace
{
// A host extension is usable only with every entry filled in: calling a null
// entry later would crash far from the cause.
bool complete(const clap_host_log &e)
{
    // The log extension counts as usable only with its single entry set.
    return e.log;
}
bool complete(const clap_host_thread_check &e)
{
    // Both entries are needed: isMainThread and isAudioThread call one each with no further test.
    return e.is_main_thread && e.is_audio_thread;
}
bool complete(const clap_host_params &e)
{
    return e.rescan && e.clear && e.request_flush;
}
bool complete(const clap_host_gui &e)
{
    return e.resize_hints_changed && e.request_resize && e.request_show && e.request_hide && e.closed;
}
bool complete(const clap_host_timer_support &e)
{
    return e.register_timer && e.unregister_timer;
}
bool complete(const clap_host_posix_fd_support &e)
{
    return e.register_fd && e.modify_fd && e.unregister_fd;
}
bool complete(const clap_host_context_menu &e)
{
    return e.populate && e.perform && e.can_popup && e.popup;
}
bool complete(const clap_host_state &e)
{
    return e.mark_dirty;
}
bool complete(const clap_host_latency &e)
{
    return e.changed;
}

} // namespace

// Only stores the host pointer. No extension is looked up until init runs.
HostProxy::HostProxy(const clap_host *host) noexcept : _host(host) {}

// Leaves slot null when there is no host, the host has no get_extension, neither id is offered, or
// the record offered is incomplete. Callers then need to test only the slot, never the entries
// inside it.
template <typename T> void HostProxy::lookUp(const T *&slot, const char *id, const char *compatId) noexcept
{
    // Cleared first so that every early return below leaves the slot empty rather than holding an
    // earlier record.
    slot = nullptr;
    if (!_host || !_host->get_extension)
        return;
    auto ext = static_cast<const T *>(_host->get_extension(_host, id));
    // compatId is only a fallback. A host that answers under both ids is used through the main
    // one.
    if (!ext && compatId)
        ext = static_cast<const T *>(_host->get_extension(_host, compatId));
    if (!ext)
        return;
    // complete is picked by overload on T, so each extension type looked up here needs its own
    // complete above.
    if (!complete(*ext))
    {
        // snprintf cuts the text to fit the 256-byte buffer, terminator included, so an overlong
        // id truncates the message. During the log's own look-up _hostLog is still null, so an
        // incomplete log extension is reported on standard error.
        char msg[256];
        std::snprintf(msg, sizeof(msg), "%s:%d host offers an incomplete \"%s\" extension; not using it", __FILE__,
                      __LINE__, id);
        log(CLAP_LOG_HOST_MISBEHAVING, msg);
        return;
    }
    slot = ext;
}

void HostProxy::init() noexcept
{
    // The log first, so that the other look-ups can report through it.
    lookUp(_hostLog, CLAP_EXT_LOG);
    lookUp(_hostThreadCheck, CLAP_EXT_THREAD_CHECK);
    lookUp(_hostParams, CLAP_EXT_PARAMS);
    lookUp(_hostGui, CLAP_EXT_GUI);
    lookUp(_hostTimerSupport, CLAP_EXT_TIMER_SUPPORT);
    lookUp(_hostPosixFdSupport, CLAP_EXT_POSIX_FD_SUPPORT);
    lookUp(_hostContextMenu, CLAP_EXT_CONTEXT_MENU, CLAP_EXT_CONTEXT_MENU_COMPAT);
    lookUp(_hostState, CLAP_EXT_STATE);
    lookUp(_hostLatency, CLAP_EXT_LATENCY);
}

// The core clap_host entries are not vetted by lookUp, so each forwarder tests the host and its
// function pointer at every call. A missing one makes the request a quiet no-op.
void HostProxy::requestRestart() const noexcept
{
    if (_host && _host->request_restart)
        _host->request_restart(_host);
}

void HostProxy::requestProcess() const noexcept
{
    if (_host && _host->request_process)
        _host->request_process(_host);
}

void HostProxy::requestCallback() const noexcept
{
    if (_host && _host->request_callback)
        _host->request_callback(_host);
}

void HostProxy::log(clap_log_severity severity, const char *msg) const noexcept
{
    // With a host log the message is passed on as it is. Only the standard-error path adds a
    // newline.
    if (_hostLog)
    {
        _hostLog->log(_host, severity, msg);
        return;
    }
    // Callers put their own "file:line" in front of the message.
    std::fprintf(stderr, "%s\n", msg ? msg : "");
}

bool HostProxy::isMainThread() const noexcept
{
    // Without a complete thread-check extension, both this and isAudioThread answer true. Thread
    // checks built on them then never report.
    return !_hostThreadCheck || _hostThreadCheck->is_main_thread(_host);
}

bool HostProxy::isAudioThread() const noexcept
{
    return !_hostThreadCheck || _hostThreadCheck->is_audio_thread(_host);
}

void HostProxy::paramsRescan(clap_param_rescan_flags flags) const noexcept
{
    // From here on each forwarder tests only its slot, since lookUp proved every entry of a stored
    // record non-null.
    if (_hostParams)
        _hostParams->rescan(_host, flags);
}

void HostProxy::paramsClear(clap_id paramId, clap_param_clear_flags flags) const noexcept
{
    if (_hostParams)
        _hostParams->clear(_host, paramId, flags);
}

void HostProxy::paramsRequestFlush() const noexcept
{
    if (_hostParams)
        _hostParams->request_flush(_host);
}

void HostProxy::guiResizeHintsChanged() const noexcept
{
    if (_hostGui)
        _hostGui->resize_hints_changed(_host);
}

bool HostProxy::guiRequestResize(uint32_t width, uint32_t height) const noexcept
{
    // Answers false without the gui extension, the same answer as a host refusal, so a caller
    // cannot tell the two apart.
    return _hostGui && _hostGui->request_resize(_host, width, height);
}

bool HostProxy::guiRequestShow() const noexcept
{
    return _hostGui && _hostGui->request_show(_host);
}

bool HostProxy::guiRequestHide() const noexcept
{
    return _hostGui && _hostGui->request_hide(_host);
}

void HostProxy::guiClosed(bool wasDestroyed) const noexcept
{
    if (_hostGui)
        _hostGui->closed(_host, wasDestroyed);
}

bool HostProxy::timerSupportRegister(uint32_t periodMs, clap_id *timerId) const noexcept
{
    // A null timerId is refused here, before the host would write the new id through it.
    return _hostTimerSupport && timerId && _hostTimerSupport->register_timer(_host, periodMs, timerId);
}

bool HostProxy::timerSupportUnregister(clap_id timerId) const noexcept
{
    return _hostTimerSupport && _hostTimerSupport->unregister_timer(_host, timerId);
}

bool HostProxy::posixFdSupportRegister(int fd, clap_posix_fd_flags_t flags) const noexcept
{
    return _hostPosixFdSupport && _hostPosixFdSupport->register_fd(_host, fd, flags);
}

bool HostProxy::posixFdSupportModify(int fd, clap_posix_fd_flags_t flags) const noexcept
{
    return _hostPosixFdSupport && _hostPosixFdSupport->modify_fd(_host, fd, flags);
}

bool HostProxy::posixFdSupportUnregister(int fd) const noexcept
{
    return _hostPosixFdSupport && _hostPosixFdSupport->unregister_fd(_host, fd);
}

bool HostProxy::contextMenuPopulate(const clap_context_menu_target *target,
                                    const clap_context_menu_builder *builder) const noexcept
{
    // The record may be the one found under CLAP_EXT_CONTEXT_MENU_COMPAT. Its calls are made the
    // same way.
    return _hostContextMenu && _hostContextMenu->populate(_host, target, builder);
}

bool HostProxy::contextMenuPerform(const clap_context_menu_target *target, clap_id actionId) const noexcept
{
    return _hostContextMenu && _hostContextMenu->perform(_host, target, actionId);
}

bool HostProxy::contextMenuCanPopup() const noexcept
{
    return _hostContextMenu && _hostContextMenu->can_popup(_host);
}

bool HostProxy::contextMenuPopup(const clap_context_menu_target *target, int32_t screenIndex, int32_t x,
                                 int32_t y) const noexcept
{
    return _hostContextMenu && _hostContextMenu->popup(_host, target, screenIndex, x, y);
}

void HostProxy::stateMarkDirty() const noexcept
{
    // Without the host's state extension, marking dirty does nothing.
    if (_hostState)
        _hostState->mark_dirty(_host);
}

void HostProxy::latencyChanged() const noexcept
{
    // Without the host's latency extension the change goes unannounced.
    if (_hostLatency)
        _hostLatency->changed(_host);
}

} // namespace clap::helpers
