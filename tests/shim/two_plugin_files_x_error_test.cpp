/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// Plenna.clap and Plenna.vst3's module (through its CLAP entry) loaded side by side,
// as a host that takes both formats loads them: two copies of JUCE and of the X error
// guard in one process, each editor driven from a host thread of its own. Their calls
// overlap and end out of order; once both files are unloaded, the host's X error
// handler is the process's again and the next X error reaches it, not unloaded code.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <ostream>
#include <queue>
#include <string>
#include <thread>
#include <utility>

#include <clap/ext/gui.h>
#include <plenna/testhost/plugin-instance.h>
#include <plenna/testhost/plugin-library.h>
#include <plenna/testhost/test-host.h>

#include "death-test-checks.h"
#include "../presets/temp_home.h"

// Last: its macros (None, Bool, Status) would clash with the names above.
#include <X11/Xlib.h>

namespace
{
namespace th = plenna::testhost;

using plenna_test::require;

/** Waits for another thread's signal; a generous bound only turns a hang into a failure. */
void await(std::shared_future<void> signal, const std::string &what)
{
    require(signal.wait_for(std::chrono::minutes(2)) == std::future_status::ready, what);
}

// ------------------------------------------------------------ the host's own X side

::Display *hostDisplay{nullptr};
int errorsOnTheHostsDisplay{0};

int hostHandler(::Display *display, XErrorEvent *event)
{
    const bool ours = display == hostDisplay;
    std::fprintf(stderr, "The host's X error handler got error %d (request %d) on %s\n", int(event->error_code),
                 int(event->request_code), ours ? "the host's display" : "another display");
    errorsOnTheHostsDisplay += ours;
    return 0;
}

XErrorHandler processHandler()
{
    // Xlib answers the handler only in exchange for another one: put it back at once.
    const XErrorHandler current = XSetErrorHandler(hostHandler);
    XSetErrorHandler(current);
    return current;
}

::Window openHostWindow()
{
    const ::Window window = XCreateSimpleWindow(hostDisplay, DefaultRootWindow(hostDisplay), 0, 0, 960, 693, 0, 0, 0);
    XMapWindow(hostDisplay, window);
    XSync(hostDisplay, False);
    return window;
}

/** Asks for the parent of a window gone: BadWindow (3) for XQueryTree (15) on the host's connection. */
void provokeAnErrorOnTheHostsDisplay()
{
    const ::Window gone = XCreateSimpleWindow(hostDisplay, DefaultRootWindow(hostDisplay), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(hostDisplay, gone);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(hostDisplay, gone, &root, &parent, &children, &count) && children)
        XFree(children);
}

// ------------------------------------------------------------ a host thread per plug-in

/** A host thread that runs the calls given to it, one after the other. */
class HostThread
{
  public:
    HostThread() = default;
    ~HostThread()
    {
        post(nullptr);
        thread.join();
    }
    HostThread(const HostThread &) = delete;
    HostThread &operator=(const HostThread &) = delete;

    /** Starts the call there; the future is ready once it has returned. */
    std::shared_future<void> start(std::function<void()> call)
    {
        auto task = std::make_shared<std::packaged_task<void()>>(std::move(call));
        auto returned = task->get_future().share();
        post([task] { (*task)(); });
        return returned;
    }
    void run(std::function<void()> call) { start(std::move(call)).get(); }

  private:
    void post(std::function<void()> job)
    {
        std::lock_guard lock(mutex);
        jobs.push(std::move(job));
        wake.notify_one();
    }
    void serve()
    {
        for (;;)
        {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return !jobs.empty(); });
                job = std::move(jobs.front());
                jobs.pop();
            }
            if (!job)
                return;
            job();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::queue<std::function<void()>> jobs;
    std::thread thread{[this] { serve(); }};
};

/**
 * One plug-in file, loaded on the main thread, and its plug-in and editor, which live
 * on a host thread of their own: the plug-in's main thread as its host tells it.
 */
