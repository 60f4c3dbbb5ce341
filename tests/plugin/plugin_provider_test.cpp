/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <gtest/gtest.h>

#include <clap/clap.h>

#include "plugin-clap.h"
#include "plenna/testhost/plugin-instance.h"
#include "plenna/testhost/test-host.h"

// The editor's timer and descriptor hooks have no ABI entry of their own, so this
// test builds the plug-in object in process.
namespace
{
using quorvel::plenna::clapimpl::Plenna;

// Builds the Plenna object directly and wraps its CLAP plugin in a test instance, initialising it
// at once. The tests reach the timer and descriptor hooks through the raw pointer.
struct Provider
{
    explicit Provider(plenna::testhost::TestHost &host)
        : plenna(new Plenna(host.clapHost())), instance(host, plenna->clapPlugin())
    {
        EXPECT_TRUE(instance.init());
    }
    Plenna *plenna;
    plenna::testhost::PluginInstance instance;
};

TEST(PluginProvider, RegistersAndUnregistersHostTimersAndDescriptors)
{
    plenna::testhost::TestHost host;
    Provider p(host);

    clap_id timer{CLAP_INVALID_ID};
    // Registering writes the host's new id into timer, and the host then lists that id with a
    // period of 20 ms.
    EXPECT_TRUE(p.plenna->registerOrUnregisterTimer(timer, 20, true));
    ASSERT_EQ(host.timers().count(timer), 1u);
    EXPECT_EQ(host.timers().at(timer), 20u);
    // The same id unregisters the timer, leaving the host with none.
    EXPECT_TRUE(p.plenna->registerOrUnregisterTimer(timer, 20, false));
    EXPECT_TRUE(host.timers().empty());

    // Descriptor 5 is watched for reading and then released.
    EXPECT_TRUE(p.plenna->registerOrUnregisterPosixFd(5, CLAP_POSIX_FD_READ, true));
    ASSERT_EQ(host.fds().count(5), 1u);
    EXPECT_EQ(host.fds().at(5), clap_posix_fd_flags_t{CLAP_POSIX_FD_READ});
    EXPECT_TRUE(p.plenna->registerOrUnregisterPosixFd(5, 0, false));
    EXPECT_TRUE(host.fds().empty());

    // What the host answers is what the plug-in answers.
    EXPECT_FALSE(p.plenna->registerOrUnregisterTimer(timer, 20, false)) << "an unknown timer";
    EXPECT_FALSE(p.plenna->registerOrUnregisterPosixFd(5, 0, false)) << "an unknown descriptor";
    EXPECT_TRUE(p.plenna->registerOrUnregisterPosixFd(5, CLAP_POSIX_FD_READ, true));
    EXPECT_FALSE(p.plenna->registerOrUnregisterPosixFd(5, CLAP_POSIX_FD_READ, true)) << "registered twice";
}

TEST(PluginProvider, AnswersFalseWhenTheHostLacksTheSupport)
{
    plenna::testhost::TestHost host;
    host.withhold(CLAP_EXT_TIMER_SUPPORT);
    host.withhold(CLAP_EXT_POSIX_FD_SUPPORT);
    Provider p(host);

    clap_id timer{CLAP_INVALID_ID};
    // With both extensions withheld, each hook refuses and the host records nothing.
    EXPECT_FALSE(p.plenna->registerOrUnregisterTimer(timer, 20, true));
    EXPECT_FALSE(p.plenna->registerOrUnregisterPosixFd(5, CLAP_POSIX_FD_READ, true));
    EXPECT_TRUE(host.timers().empty());
    EXPECT_TRUE(host.fds().empty());
}
} // namespace
