/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// Kept apart: the X11 headers this needs define macros (None, Bool, Status) that
// would leak into every other file of the shim.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "ovk/clap_juce_shim/clap_juce_shim_impl.h"

namespace ovk::clap_juce_shim::details
{
void reparentX11Window(void *child, unsigned long parent)
{
    // JUCE opens Xlib at run time; its symbol table is the only way to it that
    // needs no link-time X11 dependency.
    auto *display = juce::XWindowSystem::getInstance()->getDisplay();
    if (!display)
        return;
    auto *x11 = juce::X11Symbols::getInstance();
    x11->xReparentWindow(display, ::Window(reinterpret_cast<uintptr_t>(child)), ::Window(parent), 0, 0);
    x11->xFlush(display);
}
} // namespace ovk::clap_juce_shim::details