struct PluginFile
{
    explicit PluginFile(const char *path)
    {
        std::string error;
        library = th::PluginLibrary::open(path, &error);
        require(library != nullptr, std::string(path) + ": " + error);
        thread = std::make_unique<HostThread>();
        thread->run(
            [this, path]
            {
                host = std::make_unique<th::TestHost>();
                host->setLogEcho(false);
                std::string why;
                plugin = th::PluginInstance::create(*host, library->pluginFactory(), "org.quorvel.plenna", &why);
                require(plugin && plugin->init(), std::string(path) + ": " + why);
                gui = plugin->extension<clap_plugin_gui_t>(CLAP_EXT_GUI);
                require(gui != nullptr, "a gui");
            });
    }

    void openEditorIn(::Window window)
    {
        thread->run(
            [this, window]
            {
                clap_window parent{};
                parent.api = CLAP_WINDOW_API_X11;
                parent.x11 = window;
                require(gui->create(plugin->plugin(), CLAP_WINDOW_API_X11, false), "create");
                require(gui->set_parent(plugin->plugin(), &parent), "set_parent");
            });
    }

    void show() { require(gui->show(plugin->plugin()), "show"); }
    void closeEditor() { gui->destroy(plugin->plugin()); }
    void destroyPlugin() { plugin.reset(); }

    /** Ends the host thread, as a host ends a plug-in's thread before unloading its file. */
    void endThread()
    {
        thread->run([this] { host.reset(); });
        thread.reset();
    }

    std::unique_ptr<th::PluginLibrary> library;
    std::unique_ptr<HostThread> thread;
    std::unique_ptr<th::TestHost> host;
    std::unique_ptr<th::PluginInstance> plugin;
    const clap_plugin_gui_t *gui{nullptr};
};

/** A call that, once inside the plug-in, calls back into the host (which the hook sees). */
struct OverlappingCall
{
    const char *name;
    /** Sets the one-shot host hook on the plug-in's thread. */
    void (*hook)(PluginFile &, std::function<void()>);
    void (PluginFile::*call)();
};

// Showing applies the editor's zoom, which asks the host to resize its window.
const OverlappingCall show{"show",
                           [](PluginFile &file, std::function<void()> then)
                           {
                               file.host->setResizeHandler(
                                   [then, once = true](uint32_t, uint32_t) mutable
                                   {
                                       if (std::exchange(once, false))
                                           then();
                                   });
                           },
                           &PluginFile::show};
// Destroying the plug-in unregisters JUCE's descriptors: its last call into JUCE.
const OverlappingCall destroy{"the plug-in's destroy",
                              [](PluginFile &file, std::function<void()> then)
                              {
                                  file.host->setFdUnregisterHandler(
                                      [then, once = true](int) mutable
                                      {
                                          if (std::exchange(once, false))
                                              then();
                                      });
                              },
                              &PluginFile::destroyPlugin};

/**
 * The same call on both plug-ins, each on its own thread: the first's call stays inside
 * (waiting in its host callback) until the second's is inside too, then returns while the
 * second's is still inside, and the first plug-in's timer may fire then too. Only one
 * thread runs at a time: the order is fixed.
 */
void overlap(PluginFile &first, PluginFile &second, const OverlappingCall &c, bool firstTimerFiresMeanwhile)
{
    std::promise<void> firstInside, secondInside, firstReturned;
    const auto secondIsInside = secondInside.get_future().share();
    const auto firstHasReturned = firstReturned.get_future().share();
    const auto secondCallsBack = std::string(c.name) + " of the second plug-in calls back into the host";
    first.thread->run([&] { c.hook(first, [&] { firstInside.set_value(); await(secondIsInside, secondCallsBack); }); });
    second.thread->run(
        [&] { c.hook(second, [&] { secondInside.set_value(); await(firstHasReturned, "the first call returned"); }); });

    const auto firstCall = first.thread->start([&] { (first.*c.call)(); });
    await(firstInside.get_future().share(), std::string(c.name) + " of the first plug-in calls back into the host");
    const auto secondCall = second.thread->start([&] { (second.*c.call)(); });
    await(firstCall, std::string(c.name) + " of the first plug-in returns");
    if (firstTimerFiresMeanwhile)
        first.thread->run([&] { require(first.plugin->fireTimers() == 1, "the first plug-in's timer fired"); });
    firstReturned.set_value();
    await(secondCall, std::string(c.name) + " of the second plug-in returns");
}

