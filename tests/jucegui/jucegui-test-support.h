/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

// Shared by the toolkit's tests: one JUCE GUI initialiser for the whole process (a
// GoogleTest environment), a tolerant X error handler (bare Xvfb has no window manager
// and JUCE's requests draw BadAtom errors that Xlib's default handler would exit on),
// a message pump and synthesized input events.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "../wait-until.h"
#include "recording-sources.h"

namespace juce
{
// Defined in JUCE's Linux messaging code and declared in no public header.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace ovk::jucegui::test
{
/** Installs an X error handler that ignores errors instead of exiting. */
void installTolerantXErrorHandler();

struct GuiEnvironment : testing::Environment
{
    void SetUp() override
    {
        installTolerantXErrorHandler();
        init = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    void TearDown() override { init.reset(); }

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> init;
};

inline testing::Environment *const guiEnvironment =
    testing::AddGlobalTestEnvironment(new GuiEnvironment);

/**
 * Shuts JUCE down and starts it afresh at once, with no message run in between, as a
 * host does that closes the plug-in's last editor before the next turn of its loop.
 * A deferred step still pending is then either freed by JUCE's shutdown or leaked,
 * and LeakSanitizer reports the leak when the test program ends. Answers whether JUCE
 * really went down (no other initialiser kept it).
 */
inline bool restartJuce()
{
    auto &env = *static_cast<GuiEnvironment *>(guiEnvironment);
    env.init.reset();
    const bool wentDown = juce::MessageManager::getInstanceWithoutCreating() == nullptr;
    env.init = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    return wentDown;
}

/** Runs every message already queued (timers, async updates, deferred calls). */
inline void pumpMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue(true))
    {
    }
}

/**
 * Runs the messages until `done`, pausing a moment between rounds for JUCE's timer
 * thread, the X server and any worker; false once plenna_test::waitBound has passed.
 */
inline bool pumpUntil(const std::function<bool()> &done)
{
    return plenna_test::waitUntil(done, [] {
        pumpMessages();
        juce::Thread::sleep(2);
    });
}

/** A mouse event at pos on c, as JUCE would hand it to c's handlers. */
inline juce::MouseEvent mouseEvent(juce::Component &c, juce::Point<float> pos,
                                   juce::ModifierKeys mods = {}, int clicks = 1,
                                   juce::Point<float> downPos = {})
{
    auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                            juce::MouseInputSource::defaultPressure, 0.f, 0.f, 0.f, 0.f, &c, &c,
                            now, downPos, now, clicks, false);
}

inline juce::MouseWheelDetails wheel(float deltaY, bool reversed = false, float deltaX = 0.f)
{
    juce::MouseWheelDetails w{};
    w.deltaX = deltaX;
    w.deltaY = deltaY;
    w.isReversed = reversed;
    return w;
}

/** Points a widget's begin/end callbacks at the log. */
template <typename W> void recordEdits(W &w, EventLog &log)
{
    w.onBeginEdit = [&log]() { log.push_back("begin"); };
    w.onEndEdit = [&log]() { log.push_back("end"); };
}
} // namespace ovk::jucegui::test
