/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// X errors in a host whose X error handler ends the process on any error, as GTK's
// does: an error on the editor's own connection never reaches that handler, one on
// the host's connection still does, and every call leaves the host's handler in place.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "death-test-checks.h"
#include "gtk-like-x-host.h"
#include "ovk/clap_juce_shim/x_error_guard.h"
#include "plugin_in_window.h"

namespace
{
using ovk::clap_juce_shim::ScopedXErrorGuard;
using plenna_test::HostXErrorHandler;
using plenna_test::installedHostXErrorHandler;
using plenna_test::installHostXErrorHandler;

using plenna_test::require;

void requireTheHostsHandlerAfter(const std::string &call)
{
    require(installedHostXErrorHandler() == HostXErrorHandler::endsTheProcess,
            "the host's X error handler is back in place after " + call);
}

// ------------------------------------------------------------ the guard alone

/** Each case in a process of its own (a death test): a fault ends that one, not the test program. */
class XErrorGuard : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A fresh process, not a fork of this one: both share X connections otherwise.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }

    /** The child's whole run: ends with 0 when the host lived and its handlers stayed. */
    [[noreturn]] static void guardThenProvokeAnErrorOnJucesConnection()
    {
        plenna_test::HostXConnection hostX;
        require(hostX.ready(), "the host's X connection opened");
        installHostXErrorHandler(HostXErrorHandler::endsTheProcess);
        juce::ScopedJuceInitialiser_GUI juce;
        {
            ScopedXErrorGuard outer;
            requireTheHostsHandler(HostXErrorHandler::endsTheProcess, "in a guard");
            {
                ScopedXErrorGuard inner;
                installHostXErrorHandler(HostXErrorHandler::logsAndGoesOn);
            }
            requireTheHostsHandler(HostXErrorHandler::logsAndGoesOn,
                                   "after an inner guard in which the host installed another handler");
            installHostXErrorHandler(HostXErrorHandler::endsTheProcess);
        }
        try
        {
            ScopedXErrorGuard guard;
            throw std::runtime_error("thrown by JUCE's code");
        }
        catch (const std::runtime_error &)
        {
        }
        requireTheHostsHandler(HostXErrorHandler::endsTheProcess, "after a guard left by an exception");
        // Outside every guard: JUCE's connection drops the error itself.
        require(!plenna_test::HostXConnection::queryTreeOnJucesDisplay(hostX.deadWindow()),
                "the X server refused the query of a window gone");
        std::_Exit(0);
    }

  private:
    static void requireTheHostsHandler(HostXErrorHandler handler, const std::string &when)
    {
        require(installedHostXErrorHandler() == handler, "the host's X error handler is the process's " + when);
    }
};

TEST_F(XErrorGuard, LeavesTheHostsHandlerAloneAndJucesConnectionDropsItsErrorsFromThenOn)
{
    EXPECT_EXIT(guardThenProvokeAnErrorOnJucesConnection(), ::testing::ExitedWithCode(0), "");
}

// ------------------------------------------------------------ the plug-in in a GTK-like host

/**
 * The plug-in's editor in the host's window, with the host's ending X error handler
 * installed before it opens. Each case runs in a process of its own (a death test):
 * a fault ends that process, not the test program.
 */
class GtkLikeHost : public plenna_test::PluginInWindow
{
  protected:
    struct Case
    {
        const char *name;
        void (GtkLikeHost::*provoke)();
    };

    void SetUp() override
    {
        // A fresh process, not a fork of this one: both share X connections otherwise.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        PluginInWindow::SetUp();
        host.setResizeHandler([this](uint32_t w, uint32_t h) { window->resize(w, h); });
    }

    // In the child: the editor opened, embedded and shown under the host's handler.
    void openEditor()
    {
        require(hostX.ready(), "the host's X connection opened");
        installHostXErrorHandler(HostXErrorHandler::endsTheProcess);
        require(gui->create(instance->plugin(), CLAP_WINDOW_API_X11, false), "create");
        requireTheHostsHandlerAfter("create");
        require(gui->set_parent(instance->plugin(), window->clapWindow()), "set_parent");
        requireTheHostsHandlerAfter("set_parent");
        require(gui->show(instance->plugin()), "show");
        requireTheHostsHandlerAfter("show");
        pumpTimersAndDescriptors();
    }

    void pumpTimersAndDescriptors()
    {
        for (int round = 0; round < 5; ++round)
        {
            instance->fireTimers();
            for (const auto &[fd, flags] : host.fds())
                instance->fireFd(fd, CLAP_POSIX_FD_READ);
            window->processEvents();
        }
        requireTheHostsHandlerAfter("the timer and descriptor calls");
    }

