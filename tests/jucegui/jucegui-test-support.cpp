/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "jucegui-test-support.h"

// Xlib's macros (None, Bool, Status) clash with GoogleTest and JUCE names: kept here.
#include <X11/Xlib.h>

namespace ovk::jucegui::test
{
namespace
{
int tolerantXErrorHandler(Display *, XErrorEvent *) { return 0; }
} // namespace

void installTolerantXErrorHandler() { XSetErrorHandler(tolerantXErrorHandler); }
} // namespace ovk::jucegui::test
