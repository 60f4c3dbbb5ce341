/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */

// plenna-multi's editor view through the VST3 interfaces, in a host window of our
// own, with a frame whose run loop the test drives.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <cstring>
#include <set>
#include <thread>

#include <plenna/testhost/host-window.h>

#include "../plugin/every_value_patch.h"
#include "../presets/temp_home.h"
#include "../wait-until.h"
#include "plenna-test-support.h"
#include "vst3-test-host.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace plenna_tests;

namespace
{
/** A host's frame with the run loop it offers its view; resizeView is the kind's own. */
class FrameWithRunLoop : public IPlugFrame
{
  public:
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
};

/** A host's frame: it grants every resize at once, answering with onSize as hosts must. */
class StandInFrame : public FrameWithRunLoop
{
  public:
    tresult PLUGIN_API resizeView(IPlugView *view, ViewRect *newSize) override
    {
        resizes.emplace_back(newSize->getWidth(), newSize->getHeight());
        return view->onSize(newSize) == kResultOk ? kResultTrue : kResultFalse;
    }
    std::vector<std::pair<int32, int32>> resizes;
};

/**
 * A frame that answers resizeView as Ardour 7 does. It asks the view whether it can be
 * resized. One that cannot gets a window of exactly the size asked for, and onSize with
 * it, at once. One that can gets onSize with the size asked for at once, but its window
 * never gets smaller than it first was (the size the view had when it opened), and a
 * view whose getSize then differs from the window gets onSize with the window's size.
 */
class ArdourFrame : public FrameWithRunLoop
{
  public:
    explicit ArdourFrame(plenna::testhost::HostWindow &window) : window(window) {}

    /** Ardour opens its window at the view's size. */
    void open(IPlugView &view)
    {
        ViewRect size;
        ASSERT_EQ(view.getSize(&size), kResultOk);
        first = {size.getWidth(), size.getHeight()};
        setWindow(first);
    }

    tresult PLUGIN_API resizeView(IPlugView *view, ViewRect *newSize) override
    {
        asked.emplace_back(newSize->getWidth(), newSize->getHeight());
        if (view->canResize() != kResultTrue)
        {
            setWindow(asked.back());
            return view->onSize(newSize) == kResultOk ? kResultTrue : kResultFalse;
        }
        view->onSize(newSize);
        setWindow({std::max(newSize->getWidth(), first.first), std::max(newSize->getHeight(), first.second)});
        ViewRect now;
        if (view->getSize(&now) == kResultOk && std::make_pair(now.getWidth(), now.getHeight()) != size)
        {
            ViewRect allocated(0, 0, size.first, size.second);
            view->onSize(&allocated);
        }
        return kResultTrue;
    }
    std::vector<std::pair<int32, int32>> asked;
    std::pair<int32, int32> first{0, 0}, size{0, 0};

