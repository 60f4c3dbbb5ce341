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

class XErrorGuard : public ::testing::Test
{
  protected:
    // The other tests of this program run with the test host's tolerant handler.
    void TearDown() override { plenna::testhost::installTolerantXErrorHandler(); }
};

TEST_F(XErrorGuard, OnlyTheOutermostPutsTheHostsHandlerBackAlsoWhenAnExceptionLeavesIt)
{
    installHostXErrorHandler(HostXErrorHandler::endsTheProcess);
    {
        ScopedXErrorGuard outer;
        EXPECT_EQ(installedHostXErrorHandler(), std::nullopt);
        {
            ScopedXErrorGuard inner;
        }
        EXPECT_EQ(installedHostXErrorHandler(), std::nullopt) << "after an inner guard";
    }
    EXPECT_EQ(installedHostXErrorHandler(), HostXErrorHandler::endsTheProcess);

    EXPECT_THROW(
        {
            ScopedXErrorGuard guard;
            throw std::runtime_error("thrown by JUCE's code");
        },
        std::runtime_error);
    EXPECT_EQ(installedHostXErrorHandler(), HostXErrorHandler::endsTheProcess);
}

TEST_F(XErrorGuard, KeepsAHandlerTheHostInstallsWhileItLivesUntilTheHostPutsItsFirstBack)
{
    installHostXErrorHandler(HostXErrorHandler::endsTheProcess);
    {
        ScopedXErrorGuard guard;
        installHostXErrorHandler(HostXErrorHandler::logsAndGoesOn);
    }
    EXPECT_EQ(installedHostXErrorHandler(), HostXErrorHandler::logsAndGoesOn);
    // That handler may pass errors on to ours: ours taking its place would pass them back.
    {
        ScopedXErrorGuard later;
        EXPECT_EQ(installedHostXErrorHandler(), HostXErrorHandler::logsAndGoesOn) << "in a later guard";
    }
    installHostXErrorHandler(HostXErrorHandler::endsTheProcess);
    {
        ScopedXErrorGuard again;
        EXPECT_EQ(installedHostXErrorHandler(), std::nullopt) << "once the host's first handler is back";
    }
    EXPECT_EQ(installedHostXErrorHandler(), HostXErrorHandler::endsTheProcess);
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
