/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// The host proxy against hand-made hosts: it uses an extension only when the
// host offers it complete, finds the context menu under its draft id, and
// answers false rather than call into what is not there.

#include <clap/helpers/host-proxy.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
using clap::helpers::HostProxy;

/** A host that answers exactly the extension records it is given. */
struct FakeHost
{
    // host_data points back at this object, so the capture-free lambdas, which must convert to
    // plain function pointers, can reach offered and lines. The object must therefore stay where
    // it was built.
    FakeHost()
    {
        host.clap_version = CLAP_VERSION;
        host.host_data = this;
        host.name = "fake";
        host.version = "0";
        // The lambda returns the record stored under exactly that id and nullptr for any other,
        // including ids that differ only by version suffix.
        host.get_extension = [](const clap_host *h, const char *id) noexcept -> const void * {
            auto &self = *static_cast<FakeHost *>(h->host_data);
            auto it = self.offered.find(id);
            return it == self.offered.end() ? nullptr : it->second;
        };
        // Messages land here only when a test offers &log under CLAP_EXT_LOG.
        log.log = [](const clap_host *h, clap_log_severity, const char *msg) noexcept {
            static_cast<FakeHost *>(h->host_data)->lines.emplace_back(msg);
        };
    }

    clap_host host{};
    clap_host_log log{};
    std::map<std::string, const void *> offered;
    std::vector<std::string> lines;
};

// The counter is global because request_flush cannot capture state. It is reset before each flush
// check.
int flushes = 0;
const clap_host_params completeParams{
    [](const clap_host *, clap_param_rescan_flags) noexcept {},
    [](const clap_host *, clap_id, clap_param_clear_flags) noexcept {},
    [](const clap_host *) noexcept { ++flushes; },
};
// This record is otherwise complete but lacks request_flush. The case expects the proxy to reject
// the whole params extension and log exactly one report.
const clap_host_params paramsWithoutFlush{completeParams.rescan, completeParams.clear, nullptr};
// Every member of this menu record answers true, so the proxy's answers show only whether it found
// and accepted the record.
const clap_host_context_menu contextMenu{
    [](const clap_host *, const clap_context_menu_target *, const clap_context_menu_builder *) noexcept {
        return true;
    },
    [](const clap_host *, const clap_context_menu_target *, clap_id) noexcept { return true; },
    [](const clap_host *) noexcept { return true; },
    [](const clap_host *, const clap_context_menu_target *, int32_t, int32_t, int32_t) noexcept { return true; },
};

TEST(HostProxy, UsesOnlyCompleteExtensions)
{
    struct Case
    {
        const char *name;
        std::map<std::string, const void *> offered;
        bool params;
        bool contextMenu;
        // reports is the number of log lines expected from init and the queries that follow.
        size_t reports;
    };
    const Case cases[] = {
        {"nothing", {}, false, false, 0},
        {"complete params", {{CLAP_EXT_PARAMS, &completeParams}}, true, false, 0},
        {"params without request_flush", {{CLAP_EXT_PARAMS, &paramsWithoutFlush}}, false, false, 1},
        {"context menu under its id", {{CLAP_EXT_CONTEXT_MENU, &contextMenu}}, false, true, 0},
        {"context menu under its draft id", {{CLAP_EXT_CONTEXT_MENU_COMPAT, &contextMenu}}, false, true, 0},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeHost fake;
        fake.offered = c.offered;
        // The log is offered in every case so that the proxy's complaints are counted in lines and
        // do not go elsewhere.
        fake.offered[CLAP_EXT_LOG] = &fake.log;
        HostProxy proxy(&fake.host);
        proxy.init();
        EXPECT_EQ(proxy.canUseParams(), c.params);
        EXPECT_EQ(proxy.canUseContextMenu(), c.contextMenu);
        EXPECT_EQ(proxy.contextMenuCanPopup(), c.contextMenu);
        EXPECT_EQ(fake.lines.size(), c.reports);
        flushes = 0;
        // The proxy is asked to flush in every case. The counter may rise only when complete
        // params were accepted, so for paramsWithoutFlush the null pointer must never be called.
        proxy.paramsRequestFlush();
        EXPECT_EQ(flushes, c.params ? 1 : 0);
    }
}

TEST(HostProxy, AbsentExtensionsAnswerFalseWithoutCalling)
{
    FakeHost fake;
    // The host offers nothing: offered is empty, the log is not offered either, and
    // request_callback is null.
    fake.host.request_callback = nullptr;
    // The second pass repeats every call with no host at all.
    for (const clap_host *host : {static_cast<const clap_host *>(&fake.host), static_cast<const clap_host *>(nullptr)})
    {
        HostProxy proxy(host);
        proxy.init();
        // The value 77 is a sentinel: a refused registration must leave the output id untouched.
        clap_id timer = 77;
        EXPECT_FALSE(proxy.timerSupportRegister(20, &timer));
        EXPECT_EQ(timer, 77u);
        EXPECT_FALSE(proxy.timerSupportUnregister(1));
        EXPECT_FALSE(proxy.posixFdSupportRegister(3, CLAP_POSIX_FD_READ));
        EXPECT_FALSE(proxy.guiRequestResize(10, 10));
        EXPECT_FALSE(proxy.canUseThreadCheck());
        EXPECT_TRUE(proxy.isMainThread()) << "without thread-check nothing is known";
        // These calls return nothing; the loop passes only if none of them reaches a null function
        // pointer.
        proxy.paramsRescan(CLAP_PARAM_RESCAN_VALUES);
        proxy.stateMarkDirty();
        proxy.requestCallback();
        proxy.log(CLAP_LOG_INFO, "host-proxy test: a line on standard error");
    }
}

} // namespace
