/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

// Free of JUCE and X11, so the plug-in's own gui members can hold one too.
namespace ovk::clap_juce_shim
{
/**
 * Keeps X errors on JUCE's own display connection away from the host while it lives.
 *
 * Why: Xlib keeps one error handler per process, and JUCE installs its own only in
 * standalone programs. In a plug-in, an error on JUCE's connection (a request on a
 * window the host or its window manager has just destroyed) reaches the host's
 * handler, and GTK's handler ends the host. While a guard lives, a handler of ours
 * is in place: it logs and ignores errors on JUCE's display (a line for the 1st,
 * 2nd, 4th, 8th ... one) and hands every other error to the handler it replaced.
 * Errors on JUCE's connection arrive only while JUCE's code reads it, so a guard
 * around every call that runs JUCE's code keeps them all from the host.
 *
 * Thread: the host's main thread, where JUCE's code runs. An error reported on any
 * other thread goes to the replaced handler, and a guard made on another thread while
 * one lives does nothing.
 *
 * Nesting: guards nest (an editor callback calls back into the plug-in or the host);
 * only the outermost installs the handler, and its end, normal or by an exception,
 * puts the replaced one back. A handler the host installs meanwhile, in a call back
 * into it, stays: it is the host's own choice.
 *
 * Copies: each plug-in file holds its own copy of this code (Plenna.clap and
 * Plenna.vst3 in one host), and their guards may overlap on two host threads and end
 * out of order. An end puts the replaced handler back only while ours is the
 * process's handler; one installed over ours (the host's or another copy's) stays,
 * and ours behind it, since it may pass errors on to ours. Later guards leave that
 * one in place (taking its place could pass errors round in a loop) until ours is
 * back: another copy's end puts ours back, and the next end of ours, at the latest
 * the plug-in's unloading, puts back the handler ours replaced. Left open: a file
 * unloaded while a guard of another copy, begun over its handler, still lives.
 */
class ScopedXErrorGuard
{
  public:
    ScopedXErrorGuard() noexcept;
    ~ScopedXErrorGuard();
    ScopedXErrorGuard(const ScopedXErrorGuard &) = delete;
    ScopedXErrorGuard &operator=(const ScopedXErrorGuard &) = delete;

  private:
    // Whether this guard counts (one on a second thread while another lives does not).
    bool active{false};
};
} // namespace ovk::clap_juce_shim
