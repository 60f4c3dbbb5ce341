/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/clap_juce_shim/x_error_guard.h"

#include <atomic>
#include <cstdint>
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

// The thread whose guards are alive, and how many (written by that thread only). No
// thread_local: a plug-in's thread-local block outlives its unloading in the host's
// threads, which some tools that walk them (LeakSanitizer) trip over.
std::atomic<std::thread::id> owner{};
int depth{0};
// Read by the handler on whichever thread Xlib reports an error.
std::atomic<XErrorHandler> replaced{nullptr};
// JUCE's thread only, like every error the handler ignores.
uint64_t ignoredErrors{0};

/**
 * Xlib's XSetErrorHandler from a reference to libX11 of our own, held until the
 * plug-in is unloaded; null without libX11 (then no X connection can exist).
 * JUCE's symbol table is no use here: it holds stubs until JUCE's window system
 * exists and unloads libX11 at JUCE's shutdown, and both happen inside a guard.
 */
SetErrorHandler setErrorHandler()
{
    static juce::DynamicLibrary libX11{"libX11.so.6"};
    static const auto function = reinterpret_cast<SetErrorHandler>(libX11.getFunction("XSetErrorHandler"));
    return function;
}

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
        replaced.store(set(&handleError));
}

ScopedXErrorGuard::~ScopedXErrorGuard()
{
    if (!active || --depth > 0)
        return;
    if (auto set = setErrorHandler())
    {
        if (auto *current = set(replaced.load()); current != &handleError)
            set(current);
    }
    owner.store(std::thread::id{});
}
} // namespace ovk::clap_juce_shim
