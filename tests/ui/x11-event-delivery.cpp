/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// Kept apart: the X11 headers this needs define macros (None, Bool, KeyPress) that
// would clash with JUCE's names in the tests.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include "x11-event-delivery.h"

namespace juce
{
// Defined in JUCE's Linux messaging code and declared in no public header.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace plenna_test
{
void deliverXEvents()
{
    auto *display = juce::XWindowSystem::getInstance()->getDisplay();
    if (!display)
        return;
    auto *x11 = juce::X11Symbols::getInstance();
    // After the round trip every event the server made before it is in Xlib's queue.
    x11->xSync(display, False);
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(x11->xConnectionNumber(display));
    while (juce::dispatchNextMessageOnSystemQueue(true))
    {
    }
}
} // namespace plenna_test
