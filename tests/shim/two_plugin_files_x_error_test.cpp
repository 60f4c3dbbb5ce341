/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// Plenna.clap and Plenna.vst3's module (through its CLAP entry) loaded side by side,
// as a host that takes both formats loads them: two copies of JUCE and of the X error
// guard in one process, each editor driven from a host thread of its own. Their calls
// overlap and end out of order, in a fixed order or as the threads run; the host's X
// error handler stays the process's, and once both files are unloaded the next X error
// reaches it, not unloaded code.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
#include "../wait-until.h"

// Last: its macros (None, Bool, Status) would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xlibint.h>

namespace
{
namespace th = plenna::testhost;

using plenna_test::require;

/** Waits for another thread's signal; the bound only turns a hang into a failure. */
void await(std::shared_future<void> signal, const std::string &what)
{
    require(signal.wait_for(plenna_test::waitBound) == std::future_status::ready, what);
}

/**
 * Waits for a long run of another thread's work, `done` counting its steps: as long
 * as it takes while each step ends within the bound, so a loaded machine runs it all
 * and only a hang fails.
 */
void awaitSteps(std::shared_future<void> signal, const std::atomic<int> &done, const std::string &what)
{
    for (;;)
    {
        const int before = done.load();
        if (signal.wait_for(plenna_test::waitBound) == std::future_status::ready)
            return;
        require(done.load() != before, what);
    }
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
    // Read from libX11's slot itself: XSetErrorHandler answers only in exchange for
    // another handler, which would race with the plug-ins' threads it checks.
    return _XErrorFunction;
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

/** The process's open sockets: its X connections among them. */
int openSockets()
{
    int sockets = 0;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd"))
    {
        std::error_code error;
        sockets += std::filesystem::read_symlink(entry.path(), error).string().starts_with("socket:");
    }
    return sockets;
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

    /** On the plug-in's thread: the editor made and embedded in the host's window. */
    void createEditorIn(::Window window)
    {
        clap_window parent{};
        parent.api = CLAP_WINDOW_API_X11;
        parent.x11 = window;
        require(gui->create(plugin->plugin(), CLAP_WINDOW_API_X11, false), "create");
        require(gui->set_parent(plugin->plugin(), &parent), "set_parent");
    }
    void openEditorIn(::Window window)
    {
        thread->run([this, window] { createEditorIn(window); });
    }

    void show() { require(gui->show(plugin->plugin()), "show"); }
    /** On the plug-in's thread: the host's timer and every descriptor the plug-in registered. */
    void pump()
    {
        plugin->fireTimers();
        for (const auto &[fd, flags] : host->fds())
            plugin->fireFd(fd, CLAP_POSIX_FD_READ);
    }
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

// ------------------------------------------------------------ free-running threads

/** Editor rounds on each plug-in's thread: a count, so a slow machine runs as many. */
constexpr int freeRunningRounds = 100;

/**
 * The child's whole run: both editors driven at once, each thread at its own pace and
 * with no handshake, round after round; then both files unloaded. Ends with 0 once the
 * host's handler was the process's after every round and the error after unloading
 * reached it.
 */
[[noreturn]] void runFreelyThenUnload()
{
    // A host that calls X from several threads tells Xlib so before anything else.
    require(XInitThreads() != 0, "Xlib's thread support");
    {
        plenna_test::TempHome home;
        hostDisplay = XOpenDisplay(nullptr);
        require(hostDisplay != nullptr, "the host's X connection opened");
        XSetErrorHandler(hostHandler);
        std::atomic<int> roundsUnderAnotherHandler{0}, roundsEnded{0};
        const int socketsBefore = openSockets();
        {
            PluginFile files[]{PluginFile(PLENNA_CLAP_PATH), PluginFile(PLENNA_VST3_MODULE_PATH)};
            // Each JUCE sets up its window system in its first editor, and traps errors
            // with a process-wide handler of its own meanwhile (its shared-memory test):
            // these first editors one after the other, as a host opens them on one thread.
            ::Window windows[2]{};
            for (int i : {0, 1})
            {
                windows[i] = openHostWindow();
                files[i].openEditorIn(windows[i]);
            }
            std::shared_future<void> finished[2];
            for (int i : {0, 1})
                finished[i] = files[i].thread->start(
                    [&file = files[i], window = windows[i], &roundsUnderAnotherHandler, &roundsEnded]
                    {
                        for (int round = 0; round < freeRunningRounds; ++round)
                        {
                            file.show();
                            file.pump();
                            file.closeEditor();
                            file.createEditorIn(window);
                            roundsUnderAnotherHandler += processHandler() != hostHandler;
                            ++roundsEnded;
                        }
                        file.closeEditor();
                        file.destroyPlugin();
                    });
            for (auto &f : finished)
                awaitSteps(f, roundsEnded, "a round of either plug-in ends");
            // Each JUCE closed its connection, and Xlib the converters on it, with the last
            // plug-in of its file: none may point into a file about to be unloaded.
            require(openSockets() == socketsBefore, "the plug-ins' X connections closed before unloading");
            for (auto &file : files)
                file.endThread();
            for (auto &file : files)
                file.library.reset();
        }
        std::fprintf(stderr, "Rounds that ended under another handler than the host's: %d of %d\n",
                     roundsUnderAnotherHandler.load(), 2 * freeRunningRounds);
        // What unloading leaves first: a handler of unloaded code there is the worse fault.
        require(processHandler() == hostHandler, "the host's handler is the process's after unloading");
        provokeAnErrorOnTheHostsDisplay();
        require(errorsOnTheHostsDisplay == 1, "the error reached the host's handler");
        require(roundsUnderAnotherHandler == 0, "the host's handler is the process's after every round");
    }
    std::_Exit(0);
}

TEST(TwoPluginFilesFreeRunning, TheHostsHandlerStaysInPlaceAndAfterUnloadingTheNextXErrorReachesIt)
{
    // A fresh process, not a fork of this one: both files load anew.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runFreelyThenUnload(), ::testing::ExitedWithCode(0),
                "The host's X error handler got error 3 \\(request 15\\) on the host's display");
}
} // namespace
