/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <clap/clap.h>

namespace plenna::testhost
{

/**
 * The host side of the ABI for tests: the clap_host record and the host
 * extensions log, thread-check, params, state, latency, gui, timer-support and
 * posix-fd-support. It records what the plug-in asks of it and leaves it to
 * the test to run callbacks, timers and descriptors (through PluginInstance).
 *
 * The thread that builds it is the main thread; a thread is the audio thread
 * while an AudioThreadScope lives on it. Requests the ABI allows from any
 * thread (log, request_callback, request_flush) are safe from any thread;
 * everything else belongs to the main thread.
 */
class TestHost
{
  public:
    TestHost();
    TestHost(const TestHost &) = delete;
    TestHost &operator=(const TestHost &) = delete;

    const clap_host *clapHost() const noexcept { return &_host; }

    /** Stops offering a host extension; the plug-in sees it at its next look-up. */
    void withhold(std::string_view extensionId);

    /** Marks the current thread as the host's audio thread while alive. */
    class AudioThreadScope
    {
      public:
        AudioThreadScope() noexcept;
        ~AudioThreadScope();
        AudioThreadScope(const AudioThreadScope &) = delete;
        AudioThreadScope &operator=(const AudioThreadScope &) = delete;

      private:
        bool _previous;
    };
    bool isMainThread() const noexcept { return std::this_thread::get_id() == _mainThread; }
    static bool isAudioThread() noexcept;

    // clap.log: every line is kept; printed to standard output unless quiet.
    void setLogEcho(bool echo) noexcept { _echoLog = echo; }
    std::vector<std::string> logLines() const;
    /** Lines that contain the text. */
    size_t countLogLines(std::string_view text) const;
    void clearLog();

    // clap_host requests
    uint32_t callbackRequests() const noexcept { return _callbackRequests.load(); }
    /** Clears a pending request_callback; answers whether there was one. */
    bool takeCallbackRequest() noexcept { return _callbackPending.exchange(false); }
    uint32_t restartRequests() const noexcept { return _restartRequests.load(); }
    uint32_t processRequests() const noexcept { return _processRequests.load(); }

    // clap.params
    std::vector<clap_param_rescan_flags> paramRescans() const;
    uint32_t flushRequests() const noexcept { return _flushRequests.load(); }

    // clap.state
    uint32_t dirtyMarks() const noexcept { return _dirtyMarks.load(); }

    // clap.latency
    uint32_t latencyChanges() const noexcept { return _latencyChanges.load(); }

    // clap.gui: the sizes the plug-in asked its window to take, in order. Each request
    // is granted at once and also goes to the resize handler, if one is set.
    std::vector<std::pair<uint32_t, uint32_t>> resizeRequests() const;
    void setResizeHandler(std::function<void(uint32_t, uint32_t)> handler) { _resizeHandler = std::move(handler); }

    // clap.timer-support: registered timers by id, with their periods in ms.
    std::map<clap_id, uint32_t> timers() const;
    // clap.posix-fd-support: registered descriptors with their flags. Each unregistering
    // also goes to the unregister handler, if one is set, in the plug-in's call.
    std::map<int, clap_posix_fd_flags_t> fds() const;
    void setFdUnregisterHandler(std::function<void(int)> handler) { _fdUnregisterHandler = std::move(handler); }

  private:
    static TestHost &from(const clap_host *host) noexcept;
    const void *extension(const char *id) const noexcept;
    void addLogLine(clap_log_severity severity, const char *msg);

    clap_host _host;
    std::thread::id _mainThread;
    std::set<std::string> _withheld;

    mutable std::mutex _mutex; // guards what any thread may add to
    std::vector<std::string> _log;
    std::vector<clap_param_rescan_flags> _rescans;
    std::map<clap_id, uint32_t> _timers;
    clap_id _nextTimerId{1};
    std::map<int, clap_posix_fd_flags_t> _fds;
    std::vector<std::pair<uint32_t, uint32_t>> _resizeRequests;
    std::function<void(uint32_t, uint32_t)> _resizeHandler;
    std::function<void(int)> _fdUnregisterHandler;
    std::atomic<bool> _echoLog{true};

    std::atomic<uint32_t> _callbackRequests{0};
    std::atomic<bool> _callbackPending{false};
    std::atomic<uint32_t> _restartRequests{0};
    std::atomic<uint32_t> _processRequests{0};
    std::atomic<uint32_t> _flushRequests{0};
    std::atomic<uint32_t> _dirtyMarks{0};
    std::atomic<uint32_t> _latencyChanges{0};

    clap_host_log _hostLog;
    clap_host_thread_check _hostThreadCheck;
    clap_host_params _hostParams;
    clap_host_state _hostState;
    clap_host_latency _hostLatency;
    clap_host_gui _hostGui;
    clap_host_timer_support _hostTimerSupport;
    clap_host_posix_fd_support _hostPosixFdSupport;
};

} // namespace plenna::testhost
