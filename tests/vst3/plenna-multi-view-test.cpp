/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */

// plenna-multi's editor view through the VST3 interfaces, in a host window of our
// own, with a frame whose run loop the test drives.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <set>
#include <thread>

#include <plenna/testhost/host-window.h>

#include "../presets/temp_home.h"
#include "vst3-test-host.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace plenna_tests;

namespace
{
/** A host's frame: it grants every resize at once, answering with onSize as hosts must. */
class StandInFrame : public IPlugFrame
{
  public:
    tresult PLUGIN_API resizeView(IPlugView *view, ViewRect *newSize) override
    {
        resizes.emplace_back(newSize->getWidth(), newSize->getHeight());
        return view->onSize(newSize) == kResultOk ? kResultTrue : kResultFalse;
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void **obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid))
        {
            *obj = &runLoop;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    PLENNA_TEST_UNCOUNTED

    StandInRunLoop runLoop;
    std::vector<std::pair<int32, int32>> resizes;
};

class PlennaView : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string error;
        window = plenna::testhost::HostWindow::open(960, 693, &error);
        ASSERT_TRUE(window) << error;
        PClassInfo info{};
        ASSERT_EQ(module.factory()->getClassInfo(0, &info), kResultOk);
        ASSERT_EQ(module.factory()->createInstance(info.cid, IComponent::iid, reinterpret_cast<void **>(&component)),
                  kResultOk);
        ASSERT_EQ(component->initialize(nullptr), kResultOk);
        controller = query<IEditController>(component);
        ASSERT_TRUE(controller);
    }
    void TearDown() override
    {
        if (controller)
            controller->release();
        if (component)
        {
            component->terminate();
            component->release();
        }
    }

    /** The run loop as a host runs it: every timer, then every handler, a few times over. */
    void runFrameLoop(StandInFrame &frame, int rounds = 20)
    {
        for (int i = 0; i < rounds; ++i)
        {
            frame.runLoop.fireTimers();
            for (const auto &[handler, fd] : std::map(frame.runLoop.handlers))
                frame.runLoop.fireFd(fd);
            window->processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    static std::multiset<Linux::TimerInterval> periods(const StandInRunLoop &loop)
    {
        std::multiset<Linux::TimerInterval> result;
        for (const auto &[handler, period] : loop.timers)
            result.insert(period);
        return result;
    }

    // The editor keeps its zoom and skin in the user folder: each test gets its own.
    plenna_test::TempHome home;
    Vst3Module module{PLENNA_VST3_FILE};
    std::unique_ptr<plenna::testhost::HostWindow> window;
    IComponent *component{nullptr};
    IEditController *controller{nullptr};
};

TEST_F(PlennaView, OffersOneEditorViewForX11Embedding)
{
    for (const char *name : {"", "other", static_cast<const char *>(nullptr)})
        EXPECT_EQ(controller->createView(name), nullptr) << (name ? name : "null");
    IPlugView *view = controller->createView(ViewType::kEditor);
    ASSERT_TRUE(view);
    EXPECT_EQ(controller->createView(ViewType::kEditor), nullptr) << "CLAP has one editor at a time";
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeHWND), kResultFalse);
    EXPECT_EQ(view->attached(reinterpret_cast<void *>(window->id()), kPlatformTypeHWND), kResultFalse);
    view->release();
    view = controller->createView(ViewType::kEditor);
    EXPECT_TRUE(view) << "released views make room for the next";
    view->release();
}

TEST_F(PlennaView, AttachesSizesAndResizesThroughTheFrameOnItsRunLoop)
{
    IPlugView *view = controller->createView(ViewType::kEditor);
    ASSERT_TRUE(view);
    StandInFrame frame;
    ASSERT_EQ(view->setFrame(&frame), kResultOk);
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.getWidth(), 960);
    EXPECT_EQ(size.getHeight(), 693);
    EXPECT_EQ(view->canResize(), kResultTrue);

    ASSERT_EQ(view->attached(reinterpret_cast<void *>(window->id()), kPlatformTypeX11EmbedWindowID), kResultOk);
    // The pump timer and the adapter's idle timer, and JUCE's descriptors, on the frame's loop.
    EXPECT_EQ(periods(frame.runLoop), (std::multiset<Linux::TimerInterval>{16, 20}));
    EXPECT_FALSE(frame.runLoop.handlers.empty());
    // Showing applies the editor's zoom, which asks the frame for the window's size.
    ASSERT_FALSE(frame.resizes.empty());
    EXPECT_EQ(frame.resizes.back(), std::make_pair(int32(960), int32(693)));
    runFrameLoop(frame);
    const auto children = window->children();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_TRUE(children[0].mapped);

    ViewRect bigger(0, 0, 1200, 866);
    EXPECT_EQ(view->checkSizeConstraint(&bigger), kResultOk);
    EXPECT_EQ(bigger.getWidth(), 1200);
    ASSERT_EQ(view->onSize(&bigger), kResultOk);
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.getWidth(), 1200);
    EXPECT_EQ(size.getHeight(), 866);

    ASSERT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(periods(frame.runLoop), (std::multiset<Linux::TimerInterval>{16})) << "the pump timer went with the editor";
    ASSERT_EQ(view->setFrame(nullptr), kResultOk);
    EXPECT_TRUE(frame.runLoop.timers.empty());
    EXPECT_TRUE(frame.runLoop.handlers.empty());
    view->release();
}

TEST_F(PlennaView, OpensAndClosesTenTimesLeavingNothingOnTheRunLoop)
{
    std::set<int> firstFds;
    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE(round);
        IPlugView *view = controller->createView(ViewType::kEditor);
        ASSERT_TRUE(view);
        StandInFrame frame;
        view->setFrame(&frame);
        ASSERT_EQ(view->attached(reinterpret_cast<void *>(window->id()), kPlatformTypeX11EmbedWindowID), kResultOk);
        runFrameLoop(frame, 5);
        std::set<int> fds;
        for (const auto &[handler, fd] : frame.runLoop.handlers)
            fds.insert(fd);
        if (round == 0)
            firstFds = fds;
        EXPECT_EQ(fds, firstFds) << "JUCE's descriptors reach every new frame";
        view->removed();
        view->setFrame(nullptr);
        view->release();
        EXPECT_TRUE(frame.runLoop.timers.empty());
        EXPECT_TRUE(frame.runLoop.handlers.empty());
    }
}
} // namespace
