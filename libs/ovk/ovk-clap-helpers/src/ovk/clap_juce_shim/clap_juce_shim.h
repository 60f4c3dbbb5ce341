/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstdint>
#include <memory>

#include <clap/ext/gui.h>
#include <clap/ext/posix-fd-support.h>
#include <clap/id.h>

// This header stays free of JUCE, so a plug-in built without an editor can hold
// (a null) shim and forward its gui calls without linking the shim: every call
// below is virtual and so reaches the shim's code only through an object.
namespace juce
{
class Component;
}

namespace ovk::clap_juce_shim
{
namespace details
{
struct Implementor;
}
class PosixFdSupport;

/**
 * What the shim needs from the plug-in: the editor, and the host's timer and
 * descriptor registration. Host main thread.
 */
class EditorProvider
{
  public:
    virtual ~EditorProvider() = default;
    /** The editor, already sized (960 x 693 logical pixels). */
    virtual std::unique_ptr<juce::Component> createEditor() = 0;
    /**
     * Registers a host timer of `periodMs` milliseconds into `timerId`, or (reg false)
     * unregisters `timerId`. Answers what the host answered; false without timer support.
     */
    virtual bool registerOrUnregisterTimer(clap_id &timerId, int periodMs, bool reg) = 0;
    /** Registers `fd` for `flags`, or unregisters it; answers what the host answered. */
    virtual bool registerOrUnregisterPosixFd(int fd, clap_posix_fd_flags_t flags, bool reg) = 0;
};

/**
 * The CLAP gui extension for one JUCE component embedded in a host X11 window.
 * JUCE's message loop runs only inside `onTimer` and `onPosixFd`, so every JUCE
 * timer and asynchronous callback of the editor runs on the host's main thread.
 * Every call comes on the host's main thread. X errors on JUCE's display never reach
 * the host's X error handler: every call that runs JUCE's code (and the destructor)
 * first makes sure JUCE's connection drops them itself (ScopedXErrorGuard), and no
 * call replaces the host's handler.
 */
class ClapJuceShim
{
  public:
    explicit ClapJuceShim(EditorProvider &provider);
    virtual ~ClapJuceShim();
    ClapJuceShim(const ClapJuceShim &) = delete;
    ClapJuceShim &operator=(const ClapJuceShim &) = delete;

    /** True only for embedded "x11": the one window system the shim can embed into. */
    virtual bool guiIsApiSupported(const char *api, bool isFloating);
    /**
     * Registers the 20 ms pump timer (a timer of an earlier create is unregistered
     * first), mirrors JUCE's descriptors into the host and makes the editor.
     * False for anything but embedded "x11", before touching anything. When the
     * provider makes no editor (false) or throws (passed on), the timer and the
     * descriptors are unregistered again and a later create starts afresh.
     */
    virtual bool guiCreate(const char *api, bool isFloating);
    /** Embeds the editor into the host's X11 window at (0, 0); false before create. */
    virtual bool guiSetParent(const clap_window_t *window);
    /**
     * The host window's size in physical pixels; false before create. The editor
     * keeps the size its zoom gives it (see guiGetSize) in the window's top left
     * corner and the rest stays black: it is neither stretched nor rescaled.
     */
    virtual bool guiSetSize(uint32_t width, uint32_t height);
    /** Answers the editor's size (guiGetSize) for any size offered, once created. */
    virtual bool guiAdjustSize(uint32_t *width, uint32_t *height);
    /**
     * The editor's drawn size in physical pixels: its logical size times its zoom,
     * whatever the host set; false (and 1000 x 800) before create.
     */
    virtual bool guiGetSize(uint32_t *width, uint32_t *height);
    /** Always false: the editor's own zoom, not the host's scale, sets its size. */
    virtual bool guiSetScale(double scale);
    /** Whether the editor is embedded in a host window. */
    virtual bool guiShow();
    /** Unregisters the pump timer and destroys the editor and its parents. */
    virtual void guiDestroy();
    virtual bool isEditorAttached() const;
    /** Pumps every pending JUCE message when `id` is the pump timer. */
    virtual void onTimer(clap_id id);
    /** Runs JUCE's callback for a descriptor the host found ready. */
    virtual void onPosixFd(int fd, clap_posix_fd_flags_t flags);

    std::unique_ptr<details::Implementor> impl;
    bool canResize{false};
    std::unique_ptr<PosixFdSupport> fdSupport;
    clap_id timerId{0};
    EditorProvider *provider;
    double guiScale{1.0};

    static constexpr int timerPeriodMs{20};

  private:
    void unregisterTimer();
    /** Undoes a create whose editor could not be made: no editor, timer or descriptors stay. */
    void abandonCreate();
    // Host timer ids may be 0, so whether `timerId` holds a live timer is kept apart.
    bool timerRegistered{false};
};
} // namespace ovk::clap_juce_shim
