/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// The helper base against a misbehaving host: every broken rule is reported
// once through the host's log, unsafe calls are refused, and no exception
// reaches the caller.

#include <clap/helpers/plugin.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "plenna/testhost/plugin-instance.h"
#include "tiny-plugin/tiny-plugin.h"

namespace
{
using namespace plenna::testhost;
using plenna::tinyplugin::TinyPlugin;

/** One tiny plug-in on a quiet test host, with stereo buffers of 128 frames. */
struct Rig
{
    // Echo is off, so reports appear only in logLines or, before init, on standard error.
    Rig() { host.setLogEcho(false); }

    // Each stage calls the one before it, so a case can stop at the stage its misuse needs. active
    // allows from 1 to 64 frames.
    bool ready() { return instance.init(); }
    bool active() { return ready() && instance.activate(48000, 1, 64); }
    bool running() { return active() && instance.startProcessing(); }
    // The frame count must not exceed the 128-frame buffers.
    clap_process_status process(uint32_t frames)
    {
        return instance.process(inL.data(), inR.data(), outL.data(), outR.data(), frames, in, out);
    }
    template <typename T> const T *ext(const char *id) { return instance.extension<T>(id); }

    TestHost host;
    // host is declared before instance, so it exists when clapHost() is called; p is declared
    // after instance, so plugin() reads an instance that is already built.
    PluginInstance instance{host, (new TinyPlugin(host.clapHost()))->clapPlugin()};
    const clap_plugin *p = instance.plugin();
    // inR, outL and outR are copies of inL, so all four buffers hold 128 frames of 0.5.
    std::vector<float> inL = std::vector<float>(128, 0.5f), inR = inL, outL = inL, outR = inL;
    InputEvents in;
    OutputEvents out;
};

struct MisuseCase
{
    const char *name;
    /** Makes the calls; answers whether the plug-in's answers were the expected ones. */
    std::function<bool(Rig &)> act;
    /** The report this must produce, exactly once. */
    const char *report;
};

/** Log lines of that severity that contain the text. */
size_t reports(const TestHost &host, const char *severity, const char *text)
{
    size_t n = 0;
    for (const auto &line : host.logLines())
        n += line.rfind(severity, 0) == 0 && line.find(text) != std::string::npos;
    return n;
}

void runCases(const std::vector<MisuseCase> &cases)
{
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh rig, so reports from one case cannot be counted in another.
        Rig rig;
        // Before init the host's log is not known yet: reports go to standard error.
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(c.act(rig));
        const std::string stderrText = ::testing::internal::GetCapturedStderr();
        // The report may appear on standard error at most once in this count, and the sum requires
        // it in exactly one place.
        const size_t onStderr = stderrText.find(c.report) != std::string::npos;
        EXPECT_EQ(reports(rig.host, "[host misbehaving]", c.report) + onStderr, 1u);
    }
}

