/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// Plenna.clap's editor as a DAW opens it: our CLAP test host loads the file,
// gives it an X11 window and runs a poll loop over its timers and descriptors.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include <clap/ext/gui.h>
#include <plenna/testhost/event-loop.h>
#include <plenna/testhost/host-window.h>
#include <plenna/testhost/plugin-instance.h>
#include <plenna/testhost/plugin-library.h>
#include <plenna/testhost/test-host.h>

#include "../presets/temp_home.h"
#include "../wait-until.h"

namespace
{
namespace th = plenna::testhost;
using namespace std::chrono_literals;

size_t threadCount() { return size_t(std::distance(std::filesystem::directory_iterator("/proc/self/task"), {})); }

std::set<int> keys(const std::map<int, clap_posix_fd_flags_t> &fds)
{
    std::set<int> result;
    for (const auto &[fd, flags] : fds)
        result.insert(fd);
    return result;
}

class ClapEditor : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        host.setLogEcho(false);
        std::string error;
        window = th::HostWindow::open(960, 693, &error);
        ASSERT_TRUE(window) << error;
        host.setResizeHandler([this](uint32_t w, uint32_t h) { window->resize(w, h); });
        library = th::PluginLibrary::open(PLENNA_CLAP_PATH, &error);
        ASSERT_TRUE(library) << error;
        plugin = th::PluginInstance::create(host, library->pluginFactory(), "org.quorvel.plenna", &error);
        ASSERT_TRUE(plugin) << error;
        ASSERT_TRUE(plugin->init());
        gui = plugin->extension<clap_plugin_gui_t>(CLAP_EXT_GUI);
        ASSERT_TRUE(gui);
        loop = std::make_unique<th::EventLoop>(*plugin);
        loop->watch(window->connectionFd(), [this] { window->processEvents(); });
    }

    void TearDown() override
    {
        loop.reset();
        plugin.reset();
        library.reset();
    }

    /** create, set_parent and show, as a DAW opens a plug-in window. */
    void open()
    {
        ASSERT_TRUE(gui->create(plugin->plugin(), CLAP_WINDOW_API_X11, false));
        ASSERT_TRUE(gui->set_parent(plugin->plugin(), window->clapWindow()));
        ASSERT_TRUE(gui->show(plugin->plugin()));
    }
    /** Runs the host's loop until `done`; false once the shared bound passed. */
    bool runUntil(const std::function<bool()> &done)
    {
        return plenna_test::waitUntil(done, [this] { loop->runFor(10ms); });
    }
    bool editorShown()
    {
        const auto children = window->children();
        return children.size() == 1 && children[0].mapped;
    }
    /** Most of the window shows neither the host's white nor the shim's black: the editor painted. */
    bool editorPainted()
    {
        uint32_t width = 0, height = 0;
        return th::paintedShare(window->captureRgb(width, height)) > 0.5;
    }

    // The editor keeps its zoom and skin in the user folder: each test gets its own.
    plenna_test::TempHome home;
    th::TestHost host;
    std::unique_ptr<th::HostWindow> window;
    std::unique_ptr<th::PluginLibrary> library;
    std::unique_ptr<th::PluginInstance> plugin;
    const clap_plugin_gui_t *gui{nullptr};
    std::unique_ptr<th::EventLoop> loop;
};

