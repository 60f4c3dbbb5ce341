/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <optional>

// Free of X11: its macros (None, Bool, Status) clash with JUCE's and the editor's names.
namespace plenna_test
{
/** The exit code of a process that the host's X error handler ended. */
constexpr int endedByXError = 86;

/** The X error handlers a test host may install. */
enum class HostXErrorHandler
{
    /** As GTK's: any X error ends the process (endedByXError), naming the connection it came on. */
    endsTheProcess,
    /** Logs and goes on. */
    logsAndGoesOn
};

/** Installs one of the host's handlers as the process's X error handler. Main thread. */
void installHostXErrorHandler(HostXErrorHandler handler);
/** Which of the host's handlers is the process's X error handler now; nothing when neither. */
std::optional<HostXErrorHandler> installedHostXErrorHandler();

/**
 * The X connection of a GTK-like host, apart from JUCE's: what its handler calls
 * "the host's display". Main thread.
 */
class HostXConnection
{
  public:
    /**
     * Opens the connection on $DISPLAY (ready() tells whether it could) and makes the
     * window manager's atoms, as a toolkit does.
     */
    HostXConnection();
    ~HostXConnection();
    HostXConnection(const HostXConnection &) = delete;
    HostXConnection &operator=(const HostXConnection &) = delete;

    bool ready() const noexcept;
    /** A new top-level window of the host's, mapped, for the editor to embed in. */
    unsigned long openWindow(unsigned int width, unsigned int height);
    /** The id of a window that no longer exists: made here and destroyed again. */
    unsigned long deadWindow();
    /** Destroys any client's window, as a window manager destroys the frame it made. */
    void destroyWindow(unsigned long window);
    /**
     * Asks the X server for the window's parent (XQueryTree, as JUCE does on a
     * focus change) on this connection; a round trip, so an error has reached the
     * process's X error handler when it returns. False if the server refused.
     */
    bool queryTree(unsigned long window);
    /** The same request on JUCE's own display connection, which must be open. */
    static bool queryTreeOnJucesDisplay(unsigned long window);
    /**
     * Asks JUCE's connection to unmap the window, leaving the request in Xlib's buffer:
     * it goes out, and its error comes back, when JUCE next talks to the server, as the
     * error of a repaint of a window gone does.
     */
    static void unmapOnJucesDisplayWithoutWaiting(unsigned long window);

  private:
    void *_display;
};
} // namespace plenna_test
