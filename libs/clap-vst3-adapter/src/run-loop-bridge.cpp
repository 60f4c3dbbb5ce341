/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "run-loop-bridge.h"

#include <clap/ext/posix-fd-support.h>

#include "com-object.h"

namespace clapvst3
{
using namespace Steinberg;

// The bridge owns its handlers; the run loop only borrows them while registered,
// so reference counting is a formality here.
class RunLoopBridge::TimerHandler final : public Linux::ITimerHandler
{
  public:
    TimerHandler(std::function<void()> fire, uint32_t periodMs) : fire(std::move(fire)), periodMs(periodMs) {}
    // For the idle timer `fire` calls callbacks.idle; for each plug-in timer it first frees
    // retired handlers and then reports the timer's id.
    void PLUGIN_API onTimer() override { fire(); }
    tresult PLUGIN_API queryInterface(const TUID iid, void **obj) override
    {
        return queryOne<Linux::ITimerHandler>(this, iid, obj);
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    std::function<void()> fire;
    uint32_t periodMs;
};

class RunLoopBridge::FdHandler final : public Linux::IEventHandler
{
  public:
    FdHandler(RunLoopBridge &bridge, int fd) : bridge(bridge), fd(fd) {}
    // The run loop only reports readability.
    void PLUGIN_API onFDIsSet(Linux::FileDescriptor) override
    {
        // Freeing comes before the callback, not after: if onFd removes this very descriptor, its
        // handler moves to retiredFds and lives until a later callback, so the object running now
        // is never destroyed under itself.
        bridge.freeRetired();
        bridge.callbacks.onFd(fd, CLAP_POSIX_FD_READ);
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void **obj) override
    {
        return queryOne<Linux::IEventHandler>(this, iid, obj);
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    RunLoopBridge &bridge;
    int fd;
};

RunLoopBridge::RunLoopBridge(Callbacks cb) : callbacks(std::move(cb))
{
    // The idle timer lives as long as the bridge and is registered with every run loop it attaches
    // to, ahead of the plug-in's timers.
    idleTimer = std::make_unique<TimerHandler>([this] { callbacks.idle(); }, idlePeriodMs);
}

// Unregisters every handler and releases the loop before the handler maps are destroyed.
RunLoopBridge::~RunLoopBridge() { detach(); }

void RunLoopBridge::freeRetired()
{
    retiredTimers.clear();
    retiredFds.clear();
}

void RunLoopBridge::attach(Linux::IRunLoop *loop)
{
    // Attaching the loop already held does nothing; any other value, null included, first
    // unregisters everything from the old loop.
    if (loop == runLoop)
        return;
    detach();
    if (!loop)
        return;
    runLoop = loop;
    runLoop->addRef();
    registerTimer(*idleTimer);
    // Timers and descriptors added while detached are registered here.
    for (auto &[id, timer] : timers)
        registerTimer(*timer);
    for (auto &[fd, handler] : fds)
        registerFd(*handler);
}

void RunLoopBridge::detach()
{
    if (!runLoop)
        return;
    runLoop->unregisterTimer(idleTimer.get());
    for (auto &[id, timer] : timers)
        runLoop->unregisterTimer(timer.get());
    for (auto &[fd, handler] : fds)
        runLoop->unregisterEventHandler(handler.get());
    runLoop->release();
    runLoop = nullptr;
}

void RunLoopBridge::registerTimer(TimerHandler &timer) { runLoop->registerTimer(&timer, timer.periodMs); }

void RunLoopBridge::registerFd(FdHandler &handler) { runLoop->registerEventHandler(&handler, handler.fd); }

bool RunLoopBridge::addTimer(uint32_t periodMs, clap_id &id)
{
    // A zero period would make a run loop spin (or refuse); the shortest useful one is 1 ms.
    const clap_id newId = nextTimerId++;
    auto timer = std::make_unique<TimerHandler>(
        [this, newId]
        {
            // As in FdHandler, freeing first lets onTimer remove its own timer without destroying
            // the running handler.
            freeRetired();
            callbacks.onTimer(newId);
        },
        periodMs > 0 ? periodMs : 1);
    // While detached, the timer only waits in `timers` for attach.
    if (runLoop)
        registerTimer(*timer);
    timers.emplace(newId, std::move(timer));
    id = newId;
    return true;
}

bool RunLoopBridge::removeTimer(clap_id id)
{
    auto it = timers.find(id);
    if (it == timers.end())
        return false;
    // The run loop drops its pointer first; the handler is retired, not freed, because this may
    // run inside that timer's own callback.
    if (runLoop)
        runLoop->unregisterTimer(it->second.get());
    retiredTimers.push_back(std::move(it->second));
    timers.erase(it);
    return true;
}

bool RunLoopBridge::addFd(int fd)
{
    // Negative descriptors and ones already added are refused, so each descriptor has exactly one
    // handler.
    if (fd < 0 || fds.count(fd))
        return false;
    auto handler = std::make_unique<FdHandler>(*this, fd);
    if (runLoop)
        registerFd(*handler);
    fds.emplace(fd, std::move(handler));
    return true;
}

bool RunLoopBridge::hasFd(int fd) const { return fds.count(fd) > 0; }

bool RunLoopBridge::removeFd(int fd)
{
    auto it = fds.find(fd);
    if (it == fds.end())
        return false;
    if (runLoop)
        runLoop->unregisterEventHandler(it->second.get());
    // Retired for the same reason as timers: the removal may come from this handler's own
    // onFDIsSet.
    retiredFds.push_back(std::move(it->second));
    fds.erase(it);
    return true;
}
} // namespace clapvst3
