/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

// One JUCE GUI initialiser for the whole test program, and an X error handler
// that logs instead of exiting (bare Xvfb answers some of JUCE's requests with
// errors, as real hosts tolerate).

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>
#include <X11/Xlib.h>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace plenna_test
{
inline int tolerantXErrorHandler(Display *, XErrorEvent *) { return 0; }

struct JuceGuiEnvironment : ::testing::Environment
{
    void SetUp() override
    {
        XSetErrorHandler(tolerantXErrorHandler);
        init = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    void TearDown() override { init.reset(); }
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> init;
};

/** Runs every message JUCE has pending (timers, async callbacks, repaints). */
inline void pumpMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue(true))
    {
    }
}
} // namespace plenna_test