TEST(PluginBase, LifecycleMisuseIsReportedAndUnsafeCallsRefused)
{
    runCases({
        {"process before activate", [](Rig &r) { return r.ready() && r.process(16) == CLAP_PROCESS_ERROR; },
         "process called before activate"},
        {"process before init", [](Rig &r) { return r.process(16) == CLAP_PROCESS_ERROR; },
         "process called before init"},
        {"activate twice", [](Rig &r) { return r.active() && !r.instance.activate(48000, 1, 64); },
         "activate called while already active"},
        {"zero sample rate", [](Rig &r) { return r.ready() && !r.instance.activate(0, 1, 64); },
         "with the sample rate 0"},
        {"NaN sample rate", [](Rig &r) { return r.ready() && !r.instance.activate(NAN, 1, 64); },
         "with the sample rate nan"},
        {"min frames above max", [](Rig &r) { return r.ready() && !r.instance.activate(48000, 64, 32); },
         "min frames 64 above max frames 32"},
        {"start_processing before activate", [](Rig &r) { return r.ready() && !r.instance.startProcessing(); },
         "start_processing called while not active"},
        {"stop_processing while not processing",
         [](Rig &r) {
             // Results are ignored here; only the report matters, and the lambda answers true.
             r.active();
             r.instance.stopProcessing();
             return true;
         },
         "stop_processing called while not processing"},
        {"deactivate while not active",
         [](Rig &r) {
             r.ready();
             r.instance.deactivate();
             return true;
         },
         "deactivate called while not active"},
        {"deactivate while processing",
         [](Rig &r) {
             r.running();
             r.instance.deactivate();
             return true;
         },
         "deactivate called while processing"},
        {"init twice", [](Rig &r) { return r.ready() && r.instance.init(); }, "init called twice"},
        // Logged, then answered: the plug-in is fully built before init.
        {"query before init", [](Rig &r) { return r.instance.paramCount() == 2; }, "params.count called before init"},
        {"process without start_processing",
         [](Rig &r) { return r.active() && r.process(16) == CLAP_PROCESS_CONTINUE; },
         "process called without start_processing"},
        {"more frames than activated", [](Rig &r) { return r.running() && r.process(65) == CLAP_PROCESS_CONTINUE; },
         "65 frames outside the activated 1..64"},
        {"null input events",
         [](Rig &r) {
             // The clap_process is zeroed apart from out_events, so in_events stays null. The call
             // is made inside an AudioThreadScope, unlike the reset case below, which is reported
             // as off the audio thread.
             clap_process proc{};
             proc.out_events = r.out.clap();
             TestHost::AudioThreadScope audio;
             return r.running() && r.p->process(r.p, &proc) == CLAP_PROCESS_ERROR;
         },
         "process called with a null in_events"},
        {"main-thread call from another thread",
         [](Rig &r) {
             r.ready();
             uint32_t count = 0;
             // The count is read from a separate thread; the answer must still be 2, since the
             // call is logged and then answered.
             std::thread other([&] { count = r.instance.paramCount(); });
             other.join();
             return count == 2;
         },
         "params.count called off the main thread"},
        {"audio-thread call from the main thread",
         [](Rig &r) {
             r.running();
             // reset is called on the test's own thread with no AudioThreadScope.
             r.p->reset(r.p);
             return true;
         },
         "reset called off the audio thread"},
    });
}

TEST(PluginBase, IndexesAndArgumentsAreChecked)
{
    runCases({
        {"audio port index",
         [](Rig &r) {
             clap_audio_port_info info;
             auto ports = r.ext<clap_plugin_audio_ports>(CLAP_EXT_AUDIO_PORTS);
             // Index 0 is the single audio port and index 1 is out of range; each report gives the
             // index and the count.
             return r.ready() && ports->get(r.p, 0, true, &info) && !ports->get(r.p, 1, true, &info);
         },
         "audio_ports.get called with index 1 of 1"},
        {"param index", [](Rig &r) { return r.ready() && r.instance.paramInfo(1) && !r.instance.paramInfo(2); },
         "params.get_info called with index 2 of 2"},
        {"note port when there are none",
         [](Rig &r) {
             clap_note_port_info info;
             return r.ready() && !r.ext<clap_plugin_note_ports>(CLAP_EXT_NOTE_PORTS)->get(r.p, 0, true, &info);
         },
         "note_ports.get called with index 0 of 0"},
        {"activation port index",
         [](Rig &r) {
             auto act = r.ext<clap_plugin_audio_ports_activation>(CLAP_EXT_AUDIO_PORTS_ACTIVATION);
             // A sample size of 32 is accepted, while the next case expects 16 to be refused.
             return r.ready() && act->set_active(r.p, true, 0, true, 32) && !act->set_active(r.p, true, 1, true, 32);
         },
         "audio_ports_activation.set_active called with index 1 of 1"},
        {"activation sample size",
         [](Rig &r) {
             auto act = r.ext<clap_plugin_audio_ports_activation>(CLAP_EXT_AUDIO_PORTS_ACTIVATION);
             return r.ready() && !act->set_active(r.p, true, 0, true, 16);
         },
         "with the sample size 16"},
        {"activation while active, which the plug-in does not allow",
         [](Rig &r) {
             auto act = r.ext<clap_plugin_audio_ports_activation>(CLAP_EXT_AUDIO_PORTS_ACTIVATION);
             TestHost::AudioThreadScope audio;
             // The plug-in is running when set_active is called, and it refuses activation changes
             // while active.
             return r.running() && !act->set_active(r.p, true, 0, false, 0);
         },
         "called while active, which the plugin refuses"},
        {"value_to_text into an empty buffer",
         [](Rig &r) { return r.ready() && !r.instance.valueToText(plenna::tinyplugin::gainId, 1.0, 0); },
         "params.value_to_text called with an empty buffer"},
        {"get_value without an output",
         [](Rig &r) {
             return r.ready() &&
                    !r.ext<clap_plugin_params>(CLAP_EXT_PARAMS)->get_value(r.p, plenna::tinyplugin::gainId, nullptr);
         },
         "params.get_value called with a null value"},
        {"state save without a stream",
         [](Rig &r) { return r.ready() && !r.ext<clap_plugin_state>(CLAP_EXT_STATE)->save(r.p, nullptr); },
         "state.save called with a null stream"},
        {"gui call without an editor",
         [](Rig &r) { return r.ready() && !r.ext<clap_plugin_gui>(CLAP_EXT_GUI)->set_size(r.p, 100, 100); },
         "gui.set_size called without a created editor"},
        {"gui created twice",
         [](Rig &r) {
             auto gui = r.ext<clap_plugin_gui>(CLAP_EXT_GUI);
             // The second create is refused, but the first editor still exists, so set_size
             // succeeds and no report about a missing editor follows.
             return r.ready() && gui->create(r.p, CLAP_WINDOW_API_X11, false) &&
                    !gui->create(r.p, CLAP_WINDOW_API_X11, false) && gui->set_size(r.p, 100, 100);
         },
         "gui.create called while the editor exists"},
        {"extension with a null id", [](Rig &r) { return r.ready() && !r.p->get_extension(r.p, nullptr); },
         "get_extension called with a null id"},
    });
}

