/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/clap_juce_shim/x_error_guard.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

// Kept apart: the X11 headers this needs define macros (None, Bool, Status) that
// would leak into every other file of the shim.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
#include <X11/Xproto.h>

#include "ovk/plugininfra/log.h"

namespace ovk::clap_juce_shim
{
namespace
{
/** Xlib's converter of an error as read from the connection; false drops the error. */
using WireToError = Bool (*)(::Display *, XErrorEvent *, xError *);
using SetWireToError = WireToError (*)(::Display *, int, WireToError);

// Xlib keeps a converter for each error code of a byte; 0 is no error.
constexpr int firstErrorCode = 1;
constexpr int errorCodes = 256;

// The converters ours took the place of on JUCE's connection, by error code: an
// extension's converter still fills in the fields of its errors for the log line.
std::array<std::atomic<WireToError>, errorCodes> replaced{};
std::atomic<uint64_t> droppedErrors{0};
// One installation at a time: another would find ours for BadWindow before the rest is set.
std::mutex installMutex;

// Xlib calls this with JUCE's connection locked: it must not call Xlib on it.
Bool dropError(::Display *display, XErrorEvent *event, xError *wire)
{
    if (auto previous = replaced[event->error_code].load())
        previous(display, event, wire);
    // Powers of two: a window gone for good can fail every repaint.
    if (const auto count = ++droppedErrors; (count & (count - 1)) == 0)
    {
        try
        {
            OVK_LOG("Ignored X error {} on the editor's display (request {}.{}, resource {:#x}, serial {}); {} so far",
                    int(event->error_code), int(event->request_code), int(event->minor_code),
                    uint64_t(event->resourceid), uint64_t(event->serial), count);
        }
        catch (...)
        {
            // Called from Xlib's C code: nothing may leave.
        }
    }
    return False;
}

/**
 * Xlib's XESetWireToError, from a reference to libX11 of our own held until the
 * plug-in is unloaded (JUCE's symbol table has no entry for it); null without libX11,
 * and then no X connection can exist.
 */
SetWireToError setWireToError()
{
    static juce::DynamicLibrary libX11{"libX11.so.6"};
    static const auto function = reinterpret_cast<SetWireToError>(libX11.getFunction("XESetWireToError"));
    return function;
}

/** Ours for every error code on `display`, unless it is there already. */
void dropErrorsOn(::Display *display)
{
    const auto set = setWireToError();
    if (!display || !set)
        return;
    std::lock_guard lock(installMutex);
    // Xlib tells a converter only in exchange for another one: ours, in any case.
    const auto previous = set(display, BadWindow, &dropError);
    if (previous == &dropError)
        return;
    replaced[BadWindow].store(previous);
    for (int code = firstErrorCode; code < errorCodes; ++code)
        if (code != BadWindow)
            replaced[size_t(code)].store(set(display, code, &dropError));
}
} // namespace

ScopedXErrorGuard::ScopedXErrorGuard() noexcept
{
    // Only while JUCE runs: a window system made without it would stay behind, and its
    // connection open, after JUCE's shutdown.
    if (!juce::MessageManager::getInstanceWithoutCreating())
        return;
    try
    {
        if (auto *windowSystem = juce::XWindowSystem::getInstance())
            dropErrorsOn(windowSystem->getDisplay());
    }
    catch (...)
    {
        // Without ours (no memory, no lock), errors go where they would without a guard.
    }
}
} // namespace ovk::clap_juce_shim
