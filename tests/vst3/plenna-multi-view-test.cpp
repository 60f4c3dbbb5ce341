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

#include "../plugin/every_value_patch.h"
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

/** The component handler of a host that also takes dirty marks (IComponentHandler2), recording everything. */
class RecordingHandler2 : public RecordingHandler, public IComponentHandler2
{
  public:
    tresult PLUGIN_API setDirty(TBool state) override
    {
        calls.push_back(state ? "dirty" : "clean");
        return kResultOk;
    }
    tresult PLUGIN_API requestOpenEditor(FIDString) override
    {
        calls.push_back("open editor");
        return kResultOk;
    }
    tresult PLUGIN_API startGroupEdit() override
    {
        calls.push_back("group begin");
        return kResultOk;
    }
    tresult PLUGIN_API finishGroupEdit() override
    {
        calls.push_back("group end");
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void **obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, IComponentHandler2::iid))
        {
            *obj = static_cast<IComponentHandler2 *>(this);
            return kResultOk;
        }
        return RecordingHandler::queryInterface(iid, obj);
    }
    PLENNA_TEST_UNCOUNTED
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
    // Only the editor's zoom sets its size, and the view asks for it: hosts must not offer others.
    EXPECT_EQ(view->canResize(), kResultFalse);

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

    // A host offering another size gets the zoom's back; one that sets it anyway still
    // finds the editor at the zoom's size.
    ViewRect bigger(0, 0, 1200, 866);
    EXPECT_EQ(view->checkSizeConstraint(&bigger), kResultOk);
    EXPECT_EQ(bigger.getWidth(), 960);
    EXPECT_EQ(bigger.getHeight(), 693);
    bigger = ViewRect(0, 0, 1200, 866);
    ASSERT_EQ(view->onSize(&bigger), kResultOk);
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.getWidth(), 960);
    EXPECT_EQ(size.getHeight(), 693);

    ASSERT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(periods(frame.runLoop), (std::multiset<Linux::TimerInterval>{16})) << "the pump timer went with the editor";
    ASSERT_EQ(view->setFrame(nullptr), kResultOk);
    EXPECT_TRUE(frame.runLoop.timers.empty());
    EXPECT_TRUE(frame.runLoop.handlers.empty());
    view->release();
}

TEST_F(PlennaView, OpeningSizingAndClosingTheEditorOfAReopenedProjectTellTheHostNothing)
{
    // As Ardour reopens a project whose editor was open: no run loop of its own (the
    // frame's is the first), a stored zoom, the plug-in processing, the state set and
    // the values it can automate read back (no other), and its own 32-bit copies of
    // some of them set back.
    home.write("Documents/Plenna/PlennaUserDefaults.xml",
               "<?xml version = \"1.0\" encoding = \"UTF-8\" ?>\n<defaults version=\"1\">\n"
               "  <default key=\"zoomLevel\" value=\"125\" type=\"2\"/>\n</defaults>\n");
    RecordingHandler2 handler;
    ASSERT_EQ(controller->setComponentHandler(&handler), kResultOk);
    auto *processor = query<IAudioProcessor>(component);
    ASSERT_TRUE(processor);
    ProcessSetup setup{kRealtime, kSample32, 256, 48000};
    ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
    ASSERT_EQ(component->setActive(true), kResultOk);
    ASSERT_EQ(processor->setProcessing(true), kResultOk);
    std::vector<float> left(256), right(256);
    float *channels[2] = {left.data(), right.data()};
    AudioBusBuffers bus{};
    bus.numChannels = 2;
    bus.channelBuffers32 = channels;
    ProcessData block{};
    block.symbolicSampleSize = kSample32;
    block.numSamples = 256;
    block.numInputs = block.numOutputs = 1;
    block.inputs = block.outputs = &bus;
    auto process = [&](int blocks)
    {
        for (int i = 0; i < blocks; ++i)
            ASSERT_EQ(processor->process(block), kResultOk);
    };

    const auto text = plenna::plugintest::everyValuePatchText("Reopened");
    MemoryStream state;
    state.bytes.assign(text.begin(), text.end());
    state.bytes.push_back(0);
    ASSERT_EQ(component->setState(&state), kResultOk);
    state.position = 0;
    ASSERT_EQ(controller->setComponentState(&state), kResultOk);
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        ParameterInfo info{};
        ASSERT_EQ(controller->getParameterInfo(i, info), kResultOk);
        if (!(info.flags & ParameterInfo::kCanAutomate))
            continue;
        const double value = controller->getParamNormalized(info.id);
        if (i % 3 == 0)
            controller->setParamNormalized(info.id, double(float(value)));
    }
    process(20);
    handler.calls.clear();
    handler.restartFlags = 0;

    IPlugView *view = controller->createView(ViewType::kEditor);
    ASSERT_TRUE(view);
    StandInFrame frame;
    ASSERT_EQ(view->setFrame(&frame), kResultOk);
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    view->canResize();
    ASSERT_EQ(view->attached(reinterpret_cast<void *>(window->id()), kPlatformTypeX11EmbedWindowID), kResultOk);
    // The editor asks for its zoom's size, and the engine sends it the whole patch.
    ASSERT_FALSE(frame.resizes.empty());
    EXPECT_EQ(frame.resizes.back(), std::make_pair(int32(1200), int32(866)));
    for (int round = 0; round < 10; ++round)
    {
        process(4);
        runFrameLoop(frame, 2);
    }
    ViewRect offered(0, 0, 1000, 700);
    view->checkSizeConstraint(&offered);
    ASSERT_EQ(view->onSize(&offered), kResultOk);
    runFrameLoop(frame, 2);
    ASSERT_EQ(view->removed(), kResultOk);
    process(4);
    ASSERT_EQ(view->setFrame(nullptr), kResultOk);
    view->release();
    // What was pending when the view went reaches the host at its next call.
    ASSERT_EQ(processor->setProcessing(false), kResultOk);
    ASSERT_EQ(component->setActive(false), kResultOk);

    EXPECT_EQ(handler.calls, std::vector<std::string>{});
    EXPECT_EQ(handler.restartFlags, 0);
    processor->release();
    controller->setComponentHandler(nullptr);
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