  private:
    void setWindow(std::pair<int32, int32> s)
    {
        size = s;
        window.resize(uint32_t(s.first), uint32_t(s.second));
    }
    plenna::testhost::HostWindow &window;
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
    void runFrameLoop(FrameWithRunLoop &frame, int rounds = 20)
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
    /**
     * The run loop until `done`, with `also` (the host's other work) before each round;
     * false once the shared bound passed.
     */
    bool runFrameLoopUntil(FrameWithRunLoop &frame, const std::function<bool()> &done,
                           const std::function<void()> &also = [] {})
    {
        return plenna_test::waitUntil(done, [&] {
            also();
            runFrameLoop(frame, 1);
        });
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
    EXPECT_TRUE(runFrameLoopUntil(frame, [&] {
        const auto children = window->children();
        return children.size() == 1 && children[0].mapped;
    })) << "the editor's window never showed";
    ASSERT_EQ(window->children().size(), 1u);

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
    StereoBlock block;
    auto process = [&](int blocks)
    {
        for (int i = 0; i < blocks; ++i)
            ASSERT_EQ(processor->process(block.data), kResultOk);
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

TEST_F(PlennaView, AValueTheEditorReportedAndTheHostSetsAgainAfterOneOfItsOwnIsKept)
{
    // As a user finds it in Ardour: Up on Res 1 in the editor reports its value; the host
    // sets another, then the reported one again (its undo, or automation coming back).
    constexpr ParamID res1{501};
    auto *processor = query<IAudioProcessor>(component);
    ASSERT_TRUE(processor);
    StereoBlock block;

    for (const HostState state : allHostStates)
    {
        SCOPED_TRACE(describe(state));
        RecordingHandler handler;
        ASSERT_EQ(controller->setComponentHandler(&handler), kResultOk);
        ASSERT_NO_FATAL_FAILURE(bringInto(state, *component, *processor, 256));
        auto process = [&]
        {
            if (state == HostState::processing)
            {
                ASSERT_EQ(processor->process(block.data), kResultOk);
            }
        };

        IPlugView *view = controller->createView(ViewType::kEditor);
        ASSERT_TRUE(view);
        StandInFrame frame;
        struct Closing
        {
            IPlugView *view;
            IAudioProcessor *processor;
            IComponent *component;
            IEditController *controller;
            ~Closing()
            {
                view->removed();
                view->setFrame(nullptr);
                view->release();
                processor->setProcessing(false);
                component->setActive(false);
                controller->setComponentHandler(nullptr);
            }
        } closing{view, processor, component, controller};
        ASSERT_EQ(view->setFrame(&frame), kResultOk);
        ASSERT_EQ(view->attached(reinterpret_cast<void *>(window->id()), kPlatformTypeX11EmbedWindowID), kResultOk);
        window->takeFocus();
        auto until = [&](const std::function<bool()> &done) { return runFrameLoopUntil(frame, done, process); };
        auto editorWindow = [&]
        {
            const auto children = window->children();
            return children.size() == 1 ? children[0] : plenna::testhost::HostWindow::Child{0, 0, 0, false};
        };
        ASSERT_TRUE(until([&] { return editorWindow().mapped; })) << "the editor's window never showed";
        // The last value of Res 1 the plug-in reported with performEdit.
        auto reported = [&]() -> std::optional<double>
        {
            const std::string prefix = "perform " + std::to_string(res1) + " ";
            for (auto call = handler.calls.rbegin(); call != handler.calls.rend(); ++call)
            {
                if (call->rfind(prefix, 0) == 0)
                    return std::stod(call->substr(prefix.size()));
            }
            return std::nullopt;
        };

        // Res 1 sits at (201, 265) at zoom 100: a click gives it the keyboard focus.
        window->sendClick(editorWindow().id, 201, 265);
        runFrameLoop(frame, 2);
        const auto before = controller->getParamNormalized(res1);
        window->sendKey(editorWindow().id, "Up");
        ASSERT_TRUE(until([&] { return reported() && *reported() != before; })) << "the key edit is reported";
        const double edited = *reported();

        ASSERT_EQ(controller->setParamNormalized(res1, 0.325), kResultOk);
        process();
        EXPECT_NEAR(controller->getParamNormalized(res1), 0.325, 1e-6);
        ASSERT_EQ(controller->setParamNormalized(res1, double(float(edited))), kResultOk);
        process();
        runFrameLoop(frame, 2);
        EXPECT_NEAR(controller->getParamNormalized(res1), edited, 1e-6);
        EXPECT_NEAR(savedValue(stateOf(component), res1), controller->normalizedParamToPlain(res1, edited), 1e-6);
    }
    processor->release();
}

TEST_F(PlennaView, EveryZoomChosenInTheEditorShowsAllOfItAtThatZoomInAnArdourWindow)
{
    ArdourFrame frame(*window);
    IPlugView *view = controller->createView(ViewType::kEditor);
    ASSERT_TRUE(view);
    // However the test ends, the view lets go of the frame before the frame goes.
    struct Closing
    {
        IPlugView *view;
        ~Closing()
        {
            view->removed();
            view->setFrame(nullptr);
            view->release();
        }
    } closing{view};
    ASSERT_EQ(view->setFrame(&frame), kResultOk);
    frame.open(*view);
    ASSERT_EQ(view->attached(reinterpret_cast<void *>(window->id()), kPlatformTypeX11EmbedWindowID), kResultOk);
    window->takeFocus();
    auto pump = [&](int rounds) { runFrameLoop(frame, rounds); };
    auto editorWindow = [&]
    {
        const auto children = window->children();
        return children.size() == 1 ? children[0] : plenna::testhost::HostWindow::Child{0, 0, 0, false};
    };
    auto until = [&](const std::function<bool()> &done) { return runFrameLoopUntil(frame, done); };
    ASSERT_TRUE(until([&] { return editorWindow().mapped; })) << "the editor's window never showed";

    // The window's pixels (those on the test display's 1280 x 1024), and the same once
    // the editor has painted them (most are neither the host's white nor the shim's
    // black) and they have stopped changing: without audio nothing in the editor moves
    // by itself.
    struct Shot
    {
        std::vector<uint8_t> rgb;
        uint32_t width{0}, height{0};
        bool operator==(const Shot &) const = default;
    };
    auto capture = [&]
    {
        Shot shot;
        shot.rgb = window->captureRgb(shot.width, shot.height);
        return shot;
    };
    auto settled = [&]
    {
        auto last = capture();
        EXPECT_TRUE(until(
            [&]
            {
                pump(5);
                auto now = capture();
                std::swap(now, last);
                return now == last && plenna::testhost::paintedShare(last.rgb) > 0.5;
            }))
            << "the editor's pixels never settled";
        return last;
    };
    // Whether the window shows something else than `before` from row `top` down.
    auto changedBelow = [&](const Shot &before, int top)
    {
        const auto now = capture();
        const auto from = long(std::min(size_t(top) * now.width * 3, now.rgb.size()));
        return now.width != before.width || now.height != before.height ||
               !std::equal(now.rgb.begin() + from, now.rgb.end(), before.rgb.begin() + from);
    };
    auto keepFailure = [&] { window->savePng(std::filesystem::path(SCREENSHOT_DIR) / "vst3-zoom-failed.png"); };

    // As a user chooses a zoom: a click on the preset name at the top (480, 18 at zoom 1)
    // opens the main menu, "User Interface" is the seventh item below its title, and the
    // zooms are that submenu's first six items.
    const std::vector<int> zooms{75, 90, 100, 110, 125, 150};
    auto choose = [&](int from, int to)
    {
        const auto target = editorWindow().id;
        const auto beforeMenu = settled();
        window->sendClick(target, 480 * from / 100, 18 * from / 100);
        // Below the preset name, which the click itself may highlight.
        ASSERT_TRUE(until([&] { return changedBelow(beforeMenu, 40 * from / 100); })) << "the main menu opens";
        for (int i = 0; i < 7; ++i)
        {
            window->sendKey(target, "Down");
            pump(2);
        }
        const auto beforeSubmenu = settled();
        window->sendKey(target, "Right");
        const bool opened = until([&] { return changedBelow(beforeSubmenu, 0); });
        if (!opened)
            keepFailure();
        ASSERT_TRUE(opened) << "its submenu opens";
        for (auto i = std::find(zooms.begin(), zooms.end(), to) - zooms.begin(); i > 0; --i)
        {
            window->sendKey(target, "Down");
            pump(2);
        }
        window->sendKey(target, "Return");
    };

    // At a zoom it has shown before, the editor must look exactly as it did then.
    std::map<int, Shot> firstSeen{{100, settled()}};
    int current = 100, step = 0;
    for (int zoom : {75, 100, 150, 75, 125, 100})
    {
        SCOPED_TRACE(zoom);
        const auto width = int32(std::lround(960 * zoom / 100.0)), height = int32(std::lround(693 * zoom / 100.0));
        const auto asked = frame.asked.size();
        ASSERT_NO_FATAL_FAILURE(choose(current, zoom));
        const bool zoomed = until([&] { return frame.asked.size() > asked; });
        if (!zoomed)
            keepFailure();
        ASSERT_TRUE(zoomed) << "the zoom asks the frame for its size";
        current = zoom;
        EXPECT_EQ(frame.asked.back(), std::make_pair(width, height));
        EXPECT_EQ(frame.size, std::make_pair(width, height)) << "the window has exactly the zoom's size";
        ViewRect size;
        ASSERT_EQ(view->getSize(&size), kResultOk);
        EXPECT_EQ(std::make_pair(size.getWidth(), size.getHeight()), std::make_pair(width, height));
        ViewRect offered(0, 0, 1000, 800);
        ASSERT_EQ(view->checkSizeConstraint(&offered), kResultOk);
        EXPECT_EQ(std::make_pair(offered.getWidth(), offered.getHeight()), std::make_pair(width, height));
        EXPECT_EQ(view->canResize(), kResultFalse);
        EXPECT_TRUE(until([&] { return editorWindow().width == uint32_t(width); }));
        EXPECT_EQ(editorWindow().height, uint32_t(height));

        // All of the window shows the editor: no black band of the shim's parents along
        // its right or bottom edge (as when the editor is drawn smaller or cut off).
        const auto shot = settled();
        ASSERT_EQ(shot.width, std::min(uint32_t(width), 1280u));
        ASSERT_EQ(shot.height, std::min(uint32_t(height), 1024u));
        EXPECT_GT(plenna::testhost::paintedShare(shot.rgb), 0.9);
        if (uint32_t(width) == shot.width && uint32_t(height) == shot.height)
        {
            auto black = [&](uint32_t x, uint32_t y)
            {
                const auto *p = &shot.rgb[(size_t(y) * shot.width + x) * 3];
                return p[0] == 0 && p[1] == 0 && p[2] == 0;
            };
            size_t n = 0;
            for (uint32_t x = 0; x < shot.width; ++x)
                n += black(x, shot.height - 1);
            for (uint32_t y = 0; y < shot.height; ++y)
                n += black(shot.width - 1, y);
            EXPECT_LT(n, (shot.width + shot.height) / 20);
        }
        if (auto seen = firstSeen.find(zoom); seen != firstSeen.end())
        {
            // Below the preset name, where the pointer left by the clicks may be hovering.
            const auto below = long(36 * zoom / 100) * long(shot.width) * 3;
            EXPECT_TRUE(shot.rgb.size() == seen->second.rgb.size() &&
                        std::equal(shot.rgb.begin() + below, shot.rgb.end(), seen->second.rgb.begin() + below))
                << "the editor looks as it did at this zoom before";
        }
        else
            firstSeen[zoom] = shot;
        EXPECT_TRUE(plenna::testhost::writeRgbPng(std::filesystem::path(SCREENSHOT_DIR) /
                                                      ("vst3-zoom-" + std::to_string(++step) + "-" +
                                                       std::to_string(zoom) + ".png"),
                                                  shot.rgb, shot.width, shot.height));
    }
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
