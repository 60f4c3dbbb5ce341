/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/clap_juce_shim/x_error_guard.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

// Kept apart: the X11 headers this needs define macros (None, Bool, Status) that
// would leak into every other file of the shim.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "ovk/plugininfra/log.h"

namespace ovk::clap_juce_shim
{
namespace
{
using SetErrorHandler = XErrorHandler (*)(XErrorHandler);

/** Where our handler stands in the process's chain of X error handlers. */
enum class Standing
{
    /** Neither installed nor held by a handler installed over it. */
    out,
    /** The process's handler, put there by a live guard. */
    installed,
    /**
     * A handler installed over ours (by the host, or by another copy of this code in
     * another plug-in file) may hold it and pass errors on to it.
     */
    covered
};

// The thread whose guards are alive, and how many (written by that thread only). No
// thread_local: a plug-in's thread-local block outlives its unloading in the host's
// threads, which some tools that walk them (LeakSanitizer) trip over.
std::atomic<std::thread::id> owner{};
int depth{0};
// Read by the handler on whichever thread Xlib reports an error.
std::atomic<XErrorHandler> replaced{nullptr};
// JUCE's thread only, like every error the handler ignores.
uint64_t ignoredErrors{0};

// Xlib tells the process's handler only in exchange for another one: every such
// exchange of this copy, and the standing it leads to, happen under this lock, so a
// guard's end and the unloading never see each other's half-done exchange.
std::mutex exchangeMutex;
Standing standing{Standing::out};

/** JUCE's display connection, or null before JUCE's window system exists; JUCE's thread. */
::Display *juceDisplay()
{
    auto *windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem ? windowSystem->getDisplay() : nullptr;
}

int handleError(::Display *display, XErrorEvent *event)
{
    if (owner.load() == std::this_thread::get_id() && display == juceDisplay())
    {
        // Powers of two: a window gone for good can fail every repaint.
        if (const auto count = ++ignoredErrors; (count & (count - 1)) == 0)
            OVK_LOG("Ignored X error {} on the editor's display (request {}.{}, resource {:#x}, serial {}); {} so far",
                    int(event->error_code), int(event->request_code), int(event->minor_code),
                    uint64_t(event->resourceid), uint64_t(event->serial), count);
        return 0;
    }
    if (auto *previous = replaced.load())
        return previous(display, event);
    return 0;
}

/** Makes ours the process's handler where that cannot make handlers pass errors round in a loop. */
void takeOver(SetErrorHandler set)
{
    std::lock_guard lock(exchangeMutex);
    const auto previous = set(&handleError);
    if (previous == &handleError)
    {
        // Ours was still in place (put back by a handler that had been over it): it
        // keeps passing on to the one it replaced first; taking itself would loop.
        standing = Standing::installed;
        return;
    }
    if (standing == Standing::covered && previous != replaced.load())
    {
        // The handler now in place may be the one over ours, passing errors on to it:
        // ours stays behind it and hears only what that one passes on.
        set(previous);
        return;
    }
    replaced.store(previous);
    standing = Standing::installed;
}

/** Puts back the handler ours replaced if ours is the process's handler; true once ours is out. */
bool handBack(SetErrorHandler set)
{
    std::lock_guard lock(exchangeMutex);
    if (standing == Standing::out)
        return true;
    const auto previous = replaced.load();
    if (const auto current = set(previous); current != &handleError && current != previous)
    {
        // Installed over ours meanwhile: by the host (its own choice, which stays) or
        // by another copy of this code, whose guard's end puts ours back.
        set(current);
        standing = Standing::covered;
        return false;
    }
    standing = Standing::out;
    return true;
}

/**
 * Xlib's XSetErrorHandler from a reference to libX11 of our own, held until the
 * plug-in is unloaded; null without libX11 (then no X connection can exist).
 * JUCE's symbol table is no use here: it holds stubs until JUCE's window system
 * exists and unloads libX11 at JUCE's shutdown, and both happen inside a guard.
 *
 * Its destructor runs when the host unloads the plug-in file (dlclose, after CLAP's
 * deinit or VST3's ModuleExit alike) or the process exits. It takes our handler out
 * if it is still the process's one: a copy whose guard ended under another copy's
 * handler gets its own back when the other guard ends, and without a later guard of
 * its own it would stay there, as unloaded code.
 */
class XLib
{
  public:
    XLib() : function(reinterpret_cast<SetErrorHandler>(library.getFunction("XSetErrorHandler"))) {}
    ~XLib()
    {
        if (!function)
            return;
        try
        {
            if (!handBack(function))
                OVK_LOG("Unloaded while a handler installed over our X error handler may still pass errors on to it");
        }
        catch (...)
        {
        }
    }
    XLib(const XLib &) = delete;
    XLib &operator=(const XLib &) = delete;

    SetErrorHandler setErrorHandler() const noexcept { return function; }

  private:
    juce::DynamicLibrary library{"libX11.so.6"};
    const SetErrorHandler function;
};

SetErrorHandler setErrorHandler()
{
    static const XLib xlib;
    return xlib.setErrorHandler();
}
} // namespace

ScopedXErrorGuard::ScopedXErrorGuard() noexcept
{
    const auto me = std::this_thread::get_id();
    if (owner.load() == me)
    {
        ++depth;
        active = true;
        return;
    }
    // A guard on another thread while one lives here would share our handler's state:
    // it stays idle (JUCE's code runs on one thread anyway).
    std::thread::id nobody{};
    if (!owner.compare_exchange_strong(nobody, me))
        return;
    depth = 1;
    active = true;
    if (auto set = setErrorHandler())
        takeOver(set);
}

ScopedXErrorGuard::~ScopedXErrorGuard()
{
    if (!active || --depth > 0)
        return;
    if (auto set = setErrorHandler())
        handBack(set);
    owner.store(std::thread::id{});
}
} // namespace ovk::clap_juce_shim