TEST_F(ClapEditor, OpensSizesShowsHidesAndClosesInTheHostsWindow)
{
    uint32_t width = 0, height = 0;
    EXPECT_FALSE(gui->is_api_supported(plugin->plugin(), CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE(gui->create(plugin->plugin(), CLAP_WINDOW_API_X11, true)) << "floating";
    EXPECT_TRUE(host.timers().empty()) << "a refused create registers nothing";

    ASSERT_TRUE(gui->create(plugin->plugin(), CLAP_WINDOW_API_X11, false));
    EXPECT_TRUE(gui->can_resize(plugin->plugin()));
    EXPECT_FALSE(gui->set_scale(plugin->plugin(), 2.0));
    ASSERT_TRUE(gui->get_size(plugin->plugin(), &width, &height));
    EXPECT_EQ(width, 960u);
    EXPECT_EQ(height, 693u);
    ASSERT_EQ(host.timers().size(), 1u);
    EXPECT_EQ(host.timers().begin()->second, 20u);
    for (const auto &[fd, flags] : host.fds())
        EXPECT_EQ(flags, CLAP_POSIX_FD_READ | CLAP_POSIX_FD_ERROR) << "descriptor " << fd;

    ASSERT_TRUE(gui->set_parent(plugin->plugin(), window->clapWindow()));
    ASSERT_TRUE(gui->show(plugin->plugin()));
    // Showing applies the editor's zoom, which asks the host for the window's size.
    ASSERT_FALSE(host.resizeRequests().empty());
    EXPECT_EQ(host.resizeRequests().back(), std::make_pair(960u, 693u));
    ASSERT_TRUE(runUntil([this] { return editorShown(); })) << "the editor's window never showed";
    EXPECT_EQ(window->children()[0].width, 960u);
    EXPECT_EQ(window->children()[0].height, 693u);
    // The timer keeps firing; how often within a time depends on the machine's load.
    EXPECT_TRUE(runUntil([this] { return loop->timerCalls() > 3; }))
        << "the host's timer fired " << loop->timerCalls() << " times";

    // A DAW resizing its window: offered another size, the editor answers its zoom's;
    // set to it anyway, the window takes it and the editor keeps its own size in it.
    width = 1200;
    height = 866;
    ASSERT_TRUE(gui->adjust_size(plugin->plugin(), &width, &height));
    EXPECT_EQ(width, 960u);
    EXPECT_EQ(height, 693u);
    window->resize(1200, 866);
    ASSERT_TRUE(gui->set_size(plugin->plugin(), 1200, 866));
    ASSERT_TRUE(runUntil([this] { return window->children()[0].width == 1200; }))
        << "the editor's window never took the host's width";
    ASSERT_TRUE(gui->get_size(plugin->plugin(), &width, &height));
    EXPECT_EQ(width, 960u);
    EXPECT_EQ(height, 693u);

    // Hiding is left to the host's window: the editor stays embedded.
    EXPECT_FALSE(gui->hide(plugin->plugin()));
    gui->destroy(plugin->plugin());
    EXPECT_TRUE(host.timers().empty());
    ASSERT_TRUE(runUntil([this] { return window->children().empty(); }))
        << "the editor's window stayed in the host's";
}

TEST_F(ClapEditor, DrawsIntoTheHostsWindow)
{
    open();
    ASSERT_TRUE(runUntil([this] { return editorShown(); })) << "the editor's window never showed";
    EXPECT_TRUE(runUntil([this] { return editorPainted(); })) << "the editor never painted";
    EXPECT_TRUE(window->savePng(std::filesystem::path(SCREENSHOT_DIR) / "clap-editor.png"));
    gui->destroy(plugin->plugin());
}

TEST_F(ClapEditor, CloseAndReopenTenTimesLeaksNoTimerDescriptorOrThread)
{
    open();
    ASSERT_TRUE(runUntil([this] { return editorShown(); })) << "the editor's window never showed";
    loop->runFor(100ms);
    const auto firstFds = keys(host.fds());
    ASSERT_FALSE(firstFds.empty());
    gui->destroy(plugin->plugin());
    loop->runFor(50ms);
    const size_t threads = threadCount();

    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE(round);
        open();
        ASSERT_TRUE(runUntil([this] { return editorShown(); })) << "the editor's window never showed";
        loop->runFor(50ms);
        EXPECT_EQ(host.timers().size(), 1u);
        EXPECT_EQ(keys(host.fds()), firstFds) << "JUCE's descriptors are registered again, once each";
        gui->destroy(plugin->plugin());
        loop->runFor(30ms);
        EXPECT_TRUE(host.timers().empty());
        // A joined thread leaves the process's list a moment after its join returns.
        ASSERT_TRUE(runUntil([&] { return threadCount() == threads; }))
            << threadCount() << " threads, " << threads << " after the first close";
    }
    EXPECT_TRUE(runUntil([this] { return window->children().empty(); })) << "an editor's window stayed in the host's";
    plugin.reset();
    EXPECT_TRUE(host.fds().empty()) << "destroying the plug-in unregisters every descriptor";
}

TEST_F(ClapEditor, WindowCallsBeforeCreateAnswerFalse)
{
    // The base refuses them too; the plug-in must not rely on that alone, but a host only
    // sees the answer.
    EXPECT_FALSE(gui->set_parent(plugin->plugin(), window->clapWindow()));
    EXPECT_FALSE(gui->set_size(plugin->plugin(), 960, 693));
    EXPECT_FALSE(gui->show(plugin->plugin()));
}

/** A host offering all it can but one extension (none for a null id). */
struct Withheld
{
    const char *extension;
    const char *expectedLine;
};

class ClapEditorWithheld : public ClapEditor, public ::testing::WithParamInterface<Withheld>
{
  protected:
    void SetUp() override
    {
        if (GetParam().extension)
            host.withhold(GetParam().extension);
        ClapEditor::SetUp();
    }
};

TEST_P(ClapEditorWithheld, LogsWhatTheHostAnsweredAndPaintsOnEitherSupportAlone)
{
    testing::internal::CaptureStdout();
    open();
    const bool painted = runUntil([this] { return editorShown() && editorPainted(); });
    gui->destroy(plugin->plugin());
    const auto output = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(painted) << "the editor never painted";
    EXPECT_NE(output.find(GetParam().expectedLine), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Hosts, ClapEditorWithheld,
                         ::testing::Values(Withheld{nullptr, "the host answered true"},
                                           Withheld{CLAP_EXT_TIMER_SUPPORT, "The host offers no timer support"},
                                           Withheld{CLAP_EXT_POSIX_FD_SUPPORT, "The host offers no posix-fd support"}));
} // namespace
