/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <clap/id.h>
#include <pluginterfaces/gui/iplugview.h>

namespace clapvst3
{
/**
 * The plug-in's timers and file descriptors (CLAP timer-support and
 * posix-fd-support), carried by the VST3 host's Linux run loop. Registrations
 * made before a run loop is known are kept and handed to the run loop once one
 * is attached (from the host context, or later from the editor's frame).
 * Besides the plug-in's timers, the bridge keeps one timer of its own that
 * calls `idle`, so main-thread work the plug-in asks for gets done while the
 * host sits idle. UI thread only.
 */
class RunLoopBridge
{
  public:
    struct Callbacks
    {
        std::function<void(clap_id)> onTimer;
        std::function<void(int, uint32_t)> onFd; // descriptor, CLAP posix-fd flags
        std::function<void()> idle;
    };
    static constexpr uint32_t idlePeriodMs = 16;

    explicit RunLoopBridge(Callbacks callbacks);
    ~RunLoopBridge();
    RunLoopBridge(const RunLoopBridge &) = delete;
    RunLoopBridge &operator=(const RunLoopBridge &) = delete;

    /** Hands every registration to `loop` (held with a reference); replaces any earlier loop. */
    void attach(Steinberg::Linux::IRunLoop *loop);
    /** Takes every registration back from the current loop and releases it. */
    void detach();

    bool addTimer(uint32_t periodMs, clap_id &id);
    bool removeTimer(clap_id id);
    /** Watches `fd` for readability, the only condition a VST3 run loop reports. */
    bool addFd(int fd);
    bool hasFd(int fd) const;
    bool removeFd(int fd);

  private:
    class TimerHandler;
    class FdHandler;

    void registerTimer(TimerHandler &timer);
    void registerFd(FdHandler &handler);
    void freeRetired();

    Callbacks callbacks;
    Steinberg::Linux::IRunLoop *runLoop{nullptr};
    std::unique_ptr<TimerHandler> idleTimer;
    std::map<clap_id, std::unique_ptr<TimerHandler>> timers;
    std::map<int, std::unique_ptr<FdHandler>> fds;
    // Handlers removed while the run loop may still be inside one of their callbacks;
    // freed at the start of the next callback.
    std::vector<std::unique_ptr<TimerHandler>> retiredTimers;
    std::vector<std::unique_ptr<FdHandler>> retiredFds;
    clap_id nextTimerId{1};
};
} // namespace clapvst3
