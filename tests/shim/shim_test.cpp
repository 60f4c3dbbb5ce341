/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// The GUI shim on its own, with a provider that records what it is asked and a
// real host window under Xvfb.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <map>
#include <set>
#include <stdexcept>

#include <plenna/testhost/host-window.h>

#include "../wait-until.h"
#include "ovk/clap_juce_shim/clap_juce_shim_impl.h"

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace
{
using ovk::clap_juce_shim::ClapJuceShim;
constexpr clap_posix_fd_flags_t readAndError = CLAP_POSIX_FD_READ | CLAP_POSIX_FD_ERROR;

// Counts live editors through a reference into the provider, so tests can check that every editor
// made is also destroyed. Its 960 x 693 size is what guiGetSize reports after a create.
struct CountedEditor : juce::Component
{
    explicit CountedEditor(int &alive) : alive(alive)
    {
        ++alive;
        setSize(960, 693);
    }
    ~CountedEditor() override { --alive; }
    int &alive;
};

// Records what the shim registers in maps keyed by id and descriptor. Tests compare these maps
// with JUCE's own list of descriptors and check that they end up empty.
struct RecordingProvider : ovk::clap_juce_shim::EditorProvider
{
    /** What createEditor does: make an editor, make none, or fail with an exception. */
    enum class Build
    {
        editor,
        nothing,
        exception
    } build{Build::editor};

    std::unique_ptr<juce::Component> createEditor() override
    {
        if (build == Build::exception)
            throw std::runtime_error("no editor today");
        if (build == Build::nothing)
            return nullptr;
        ++editorsMade;
        return std::make_unique<CountedEditor>(editorsAlive);
    }
    // On register, ids are handed out from 0 upward and the period is stored. Unregister succeeds
    // only for an id still held, so a double or stray unregister answers false. For example, a
    // first create gets id 0; a second create gets id 1 while id 0 is erased.
    bool registerOrUnregisterTimer(clap_id &id, int periodMs, bool reg) override
    {
        if (reg)
        {
            // 0 is a valid host id: the shim must not take it for "no timer".
            id = nextTimerId++;
            timers[id] = periodMs;
            return true;
        }
        return timers.erase(id) == 1;
    }
    // emplace answers false for a descriptor already present, so registering the same descriptor
    // twice counts as a failure.
    bool registerOrUnregisterPosixFd(int fd, clap_posix_fd_flags_t flags, bool reg) override
    {
        if (reg)
            return fds.emplace(fd, flags).second;
        return fds.erase(fd) == 1;
    }

    int editorsMade{0}, editorsAlive{0};
    clap_id nextTimerId{0};
    std::map<clap_id, int> timers;
    std::map<int, clap_posix_fd_flags_t> fds;
};

// JUCE's own registered descriptors as a set, so comparing them with keys(provider.fds) ignores
// their order.
std::set<int> juceFds()
{
    const auto fds = juce::LinuxEventLoopInternal::getRegisteredFds();
    return {fds.begin(), fds.end()};
}

std::set<int> keys(const std::map<int, clap_posix_fd_flags_t> &fds)
{
    std::set<int> result;
    for (const auto &[fd, flags] : fds)
        result.insert(fd);
    return result;
}

// provider is declared before shim, so it is built first and destroyed last. The shim's destructor
// can therefore still unregister through it.
class ShimTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string error;
        window = plenna::testhost::HostWindow::open(960, 693, &error);
        ASSERT_TRUE(window) << error;
    }

    // Every create in these tests asks for embedded X11, the only case the shim supports.
    bool create() { return shim->guiCreate(CLAP_WINDOW_API_X11, false); }
    /** One round of the host's loop: the pump timer, the host window's events, a pause. */
    void pumpOnce()
    {
        // Only the shim's own timer id makes it pump JUCE. The host window's events are processed
        // so that map notifications from the X server update its child list.
        shim->onTimer(shim->timerId);
        window->processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    /** Runs the host's loop until `done`; false once the shared bound passed. */
    bool pumpUntil(const std::function<bool()> &done) { return plenna_test::waitUntil(done, [this] { pumpOnce(); }); }
    /** A few rounds of the host's loop, as it runs them while an editor is open. */
    void pump()
    {
        // 20 rounds with a 5 ms pause each gives roughly 100 ms of host loop.
        for (int i = 0; i < 20; ++i)
            pumpOnce();
    }
    juce::Component &editor() const { return *shim->impl->editor; }

    std::unique_ptr<plenna::testhost::HostWindow> window;
    RecordingProvider provider;
    std::unique_ptr<ClapJuceShim> shim = std::make_unique<ClapJuceShim>(provider);
};