// Text "throw", a boomId event and a "throw" window API each make the tiny plug-in throw. Each
// call must come back as a failed answer with one report.
TEST(PluginBase, ExceptionsNeverCrossTheCBoundary)
{
    struct Case
    {
        const char *name;
        std::function<bool(Rig &)> act;
        const char *report;
    };
    const Case cases[] = {
        {"text_to_value", [](Rig &r) { return !r.instance.textToValue(plenna::tinyplugin::gainId, "throw"); },
         "params.text_to_value threw: boom"},
        {"process",
         [](Rig &r) {
             // The throwing event sits at frame 3 inside a 16-frame block.
             r.in.addParamValue(3, plenna::tinyplugin::boomId, 1.0);
             return r.instance.activate(48000, 1, 64) && r.instance.startProcessing() &&
                    r.process(16) == CLAP_PROCESS_ERROR;
         },
         "process threw: boom"},
        {"flush",
         [](Rig &r) {
             r.in.addParamValue(0, plenna::tinyplugin::boomId, 1.0);
             r.instance.flushParams(r.in, r.out);
             return true;
         },
         "params.flush threw: boom"},
        {"gui.create with a non-standard exception",
         [](Rig &r) { return !r.ext<clap_plugin_gui>(CLAP_EXT_GUI)->create(r.p, "throw", false); },
         "gui.create threw an unknown exception"},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig;
        // Init succeeds before every case, so reports go to the host's log rather than standard
        // error.
        ASSERT_TRUE(rig.ready());
        EXPECT_TRUE(c.act(rig));
        EXPECT_EQ(reports(rig.host, "[plugin misbehaving]", c.report), 1u);
        // Exactly one misbehaving line in total means no host-misbehaving report accompanies the
        // plug-in's.
        EXPECT_EQ(rig.host.countLogLines("misbehaving"), 1u);
    }
}

TEST(PluginBase, AWellBehavedHostGetsNoReports)
{
    Rig rig;
    ASSERT_TRUE(rig.ready());
    auto gui = rig.ext<clap_plugin_gui>(CLAP_EXT_GUI);
    ASSERT_TRUE(gui->create(rig.p, CLAP_WINDOW_API_X11, false));
    gui->destroy(rig.p);
    rig.in.addParamValue(0, plenna::tinyplugin::gainId, 0.5);
    rig.instance.flushParams(rig.in, rig.out);
    ASSERT_TRUE(rig.instance.activate(44100, 1, 64));
    ASSERT_TRUE(rig.instance.startProcessing());
    for (uint32_t frames : {1u, 7u, 64u})
        EXPECT_EQ(rig.process(frames), CLAP_PROCESS_CONTINUE);
    // Flushing while processing is started must also draw no report.
    rig.instance.flushParams(rig.in, rig.out);
    rig.instance.stopProcessing();
    rig.instance.deactivate();
    auto state = rig.instance.saveState();
    ASSERT_TRUE(state);
    EXPECT_TRUE(rig.instance.loadState(*state));
    EXPECT_EQ(rig.host.countLogLines("misbehaving"), 0u);
}

