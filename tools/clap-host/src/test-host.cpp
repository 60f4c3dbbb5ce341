/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "plenna/testhost/test-host.h"

#include <cstring>
#include <iostream>

namespace plenna::testhost
{
namespace
{
// Thread-local, so marking one thread as the audio thread leaves every other thread unmarked.
thread_local bool onAudioThread = false;

const char *severityName(clap_log_severity severity)
{
    static const char *const names[] = {
        "debug", "info", "warning", "error", "fatal", "host misbehaving", "plugin misbehaving"};
    // The table is indexed by severity value; negative or unknown severities print as "unknown".
    if (severity < 0 || severity >= static_cast<clap_log_severity>(std::size(names)))
        return "unknown";
    return names[severity];
}
} // namespace

// Saves the thread's earlier flag so nested scopes, such as a reset inside another scope, restore
// it correctly.
TestHost::AudioThreadScope::AudioThreadScope() noexcept : _previous(onAudioThread)
{
    onAudioThread = true;
}
TestHost::AudioThreadScope::~AudioThreadScope()
{
    onAudioThread = _previous;
}

bool TestHost::isAudioThread() noexcept
{
    return onAudioThread;
}

// Whichever thread constructs the host counts as the main thread from then on.
TestHost::TestHost() : _mainThread(std::this_thread::get_id())
{
    _host.clap_version = CLAP_VERSION;
    // Every callback recovers this object from host_data through from(), so the TestHost must stay
    // at this address while the plug-in holds the clap_host.
    _host.host_data = this;
    _host.name = "plenna-clap-host";
    _host.vendor = "Quorvel";
    _host.url = "";
    _host.version = "1.0.0";
    _host.get_extension = [](const clap_host *host, const char *id) noexcept -> const void * {
        return from(host).extension(id);
    };
    _host.request_restart = [](const clap_host *host) noexcept { ++from(host)._restartRequests; };
    _host.request_process = [](const clap_host *host) noexcept { ++from(host)._processRequests; };
    // Both the lifetime count and the pending flag are set; only the flag is cleared, by
    // takeCallbackRequest.
    _host.request_callback = [](const clap_host *host) noexcept {
        auto &self = from(host);
        ++self._callbackRequests;
        self._callbackPending = true;
    };

    _hostLog.log = [](const clap_host *host, clap_log_severity severity, const char *msg) noexcept {
        // Formatting and allocation errors are swallowed, so a log call can never throw out of the
        // noexcept callback; such a line is simply lost.
        try
        {
            from(host).addLogLine(severity, msg);
        }
        catch (...)
        {
        }
    };
    _hostThreadCheck.is_main_thread = [](const clap_host *host) noexcept { return from(host).isMainThread(); };
    _hostThreadCheck.is_audio_thread = [](const clap_host *) noexcept { return isAudioThread(); };

    _hostParams.rescan = [](const clap_host *host, clap_param_rescan_flags flags) noexcept {
        auto &self = from(host);
        std::lock_guard lock(self._mutex);
        self._rescans.push_back(flags);
    };
    // Clear requests are accepted and ignored.
    _hostParams.clear = [](const clap_host *, clap_id, clap_param_clear_flags) noexcept {};
    _hostParams.request_flush = [](const clap_host *host) noexcept { ++from(host)._flushRequests; };

    _hostState.mark_dirty = [](const clap_host *host) noexcept { ++from(host)._dirtyMarks; };

    _hostLatency.changed = [](const clap_host *host) noexcept { ++from(host)._latencyChanges; };

    _hostGui.resize_hints_changed = [](const clap_host *) noexcept {};
    // Records the size under the lock, then calls the handler outside it, so the handler may read
    // resizeRequests without deadlocking. The request is always granted.
    _hostGui.request_resize = [](const clap_host *host, uint32_t width, uint32_t height) noexcept {
        auto &self = from(host);
        {
            std::lock_guard lock(self._mutex);
            self._resizeRequests.emplace_back(width, height);
        }
        if (self._resizeHandler)
            self._resizeHandler(width, height);
        return true;
    };
    // Show and hide requests are always refused.
    _hostGui.request_show = [](const clap_host *) noexcept { return false; };
    _hostGui.request_hide = [](const clap_host *) noexcept { return false; };
    _hostGui.closed = [](const clap_host *, bool) noexcept {};

    // A null id pointer is refused. Ids start at 1 and only increase, so within one TestHost an id
    // is never reused.
    _hostTimerSupport.register_timer = [](const clap_host *host, uint32_t periodMs, clap_id *timerId) noexcept {
        if (!timerId)
            return false;
        auto &self = from(host);
        std::lock_guard lock(self._mutex);
        *timerId = self._nextTimerId++;
        self._timers[*timerId] = periodMs;
        return true;
    };
    _hostTimerSupport.unregister_timer = [](const clap_host *host, clap_id timerId) noexcept {
        auto &self = from(host);
        std::lock_guard lock(self._mutex);
        // True only for an id that was registered.
        return self._timers.erase(timerId) == 1;
    };

    _hostPosixFdSupport.register_fd = [](const clap_host *host, int fd, clap_posix_fd_flags_t flags) noexcept {
        auto &self = from(host);
        std::lock_guard lock(self._mutex);
        // Negative descriptors are refused, and so is one already registered, since emplace does
        // not overwrite; flags change only through modify_fd.
        return fd >= 0 && self._fds.emplace(fd, flags).second;
    };
    _hostPosixFdSupport.modify_fd = [](const clap_host *host, int fd, clap_posix_fd_flags_t flags) noexcept {
        auto &self = from(host);
        std::lock_guard lock(self._mutex);
        auto it = self._fds.find(fd);
        if (it == self._fds.end())
            return false;
        it->second = flags;
        return true;
    };
    // The handler is called outside the lock and even for a descriptor that was never registered;
    // the answer still reports whether it was.
    _hostPosixFdSupport.unregister_fd = [](const clap_host *host, int fd) noexcept {
        auto &self = from(host);
        bool known = false;
        {
            std::lock_guard lock(self._mutex);
            known = self._fds.erase(fd) == 1;
        }
        if (self._fdUnregisterHandler)
            self._fdUnregisterHandler(fd);
        return known;
    };
}

TestHost &TestHost::from(const clap_host *host) noexcept
{
    return *static_cast<TestHost *>(host->host_data);
}

void TestHost::withhold(std::string_view extensionId)
{
    _withheld.emplace(extensionId);
}

const void *TestHost::extension(const char *id) const noexcept
{
    // A withheld id hides the extension even when it is in the table below; unknown ids also
    // answer null.
    if (!id || _withheld.count(id))
        return nullptr;
    const std::pair<const char *, const void *> offered[] = {
        {CLAP_EXT_LOG, &_hostLog},
        {CLAP_EXT_THREAD_CHECK, &_hostThreadCheck},
        {CLAP_EXT_PARAMS, &_hostParams},
        {CLAP_EXT_STATE, &_hostState},
        {CLAP_EXT_LATENCY, &_hostLatency},
        {CLAP_EXT_GUI, &_hostGui},
        {CLAP_EXT_TIMER_SUPPORT, &_hostTimerSupport},
        {CLAP_EXT_POSIX_FD_SUPPORT, &_hostPosixFdSupport},
    };
    // Ids are matched by string content, not by pointer identity.
    for (const auto &[name, record] : offered)
        if (std::strcmp(id, name) == 0)
            return record;
    return nullptr;
}

void TestHost::addLogLine(clap_log_severity severity, const char *msg)
{
    // A null message logs as empty text. Echoing happens before the lock, so lines echoed from
    // several threads may print in a different order from the one kept in _log.
    std::string line = std::string("[") + severityName(severity) + "] " + (msg ? msg : "");
    if (_echoLog)
        std::cout << line << std::endl;
    std::lock_guard lock(_mutex);
    _log.push_back(std::move(line));
}

std::vector<std::string> TestHost::logLines() const
{
    std::lock_guard lock(_mutex);
    return _log;
}

size_t TestHost::countLogLines(std::string_view text) const
{
    std::lock_guard lock(_mutex);
    size_t n = 0;
    // Counts lines containing the text anywhere, severity prefix included.
    for (const auto &line : _log)
        n += line.find(text) != std::string::npos;
    return n;
}

void TestHost::clearLog()
{
    std::lock_guard lock(_mutex);
    _log.clear();
}

std::vector<clap_param_rescan_flags> TestHost::paramRescans() const
{
    std::lock_guard lock(_mutex);
    return _rescans;
}

std::vector<std::pair<uint32_t, uint32_t>> TestHost::resizeRequests() const
{
    std::lock_guard lock(_mutex);
    return _resizeRequests;
}

// Returns copies, so callers can iterate while the plug-in registers or unregisters timers.
std::map<clap_id, uint32_t> TestHost::timers() const
{
    std::lock_guard lock(_mutex);
    return _timers;
}

std::map<int, clap_posix_fd_flags_t> TestHost::fds() const
{
    std::lock_guard lock(_mutex);
    return _fds;
}

} // namespace plenna::testhost