// ------------------------------------------------------------ the cases

enum class File
{
    clap,
    vst3Module
};

struct Case
{
    const char *name;
    File first; // whose call begins first and returns first
    const OverlappingCall *overlapping;
    bool firstTimerFiresMeanwhile; // before the second call returns
    File unloadedFirst;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class TwoPluginFiles : public ::testing::TestWithParam<Case>
{
  protected:
    void SetUp() override
    {
        // A fresh process for each case, not a fork of this one: both files load anew.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }

    /** The child's whole run: ends with 0 once the error reached the host's handler. */
    [[noreturn]] static void runThenUnload(const Case &c)
    {
        {
            plenna_test::TempHome home;
            hostDisplay = XOpenDisplay(nullptr);
            require(hostDisplay != nullptr, "the host's X connection opened");
            XSetErrorHandler(hostHandler);
            runThenUnloadWithin(c);
        }
        std::_Exit(0);
    }

  private:
    static void runThenUnloadWithin(const Case &c)
    {
        PluginFile files[]{PluginFile(PLENNA_CLAP_PATH), PluginFile(PLENNA_VST3_MODULE_PATH)};
        auto &first = files[int(c.first)];
        auto &second = files[1 - int(c.first)];
        for (auto &file : files)
            file.openEditorIn(openHostWindow());

        if (c.overlapping == &show)
            overlap(first, second, show, c.firstTimerFiresMeanwhile);
        else
            for (auto *file : {&first, &second})
                file->thread->run([file] { file->show(); });
        for (auto *file : {&first, &second})
            file->thread->run([file] { file->closeEditor(); });
        if (c.overlapping == &destroy)
            overlap(first, second, destroy, c.firstTimerFiresMeanwhile);
        else
            for (auto *file : {&first, &second})
                file->thread->run([file] { file->destroyPlugin(); });

        for (auto &file : files)
            file.endThread();
        files[int(c.unloadedFirst)].library.reset();
        files[1 - int(c.unloadedFirst)].library.reset();

        provokeAnErrorOnTheHostsDisplay();
        require(errorsOnTheHostsDisplay == 1, "the error reached the host's handler");
        require(processHandler() == hostHandler, "the host's handler is the process's");
    }
};

TEST_P(TwoPluginFiles, AfterOverlappingCallsAndUnloadingTheNextXErrorReachesTheHostsHandler)
{
    EXPECT_EXIT(runThenUnload(GetParam()), ::testing::ExitedWithCode(0),
                "The host's X error handler got error 3 \\(request 15\\) on the host's display");
}

INSTANTIATE_TEST_SUITE_P(
    Overlaps, TwoPluginFiles,
    ::testing::Values(
        // Later calls of both plug-ins run after the overlap.
        Case{"ShowClapFirst", File::clap, &show, false, File::clap},
        Case{"ShowClapFirstWhoseTimerFiresBeforeTheSecondReturns", File::clap, &show, true, File::clap},
        // The overlap is each copy's last call: what is left, unloading must mend.
        Case{"DestroyClapFirstUnloadedFirst", File::clap, &destroy, false, File::clap},
        Case{"DestroyClapFirstUnloadedLast", File::clap, &destroy, false, File::vst3Module},
        Case{"DestroyVst3ModuleFirstUnloadedFirst", File::vst3Module, &destroy, false, File::vst3Module}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });
} // namespace