TEST_F(ShimTest, SupportsOnlyEmbeddedX11)
{
    struct Case
    {
        const char *api;
        bool floating, supported;
    };
    // Only lowercase "x11" without floating is accepted. "X11" shows the comparison is case
    // sensitive, and a null api is refused rather than dereferenced.
    for (const auto &c : {Case{"x11", false, true}, Case{"x11", true, false}, Case{"win32", false, false},
                          Case{"cocoa", false, false}, Case{"wayland", false, false}, Case{"X11", false, false},
                          Case{nullptr, false, false}})
    {
        EXPECT_EQ(shim->guiIsApiSupported(c.api, c.floating), c.supported)
            << (c.api ? c.api : "null") << (c.floating ? " floating" : "");
    }
}

TEST_F(ShimTest, RefusedCreateSetsNothingUp)
{
    // The host destroys only what it created: a refused create must leave nothing behind.
    EXPECT_FALSE(shim->guiCreate(CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE(shim->guiCreate(CLAP_WINDOW_API_WIN32, false));
    EXPECT_TRUE(provider.timers.empty());
    EXPECT_TRUE(provider.fds.empty());
    EXPECT_EQ(provider.editorsMade, 0);
}

TEST_F(ShimTest, AFailedEditorBuildUnregistersWhatTheCreateRegistered)
{
    using Build = RecordingProvider::Build;
    // Each failure is followed by a good create, so the state a failure leaves must allow a full
    // set-up again.
    for (Build failure : {Build::nothing, Build::exception})
    {
        SCOPED_TRACE(failure == Build::nothing ? "no editor" : "exception");
        provider.build = failure;
        if (failure == Build::exception)
            EXPECT_THROW(create(), std::runtime_error);
        else
            EXPECT_FALSE(create());
        EXPECT_TRUE(provider.timers.empty());
        EXPECT_TRUE(provider.fds.empty());
        // With no editor built, neither the size query nor embedding can succeed.
        uint32_t width = 0, height = 0;
        EXPECT_FALSE(shim->guiGetSize(&width, &height));
        EXPECT_FALSE(shim->guiSetParent(window->clapWindow()));

        // Ready for the next create, which sets everything up again.
        provider.build = Build::editor;
        ASSERT_TRUE(create());
        EXPECT_EQ(provider.timers.size(), 1u);
        // The descriptors are registered again and match JUCE's list once more.
        EXPECT_EQ(keys(provider.fds), juceFds());
        ASSERT_TRUE(shim->guiSetParent(window->clapWindow()));
        shim->guiDestroy();
        EXPECT_EQ(provider.editorsAlive, 0);
    }
}

TEST_F(ShimTest, WindowCallsBeforeCreateAnswerFalse)
{
    EXPECT_FALSE(shim->guiSetParent(window->clapWindow()));
    EXPECT_FALSE(shim->guiSetSize(800, 600));
    EXPECT_FALSE(shim->guiShow());
    uint32_t width = 0, height = 0;
    // The size query answers false before create but still writes a default size of 1000 x 800
    // into its outputs.
    EXPECT_FALSE(shim->guiGetSize(&width, &height));
    EXPECT_EQ(width, 1000u);
    EXPECT_EQ(height, 800u);
    EXPECT_FALSE(shim->guiSetScale(2.0));
}

TEST_F(ShimTest, CreateRegistersThePumpTimerAndJucesDescriptorsForReadingAndErrors)
{
    ASSERT_TRUE(create());
    ASSERT_EQ(provider.timers.size(), 1u);
    // The pump timer asks the host for a 20 ms period.
    EXPECT_EQ(provider.timers.begin()->second, 20);
    EXPECT_FALSE(provider.fds.empty());
    EXPECT_EQ(keys(provider.fds), juceFds());
    for (const auto &[fd, flags] : provider.fds)
        EXPECT_EQ(flags, readAndError) << "descriptor " << fd;
    uint32_t width = 0, height = 0;
    EXPECT_TRUE(shim->guiGetSize(&width, &height));
    EXPECT_EQ(width, 960u);
    EXPECT_EQ(height, 693u);
    // show needs set_parent first.
    EXPECT_FALSE(shim->guiShow()) << "not embedded yet";
}

TEST_F(ShimTest, SecondCreateUnregistersTheFirstTimerAndReplacesTheEditor)
{
    ASSERT_TRUE(create());
    ASSERT_TRUE(shim->guiSetParent(window->clapWindow()));
    ASSERT_TRUE(create());
    ASSERT_EQ(provider.timers.size(), 1u);
    // The provider gave ids 0 and 1 and erased 0 on the second create, so the one timer left is
    // the shim's current id.
    EXPECT_EQ(provider.timers.begin()->first, shim->timerId);
    EXPECT_EQ(provider.editorsMade, 2);
    // Replacing the editor destroyed the first one: two were made and one is alive.
    EXPECT_EQ(provider.editorsAlive, 1);
    EXPECT_EQ(keys(provider.fds), juceFds());
    EXPECT_FALSE(shim->isEditorAttached()) << "the new editor waits for its own set_parent";
}

TEST_F(ShimTest, EveryDestroyEndsTheEditor)
{
    // Destroy must end the editor whether or not it was ever embedded.
    for (bool embed : {false, true})
    {
        SCOPED_TRACE(embed ? "embedded" : "never embedded");
        ASSERT_TRUE(create());
        if (embed)
        {
            ASSERT_TRUE(shim->guiSetParent(window->clapWindow()));
        }
        shim->guiDestroy();
        EXPECT_EQ(provider.editorsAlive, 0);
        EXPECT_TRUE(provider.timers.empty());
        EXPECT_FALSE(shim->isEditorAttached());
        // After destroy there is no editor, so a resize is refused.
        EXPECT_FALSE(shim->guiSetSize(960, 693));
    }
}

TEST_F(ShimTest, CloseAndReopenRegistersJucesDescriptorsAgain)
{
    // Each destroy unregisters JUCE's descriptors, so every reopen must register them again to
    // match JUCE's list.
    for (int round = 0; round < 3; ++round)
    {
        ASSERT_TRUE(create());
        ASSERT_TRUE(shim->guiSetParent(window->clapWindow()));
        pump();
        EXPECT_EQ(keys(provider.fds), juceFds()) << "round " << round;
        shim->guiDestroy();
    }
}

TEST_F(ShimTest, TimerPumpsJuceOnlyForItsOwnId)
{
    ASSERT_TRUE(create());
    bool delivered = false;
    juce::MessageManager::callAsync([&] { delivered = true; });
    // A foreign timer id must leave the queued callAsync pending; only the shim's own id
    // dispatches it.
    shim->onTimer(shim->timerId + 1);
    EXPECT_FALSE(delivered);
    shim->onTimer(shim->timerId);
    EXPECT_TRUE(delivered);
}

TEST_F(ShimTest, ReadyDescriptorRunsJucesCallback)
{
    ASSERT_TRUE(create());
    bool delivered = false;
    juce::MessageManager::callAsync([&] { delivered = true; });
    // Firing each registered descriptor as readable runs JUCE's callback for it, which delivers
    // the queued message without any timer.
    for (const auto &[fd, flags] : provider.fds)
        shim->onPosixFd(fd, CLAP_POSIX_FD_READ);
    EXPECT_TRUE(delivered);
}

TEST_F(ShimTest, EmbedsTheEditorInTheHostWindow)
{
    ASSERT_TRUE(create());
    // The same window twice takes the editor off the desktop and back on.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(shim->guiSetParent(window->clapWindow()));
    EXPECT_TRUE(shim->guiShow());
    // The child window is mapped asynchronously by the X server, so the host loop runs until it
    // appears or the shared bound passes.
    EXPECT_TRUE(pumpUntil(
        [this]
        {
            const auto children = window->children();
            return children.size() == 1 && children[0].mapped;
        }))
        << "the editor's window never showed";
    const auto children = window->children();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_TRUE(children[0].mapped);
    EXPECT_EQ(children[0].width, 960u);
    EXPECT_EQ(children[0].height, 693u);
}

TEST_F(ShimTest, ZoomedWindowHoldsTheWholeLogicalEditorAtEveryZoom)
{
    ASSERT_TRUE(create());
    ASSERT_TRUE(shim->guiSetParent(window->clapWindow()));
    for (float zoom : {0.75f, 0.9f, 1.0f, 1.1f, 1.25f, 1.5f})
    {
        SCOPED_TRACE(zoom);
        // The host size is the logical size times the zoom, rounded. At 1.1, 960 becomes 1056 and
        // 762.3 rounds to 762; at 0.75, 519.75 rounds to 520. The editor must keep its logical 960
        // x 693 while guiGetSize reports the host size back.
        editor().setTransform(juce::AffineTransform::scale(zoom));
        const auto width = uint32_t(std::lround(960.0 * zoom)), height = uint32_t(std::lround(693.0 * zoom));
        ASSERT_TRUE(shim->guiSetSize(width, height));
        EXPECT_EQ(editor().getWidth(), 960);
        EXPECT_EQ(editor().getHeight(), 693);
        uint32_t w = 0, h = 0;
        EXPECT_TRUE(shim->guiGetSize(&w, &h));
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
    }
}

TEST_F(ShimTest, DestroyingTheShimWithAnOpenEditorFreesAndUnregistersEverything)
{
    ASSERT_TRUE(create());
    ASSERT_TRUE(shim->guiSetParent(window->clapWindow()));
    pump();
    // Destroying the shim with an embedded, pumped editor must free the editor and unregister
    // every timer and descriptor through the provider, which outlives it.
    shim.reset();
    EXPECT_EQ(provider.editorsAlive, 0);
    EXPECT_TRUE(provider.fds.empty());
    EXPECT_TRUE(provider.timers.empty());
}
} // namespace
