/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <clap/ext/gui.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace plenna::testhost
{

/**
 * A top-level X11 window on the host's own display connection, into which a
 * plug-in embeds its editor, as a DAW's plug-in window. Opening it installs
 * an X error handler that logs and goes on, as hosts do (Xlib's default one
 * ends the process, and an embedded toolkit may cause harmless errors).
 * Main thread.
 */
class HostWindow
{
  public:
    /** Null, with the reason in *error, without a display. */
    static std::unique_ptr<HostWindow> open(uint32_t width, uint32_t height, std::string *error = nullptr);
    ~HostWindow();
    HostWindow(const HostWindow &) = delete;
    HostWindow &operator=(const HostWindow &) = delete;

    /** The window as set_parent takes it. */
    const clap_window *clapWindow() const noexcept { return &_clapWindow; }
    unsigned long id() const noexcept { return _clapWindow.x11; }
    /** The display connection's descriptor, for the host's poll loop. */
    int connectionFd() const;
    /** Handles every X event waiting on the host's connection. */
    void processEvents();
    /**
     * Gives the window itself the keyboard focus, taking it from whatever is embedded in
     * it, as a host's window does when the user clicks the host or a menu closes.
     */
    void takeFocus();

    /**
     * A click of the first button at (x, y) in `child` (a window the plug-in put inside),
     * sent as the X server would deliver it: the pointer moved there, a press, a release.
     */
    void sendClick(unsigned long child, int x, int y);
    /** A key press and release (an X key symbol name such as "Down" or "Return") sent to `child`. */
    void sendKey(unsigned long child, const char *keySymbol);

    void resize(uint32_t width, uint32_t height);
    /** The window's size as the X server has it. */
    std::pair<uint32_t, uint32_t> size() const;
    /** The windows the plug-in put inside, with their sizes and whether they are mapped. */
    struct Child
    {
        unsigned long id;
        uint32_t width, height;
        bool mapped;
    };
    std::vector<Child> children() const;

    /**
     * The window's pixels (with what is embedded in it) as 8-bit RGB rows: the part on
     * the screen, whose size goes to width and height.
     */
    std::vector<uint8_t> captureRgb(uint32_t &width, uint32_t &height) const;
    /** Writes the captured pixels as a PNG file. */
    bool savePng(const std::filesystem::path &path) const;

  private:
    HostWindow(void *display, unsigned long window);

    void *_display;
    clap_window _clapWindow;
};

/** Installs the X error handler that logs and goes on, which HostWindow::open installs. */
void installTolerantXErrorHandler();

/** The pixels of any window on the display (with what is embedded in it) as 8-bit RGB rows. */
std::vector<uint8_t> captureWindowRgb(unsigned long window, uint32_t &width, uint32_t &height);

/**
 * The share (0 to 1) of pixels that are neither pure black nor pure white: how much of a
 * host window a plug-in painted, since the host's window is white and the shim's parents black.
 */
double paintedShare(const std::vector<uint8_t> &rgb);

/** Writes 8-bit RGB rows as a PNG file. */
bool writeRgbPng(const std::filesystem::path &path, const std::vector<uint8_t> &rgb, uint32_t width,
                 uint32_t height);

} // namespace plenna::testhost