    /**
     * Posts a JUCE message that asks about a window gone, as JUCE's focus code asks
     * about a frame the window manager destroyed: on JUCE's connection or the host's.
     */
    void postQueryOfADeadWindow(bool onJucesDisplay)
    {
        const auto dead = hostX.deadWindow();
        juce::MessageManager::callAsync(
            [this, dead, onJucesDisplay]
            {
                queryRan = true;
                queryAnswered = onJucesDisplay ? plenna_test::HostXConnection::queryTreeOnJucesDisplay(dead)
                                               : hostX.queryTree(dead);
            });
    }

    void destroyTheHostsWindow()
    {
        // JUCE's windows inside go with it; JUCE learns of it only from the server. The
        // host no longer resizes a window it destroyed.
        host.setResizeHandler(nullptr);
        hostX.destroyWindow(window->id());
    }

    void requireTheQueryRefused()
    {
        require(queryRan, "the message ran");
        require(!queryAnswered, "the X server refused the query of a window gone");
    }

  public:
    // What each case does once the editor is open (public for the case table).
    void queryOnJucesDisplayFromTheTimer()
    {
        postQueryOfADeadWindow(true);
        instance->fireTimers();
        requireTheQueryRefused();
    }

    void queryOnJucesDisplayFromADescriptor()
    {
        postQueryOfADeadWindow(true);
        for (const auto &[fd, flags] : host.fds())
            instance->fireFd(fd, CLAP_POSIX_FD_READ);
        requireTheQueryRefused();
    }

    void destroyTheHostsWindowUnderTheEditor()
    {
        destroyTheHostsWindow();
        require(gui->set_size(instance->plugin(), 1056, 762), "set_size");
        requireTheHostsHandlerAfter("set_size");
        gui->show(instance->plugin());
        requireTheHostsHandlerAfter("show");
        pumpTimersAndDescriptors();
        gui->destroy(instance->plugin());
        requireTheHostsHandlerAfter("destroy");
    }

    void embedInANewWindowAfterTheHostDestroyedTheFirst()
    {
        destroyTheHostsWindow();
        clap_window second{};
        second.api = CLAP_WINDOW_API_X11;
        second.x11 = hostX.openWindow(960, 693);
        require(gui->set_parent(instance->plugin(), &second), "set_parent");
        requireTheHostsHandlerAfter("set_parent");
        pumpTimersAndDescriptors();
    }

    // JUCE reads that error only as it shuts down, when the plug-in is destroyed.
    void leaveAnErrorUnreadAfterTheEditorClosed()
    {
        gui->destroy(instance->plugin());
        requireTheHostsHandlerAfter("destroy");
        plenna_test::HostXConnection::unmapOnJucesDisplayWithoutWaiting(hostX.deadWindow());
    }

  protected:
    /** The child's whole run: ends with 0 when the host lived and its handler stayed. */
    void survive(const Case &c)
    {
        openEditor();
        (this->*c.provoke)();
        requireTheHostsHandlerAfter(c.name);
        // The plug-in's destroy closes an open editor and shuts JUCE down.
        instance.reset();
        requireTheHostsHandlerAfter("the plug-in's destroy");
        std::_Exit(0);
    }

    void queryOnTheHostsDisplayFromTheTimer()
    {
        openEditor();
        postQueryOfADeadWindow(false);
        instance->fireTimers();
        require(queryRan, "the message ran");
        std::_Exit(0);
    }

    plenna_test::HostXConnection hostX;
    bool queryRan{false}, queryAnswered{false};
};

TEST_F(GtkLikeHost, AnXErrorOnTheEditorsConnectionNeverEndsTheHost)
{
    for (const auto &c : {Case{"a JUCE message run by the host's timer", &GtkLikeHost::queryOnJucesDisplayFromTheTimer},
                          Case{"a JUCE message run by a descriptor", &GtkLikeHost::queryOnJucesDisplayFromADescriptor},
                          Case{"the host's window destroyed under the open editor",
                               &GtkLikeHost::destroyTheHostsWindowUnderTheEditor},
                          Case{"the editor embedded in a new window after the host destroyed the first",
                               &GtkLikeHost::embedInANewWindowAfterTheHostDestroyedTheFirst},
                          Case{"an error unread on JUCE's connection when the plug-in is destroyed",
                               &GtkLikeHost::leaveAnErrorUnreadAfterTheEditorClosed}})
    {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(survive(c), ::testing::ExitedWithCode(0), "");
    }
}

TEST_F(GtkLikeHost, AnXErrorOnTheHostsConnectionDuringTheEditorsDispatchStillReachesTheHostsHandler)
{
    // BadWindow (3) for XQueryTree (15).
    EXPECT_EXIT(queryOnTheHostsDisplayFromTheTimer(), ::testing::ExitedWithCode(plenna_test::endedByXError),
                "error 3 \\(request 15\\) on the host's display");
}
} // namespace
