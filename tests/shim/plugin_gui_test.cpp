/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// The plug-in's gui members in process: the editor's zoom reaching the host as a
// window size, the show callback outliving its editor, and an editor that cannot
// be built leaving nothing with the host.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <thread>

#include "../wait-until.h"
#include "failing-thread-start.h"
#include "plugin_in_window.h"
#include "ui/filter-curve-worker.h"

namespace
{
namespace th = plenna::testhost;

class PluginGui : public plenna_test::PluginInWindow
{
  protected:
    void SetUp() override
    {
        PluginInWindow::SetUp();
        host.setResizeHandler([this](uint32_t w, uint32_t h) { window->resize(w, h); });
        ASSERT_TRUE(gui->create(instance->plugin(), CLAP_WINDOW_API_X11, false));
    }

    /** Lets the engine take what the editors queued and checks whether it then thinks one is attached. */
    void engineAttachedAfterDrain(bool expected)
    {
        plenna->engine->processUIQueue(nullptr);
        EXPECT_EQ(plenna->engine->editorAttached, expected);
    }
};

TEST_F(PluginGui, ShowingAsksTheHostForTheZoomedSizeRoundedSoTheEditorKeepsItsLogicalSize)
{
    ASSERT_TRUE(gui->set_parent(instance->plugin(), window->clapWindow()));
    struct Case
    {
        float zoom;
        uint32_t width, height;
    };
    // Cutting toward zero would give 866 rows at 1.25, and 866 / 1.25 cut again is 692.
    for (const auto &c : {Case{0.75f, 720, 520}, Case{0.9f, 864, 624}, Case{1.0f, 960, 693}, Case{1.1f, 1056, 762},
                          Case{1.25f, 1200, 866}, Case{1.5f, 1440, 1040}})
    {
        SCOPED_TRACE(c.zoom);
        editor().zoomFactor = c.zoom;
        ASSERT_TRUE(gui->show(instance->plugin()));
        ASSERT_FALSE(host.resizeRequests().empty());
        EXPECT_EQ(host.resizeRequests().back(), std::make_pair(c.width, c.height));
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(gui->get_size(instance->plugin(), &width, &height));
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(editor().getWidth(), 960);
        EXPECT_EQ(editor().getHeight(), 693);
    }
}

TEST_F(PluginGui, ZoomedEditorFillsTheHostsWindow)
{
    ASSERT_TRUE(gui->set_parent(instance->plugin(), window->clapWindow()));
    // The largest zoom whose window fits the test display's 1280 x 1024 (X reads
    // the pixels of on-screen parts only).
    editor().zoomFactor = 1.25f;
    ASSERT_TRUE(gui->show(instance->plugin()));
    // The shim's parents are black: any black band along the right or bottom edge would be
    // a part of the window the zoomed editor does not reach. The editor paints on the
    // host's timer, as soon as a loaded machine lets it; until then the window shows the
    // host's white and the shim's black, whose edges prove nothing.
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
    auto blackOnEdges = [&] {
        if (rgb.size() != size_t(width) * height * 3)
            return size_t(width + height);
        auto black = [&](uint32_t x, uint32_t y) {
            const auto *p = &rgb[(size_t(y) * width + x) * 3];
            return p[0] == 0 && p[1] == 0 && p[2] == 0;
        };
        size_t n = 0;
        for (uint32_t x = 0; x < width; ++x)
            n += black(x, height - 1);
        for (uint32_t y = 0; y < height; ++y)
            n += black(width - 1, y);
        return n;
    };
    rgb = window->captureRgb(width, height);
    ASSERT_EQ(width, 1200u);
    ASSERT_EQ(height, 866u);
    auto filled = [&] {
        rgb = window->captureRgb(width, height);
        return th::paintedShare(rgb) > 0.5 && blackOnEdges() < size_t(width + height) / 20;
    };
    const bool painted = plenna_test::waitUntil(filled, [&] {
        instance->fireTimers();
        window->processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    EXPECT_TRUE(th::writeRgbPng(std::filesystem::path(SCREENSHOT_DIR) / "clap-editor-125.png", rgb, width, height));
    EXPECT_TRUE(painted) << "the zoomed editor never filled the window: " << blackOnEdges()
                         << " black pixels along its right and bottom edges, " << th::paintedShare(rgb)
                         << " of it painted";
}

TEST_F(PluginGui, EveryZoomInAnyOrderDrawsTheWholeEditorAtThatZoomWhateverWindowTheHostKeeps)
{
    // As a host whose window grows when asked but never gets smaller than it first was
    // (Ardour with a resizable view): it sets the size it kept, not the one asked for.
    std::pair<uint32_t, uint32_t> kept{960, 693};
    host.setResizeHandler(
        [&](uint32_t w, uint32_t h)
        {
            kept = {std::max(w, 960u), std::max(h, 693u)};
            window->resize(kept.first, kept.second);
            gui->set_size(instance->plugin(), kept.first, kept.second);
        });
    ASSERT_TRUE(gui->set_parent(instance->plugin(), window->clapWindow()));
    ASSERT_TRUE(gui->show(instance->plugin()));
    auto &shim = *plenna->shim->impl;
    auto box = [](const juce::Component &c) { return std::array{c.getX(), c.getY(), c.getWidth(), c.getHeight()}; };
    for (float zoom : {1.f, 0.75f, 1.f, 1.5f, 0.75f, 1.25f, 1.f})
    {
        SCOPED_TRACE(zoom);
        editor().setZoomFactor(zoom);
        const auto width = uint32_t(std::lround(960.0 * zoom)), height = uint32_t(std::lround(693.0 * zoom));
        EXPECT_EQ(host.resizeRequests().back(), std::make_pair(width, height));
        // One scale for the whole editor, at its logical size: nothing stretched.
        EXPECT_EQ(box(editor()), (std::array{0, 0, 960, 693}));
        EXPECT_TRUE(editor().getTransform() == juce::AffineTransform::scale(zoom));
        // Drawn at the zoom's size in the window's top left corner, inside what the host kept.
        EXPECT_EQ(box(*shim.holderParent), (std::array{0, 0, int(width), int(height)}));
        EXPECT_EQ(shim.desktopParent->getWidth(), int(kept.first));
        EXPECT_EQ(shim.desktopParent->getHeight(), int(kept.second));
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(gui->get_size(instance->plugin(), &w, &h));
        EXPECT_EQ(std::make_pair(w, h), std::make_pair(width, height));
        w = 1234;
        h = 567;
        ASSERT_TRUE(gui->adjust_size(instance->plugin(), &w, &h));
        EXPECT_EQ(std::make_pair(w, h), std::make_pair(width, height)) << "only the zoom sets the size";
    }
}

TEST_F(PluginGui, ZoomAsksNothingWhileTheEditorIsNotEmbedded)
{
    editor().setZoomFactor(1.25f);
    EXPECT_TRUE(host.resizeRequests().empty());
    EXPECT_FALSE(gui->show(instance->plugin())) << "nothing to show yet";
}

TEST_F(PluginGui, ShowCallbackOutlivesItsEditor)
{
    ASSERT_TRUE(gui->set_parent(instance->plugin(), window->clapWindow()));
    gui->destroy(instance->plugin());
    const auto requests = host.resizeRequests().size();
    EXPECT_TRUE(plenna->onShow());
    EXPECT_EQ(host.resizeRequests().size(), requests);
}

TEST_F(PluginGui, AnEditorThatCannotBeBuiltLeavesNothingWithTheHostAndALaterCreateWorks)
{
    // The editor's first thread is the first filter's curve worker, the second the
    // other filter's: failing either stops the build, the second with one worker
    // already running. JUCE's own threads exist from the create in SetUp.
    gui->destroy(instance->plugin());
    ASSERT_TRUE(host.timers().empty());
    for (int failingStart : {1, 2})
    {
        SCOPED_TRACE(failingStart);
        host.clearLog();
        {
            plenna_test::FailingThreadStarts failing(failingStart);
            EXPECT_FALSE(gui->create(instance->plugin(), CLAP_WINDOW_API_X11, false));
            EXPECT_EQ(failing.attempts(), failingStart);
        }
        EXPECT_EQ(host.countLogLines("gui.create threw"), 1u);
        EXPECT_TRUE(host.timers().empty());
        EXPECT_TRUE(host.fds().empty());
        EXPECT_EQ(quorvel::plenna::ui::CurveWorker::unjoinedCount(), 0);
        EXPECT_FALSE(plenna->shim->impl->editor);
        // Nothing the failed editor began is left for the engine to think it is attached.
        engineAttachedAfterDrain(false);

        ASSERT_TRUE(gui->create(instance->plugin(), CLAP_WINDOW_API_X11, false));
        EXPECT_EQ(host.timers().size(), 1u);
        EXPECT_FALSE(host.fds().empty());
        ASSERT_TRUE(gui->set_parent(instance->plugin(), window->clapWindow()));
        EXPECT_TRUE(gui->show(instance->plugin()));
        EXPECT_EQ(quorvel::plenna::ui::CurveWorker::unjoinedCount(), 2);
        engineAttachedAfterDrain(true);
        gui->destroy(instance->plugin());
        engineAttachedAfterDrain(false);
    }
}
} // namespace