TEST(PluginBase, DestroyWhileActiveWithAnEditorTearsDownFirst)
{
    TestHost host;
    host.setLogEcho(false);
    // The plug-in is driven through its raw clap_plugin, so nothing deactivates it or closes its
    // editor before destroy.
    const clap_plugin *p = (new TinyPlugin(host.clapHost()))->clapPlugin();
    ASSERT_TRUE(p->init(p));
    ASSERT_TRUE(p->activate(p, 48000, 1, 64));
    auto gui = static_cast<const clap_plugin_gui *>(p->get_extension(p, CLAP_EXT_GUI));
    ASSERT_TRUE(gui->create(p, CLAP_WINDOW_API_X11, false));
    p->destroy(p);
    // destroy reports both broken rules and still runs the deactivation and the editor's teardown,
    // each exactly once.
    EXPECT_EQ(host.countLogLines("destroy called while active"), 1u);
    EXPECT_EQ(host.countLogLines("destroy called while the editor still exists"), 1u);
    EXPECT_EQ(host.countLogLines("tiny: deactivated"), 1u);
    EXPECT_EQ(host.countLogLines("tiny: editor destroyed"), 1u);
}

/** A plug-in that implements nothing: the base must then answer no standard extension. */
struct Bare
    : clap::helpers::Plugin<clap::helpers::MisbehaviourHandler::Terminate, clap::helpers::CheckingLevel::Minimal>
{
    // Bare uses the terminate handler with minimal checking, and implements no extension.
    Bare(const clap_host *host) : Plugin(plenna::tinyplugin::descriptor(), host) {}
};

// The list holds both the current and the compatibility id of audio-ports activation.
const char *const standardIds[] = {
    CLAP_EXT_AUDIO_PORTS,
    CLAP_EXT_AUDIO_PORTS_ACTIVATION,
    CLAP_EXT_AUDIO_PORTS_ACTIVATION_COMPAT,
    CLAP_EXT_NOTE_PORTS,
    CLAP_EXT_PARAMS,
    CLAP_EXT_STATE,
    CLAP_EXT_GUI,
    CLAP_EXT_TIMER_SUPPORT,
    CLAP_EXT_POSIX_FD_SUPPORT,
};

TEST(PluginBase, ExtensionsFollowTheImplementsOperations)
{
    Rig rig;
    ASSERT_TRUE(rig.ready());
    for (const char *id : standardIds)
        EXPECT_NE(rig.p->get_extension(rig.p, id), nullptr) << id;
    // Both activation ids must lead to the same record.
    EXPECT_EQ(rig.p->get_extension(rig.p, CLAP_EXT_AUDIO_PORTS_ACTIVATION),
              rig.p->get_extension(rig.p, CLAP_EXT_AUDIO_PORTS_ACTIVATION_COMPAT));
    EXPECT_NE(rig.p->get_extension(rig.p, plenna::tinyplugin::extraExtensionId), nullptr);
    EXPECT_EQ(rig.p->get_extension(rig.p, "clap.audio-ports-activation"), nullptr);
    // The log is a host extension, so the plug-in must not answer it.
    EXPECT_EQ(rig.p->get_extension(rig.p, CLAP_EXT_LOG), nullptr);

    TestHost host;
    const clap_plugin *bare = (new Bare(host.clapHost()))->clapPlugin();
    ASSERT_TRUE(bare->init(bare));
    for (const char *id : standardIds)
        EXPECT_EQ(bare->get_extension(bare, id), nullptr) << id;
    bare->destroy(bare);
}

TEST(PluginBaseDeathTest, TerminateHandlerEndsTheProcessAfterReporting)
{
    // The threadsafe style reruns the test binary for the death statement instead of forking the
    // current process, which googletest advises once threads have run.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // With the log withheld the report goes to standard error, where EXPECT_DEATH matches it
    // before the terminate handler ends the child process.
    EXPECT_DEATH(
        {
            TestHost host;
            host.withhold(CLAP_EXT_LOG); // the report then goes to standard error
            const clap_plugin *bare = (new Bare(host.clapHost()))->clapPlugin();
            bare->init(bare);
            clap_process proc{};
            bare->process(bare, &proc);
        },
        "process called before activate");
}

} // namespace
