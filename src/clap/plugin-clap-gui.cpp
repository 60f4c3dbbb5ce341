/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// The gui, timer and descriptor calls, passed to the shim. They reach the shim
// only through its (virtual) calls, so a build without an editor links them
// without the shim; there the plug-in holds none and the host sees no gui.
#include "plugin-clap.h"

#include "ovk/plugininfra/log.h"

namespace quorvel::plenna::clapimpl
{
// Here, with the other uses of the shim: destroying the plug-in destroys it.
Plenna::~Plenna() = default;

void Plenna::onTimer(clap_id timerId)
{
    if (shim)
        shim->onTimer(timerId);
}

void Plenna::onPosixFd(int fd, clap_posix_fd_flags_t flags)
{
    if (shim)
        shim->onPosixFd(fd, flags);
}

bool Plenna::guiIsApiSupported(const char *api, bool isFloating)
{
    return shim && shim->guiIsApiSupported(api, isFloating);
}

bool Plenna::guiCanResize() const { return shim && shim->canResize; }

bool Plenna::guiCreate(const char *api, bool isFloating) { return shim && shim->guiCreate(api, isFloating); }

void Plenna::guiDestroy()
{
    if (shim)
        shim->guiDestroy();
}

bool Plenna::guiSetParent(const clap_window *window) { return shim && shim->guiSetParent(window); }

bool Plenna::guiSetSize(uint32_t width, uint32_t height) { return shim && shim->guiSetSize(width, height); }

bool Plenna::guiAdjustSize(uint32_t *width, uint32_t *height) { return shim && shim->guiAdjustSize(width, height); }

bool Plenna::guiGetSize(uint32_t *width, uint32_t *height) { return shim && shim->guiGetSize(width, height); }

bool Plenna::guiSetScale(double scale) { return shim && shim->guiSetScale(scale); }

bool Plenna::guiShow() { return shim && shim->guiShow() && onShow(); }

bool Plenna::registerOrUnregisterTimer(clap_id &timerId, int periodMs, bool reg)
{
    if (!_host.canUseTimerSupport())
    {
        PLENNA_LOG("The host offers no timer support");
        return false;
    }
    const bool answer = reg ? _host.timerSupportRegister(static_cast<uint32_t>(periodMs), &timerId)
                            : _host.timerSupportUnregister(timerId);
    PLENNA_LOG("{} timer {} ({} ms): the host answered {}", reg ? "Registering" : "Unregistering", timerId,
               periodMs, answer);
    return answer;
}

bool Plenna::registerOrUnregisterPosixFd(int fd, clap_posix_fd_flags_t flags, bool reg)
{
    if (!_host.canUsePosixFdSupport())
    {
        PLENNA_LOG("The host offers no posix-fd support");
        return false;
    }
    const bool answer = reg ? _host.posixFdSupportRegister(fd, flags) : _host.posixFdSupportUnregister(fd);
    PLENNA_LOG("{} descriptor {} (flags {}): the host answered {}", reg ? "Registering" : "Unregistering", fd,
               flags, answer);
    return answer;
}
} // namespace quorvel::plenna::clapimpl
