/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// Idle CPU of an open editor: Plenna.clap opened in our test host's X11 window,
// then the host's poll loop runs untouched for a few seconds while the process
// CPU time is measured. Needs a display: run it under xvfb-run.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/benchmarks/ui/editor_idle_benchmark [seconds]
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <clap/ext/gui.h>
#include <plenna/testhost/event-loop.h>
#include <plenna/testhost/host-window.h>
#include <plenna/testhost/plugin-instance.h>
#include <plenna/testhost/plugin-library.h>
#include <plenna/testhost/test-host.h>

namespace th = plenna::testhost;
using namespace std::chrono_literals;

namespace
{
double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

int fail(const std::string &why)
{
    std::fprintf(stderr, "editor_idle_benchmark: %s\n", why.c_str());
    return 1;
}

/** A fresh HOME for the run: the editor stores its zoom and makes its folders there. */
struct TemporaryHome
{
    TemporaryHome()
    {
        auto pattern = (std::filesystem::temp_directory_path() / "plenna-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()))
        {
            path = pattern;
            setenv("HOME", pattern.c_str(), 1);
            unsetenv("XDG_CONFIG_HOME");
        }
    }
    ~TemporaryHome()
    {
        std::error_code ec;
        if (!path.empty())
            std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};
} // namespace

int main(int argc, char **argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    const TemporaryHome home;
    th::TestHost host;
    host.setLogEcho(false);
    std::string error;
    auto window = th::HostWindow::open(960, 693, &error);
    if (!window)
        return fail(error);
    host.setResizeHandler([&](uint32_t w, uint32_t h) { window->resize(w, h); });
    auto library = th::PluginLibrary::open(PLENNA_CLAP_PATH, &error);
    if (!library)
        return fail(error);
    auto plugin = th::PluginInstance::create(host, library->pluginFactory(), "org.quorvel.plenna", &error);
    if (!plugin || !plugin->init())
        return fail("the plug-in did not start: " + error);
    const auto *gui = plugin->extension<clap_plugin_gui_t>(CLAP_EXT_GUI);
    if (!gui || !gui->create(plugin->plugin(), CLAP_WINDOW_API_X11, false) ||
        !gui->set_parent(plugin->plugin(), window->clapWindow()) || !gui->show(plugin->plugin()))
        return fail("the editor did not open");

    th::EventLoop loop(*plugin);
    loop.watch(window->connectionFd(), [&] { window->processEvents(); });
    // Settle: the first paint and JUCE's start-up are not idle work.
    loop.runFor(1s);

    const auto timersBefore = loop.timerCalls(), fdsBefore = loop.fdCalls();
    const double cpuStart = processCpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    loop.runFor(std::chrono::milliseconds(long(seconds * 1000)));
    const double cpu = processCpuSeconds() - cpuStart;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    std::printf("editor idle over %.1f s: CPU %.3f s = %.2f %% of one core; %llu timer calls, %llu descriptor calls\n",
                wall, cpu, 100.0 * cpu / wall, static_cast<unsigned long long>(loop.timerCalls() - timersBefore),
                static_cast<unsigned long long>(loop.fdCalls() - fdsBefore));
    gui->destroy(plugin->plugin());
    return 0;
}
