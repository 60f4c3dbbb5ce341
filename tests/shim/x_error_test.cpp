/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// The X error guard and the host's X error handler.
#include <gtest/gtest.h>

#include <stdexcept>

#include <plenna/testhost/host-window.h>

#include "gtk-like-x-host.h"
#include "ovk/clap_juce_shim/x_error_guard.h"

namespace
{
using ovk::clap_juce_shim::ScopedXErrorGuard;
using plenna_test::HostXErrorHandler;
using plenna_test::installedHostXErrorHandler;
using plenna_test::installHostXErrorHandler;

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

TEST_F(XErrorGuard, KeepsAHandlerTheHostInstallsWhileItLives)
{
    installHostXErrorHandler(HostXErrorHandler::endsTheProcess);
    {
        ScopedXErrorGuard guard;
        installHostXErrorHandler(HostXErrorHandler::logsAndGoesOn);
    }
    EXPECT_EQ(installedHostXErrorHandler(), HostXErrorHandler::logsAndGoesOn);
}

} // namespace
