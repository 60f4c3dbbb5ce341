/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

// Free of JUCE and X11, so the plug-in's own gui members can hold one too.
namespace ovk::clap_juce_shim
{
/**
 * Makes sure, before a call runs JUCE's code, that X errors on JUCE's own display
 * connection never reach the host.
 *
 * Why: Xlib hands X errors to one handler per process, the host's, and GTK's ends the
 * host; JUCE installs its own only in standalone programs. An error on JUCE's
 * connection (a request on a window the host or its window manager has just
 * destroyed) must not get there. Before that handler, Xlib asks a converter of the
 * connection itself, one for each error code (XESetWireToError); a converter that
 * answers false drops the error. On JUCE's connection ours logs the error (a line for
 * the 1st, 2nd, 4th, 8th ... one) and drops it, whenever and on whichever thread Xlib
 * reads it. The process's handler is never touched: errors on every other connection
 * reach the host's handler as before, and copies of this code in several plug-in files
 * (Plenna.clap and Plenna.vst3 in one host, each with its own JUCE and connection)
 * cannot disturb each other or the host, however their calls overlap.
 *
 * The guard installs ours on JUCE's connection once JUCE runs, making JUCE's window
 * system, and with it the connection, first if need be; then it stays until JUCE
 * closes the connection. JUCE's own checks while it sets the window system up (its
 * shared-memory test traps errors with a process handler of its own) come before and
 * still see their errors. A guard made before JUCE is initialised does nothing. The
 * converter table goes with the connection: JUCE closes it when its last user goes
 * (the plug-in's destroy), before a host may unload the file.
 *
 * Thread: the one JUCE's code runs on, the host's main thread. Guards nest and may
 * end by an exception; their end changes nothing.
 */
class ScopedXErrorGuard
{
  public:
    ScopedXErrorGuard() noexcept;
    ScopedXErrorGuard(const ScopedXErrorGuard &) = delete;
    ScopedXErrorGuard &operator=(const ScopedXErrorGuard &) = delete;
};
} // namespace ovk::clap_juce_shim
