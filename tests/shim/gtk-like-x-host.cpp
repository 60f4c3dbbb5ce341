/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "gtk-like-x-host.h"

#include <cstdio>
#include <cstdlib>

// JUCE's display is reachable only with the X11 headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

namespace plenna_test
{
namespace
{
// The display the handlers name as the host's: the last HostXConnection opened.
::Display *hostDisplay{nullptr};

/** JUCE's display connection; null before JUCE opens it. */
::Display *jucesDisplay()
{
    const auto *windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem ? windowSystem->getDisplay() : nullptr;
}

const char *whose(::Display *display)
{
    if (display == hostDisplay)
        return "the host's display";
    return display == jucesDisplay() ? "JUCE's display" : "another display";
}

int endTheProcess(::Display *display, XErrorEvent *event)
{
    std::fprintf(stderr, "The host's X error handler ends the host: error %d (request %d) on %s\n",
                 int(event->error_code), int(event->request_code), whose(display));
    std::_Exit(endedByXError);
}

int logAndGoOn(::Display *display, XErrorEvent *event)
{
    std::fprintf(stderr, "The host's X error handler ignores error %d (request %d) on %s\n",
                 int(event->error_code), int(event->request_code), whose(display));
    return 0;
}

XErrorHandler handlerFor(HostXErrorHandler handler)
{
    return handler == HostXErrorHandler::endsTheProcess ? endTheProcess : logAndGoOn;
}

bool queryTreeOn(::Display *display, unsigned long window)
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    const Status status = XQueryTree(display, ::Window(window), &root, &parent, &children, &count);
    if (children)
        XFree(children);
    return status != 0;
}

::Display *dpy(void *display) { return static_cast<::Display *>(display); }
} // namespace

void installHostXErrorHandler(HostXErrorHandler handler) { XSetErrorHandler(handlerFor(handler)); }

std::optional<HostXErrorHandler> installedHostXErrorHandler()
{
    // Xlib answers the handler only in exchange for another one: put it back at once.
    const XErrorHandler current = XSetErrorHandler(endTheProcess);
    XSetErrorHandler(current);
    for (auto handler : {HostXErrorHandler::endsTheProcess, HostXErrorHandler::logsAndGoesOn})
        if (current == handlerFor(handler))
            return handler;
    return std::nullopt;
}

HostXConnection::HostXConnection() : _display(XOpenDisplay(nullptr))
{
    if (!_display)
        return;
    hostDisplay = dpy(_display);
    // A toolkit makes the window manager's atoms as it starts; on a bare X server JUCE's
    // requests naming them fail otherwise, which would hide the errors a test provokes.
    for (const char *name : {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                             "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN"})
        XInternAtom(dpy(_display), name, False);
    XSync(dpy(_display), False);
}

HostXConnection::~HostXConnection()
{
    if (!_display)
        return;
    if (hostDisplay == dpy(_display))
        hostDisplay = nullptr;
    XCloseDisplay(dpy(_display));
}

bool HostXConnection::ready() const noexcept { return _display != nullptr; }

unsigned long HostXConnection::openWindow(unsigned int width, unsigned int height)
{
    auto *display = dpy(_display);
    const ::Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, 0, 0);
    XMapWindow(display, window);
    XSync(display, False);
    return window;
}

unsigned long HostXConnection::deadWindow()
{
    auto *display = dpy(_display);
    const ::Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(display, window);
    XSync(display, False);
    return window;
}

void HostXConnection::destroyWindow(unsigned long window)
{
    XDestroyWindow(dpy(_display), ::Window(window));
    XSync(dpy(_display), False);
}

bool HostXConnection::queryTree(unsigned long window) { return queryTreeOn(dpy(_display), window); }

bool HostXConnection::queryTreeOnJucesDisplay(unsigned long window) { return queryTreeOn(jucesDisplay(), window); }

void HostXConnection::unmapOnJucesDisplayWithoutWaiting(unsigned long window)
{
    // Not even flushed: a flush reads what the server has sent, and the error with it.
    XUnmapWindow(jucesDisplay(), ::Window(window));
}
} // namespace plenna_test
