/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <clap/clap.h>

#include "patch/patch.h"
#include "plugin_fixture.h"

namespace
{
using plenna::plugintest::PluginTest;
using quorvel::plenna::Patch;

using ParamsTest = PluginTest;

// Host index i must map to patch.params[i], with the same id, flags, name, range and default, and
// with module taken from the group name. Every cookie must be non-null, and the set must end with
// 88 entries, so no two parameters share a cookie. Index 88 is one past the end and returns no
// info.
TEST_F(ParamsTest, InfosFollowThePatchInHostOrder)
{
    const Patch patch;
    ASSERT_EQ(plugin->paramCount(), 88u);
    ASSERT_EQ(patch.params.size(), 88u);
    std::set<void *> cookies;
    for (uint32_t i = 0; i < 88; ++i)
    {
        const auto &meta = patch.params[i]->meta;
        auto info = plugin->paramInfo(i);
        ASSERT_TRUE(info) << i;
        EXPECT_EQ(info->id, meta.id) << i;
        EXPECT_EQ(info->flags, meta.flags) << meta.name;
        EXPECT_STREQ(info->name, meta.name.c_str());
        EXPECT_STREQ(info->module, meta.groupName.c_str());
        EXPECT_EQ(info->min_value, meta.minVal) << meta.name;
        EXPECT_EQ(info->max_value, meta.maxVal) << meta.name;
        EXPECT_EQ(info->default_value, meta.defaultVal) << meta.name;
        EXPECT_TRUE(info->cookie) << meta.name;
        cookies.insert(info->cookie);

        // A fresh instance reports each parameter at its default value before any event or state
        // load.
        EXPECT_EQ(plugin->paramValue(meta.id), meta.defaultVal) << meta.name;
    }
    EXPECT_EQ(cookies.size(), 88u);
    EXPECT_FALSE(plugin->paramInfo(88));
}

// Each parameter is checked at its minimum, default, maximum and midpoint. The host text must
// equal the description's valueToString, and that includes both being absent together. Where the
// parameter's own parser accepts the shown text, the host must accept it too and give the same
// value. Where the parser refuses, the host's answer is not checked.
TEST_F(ParamsTest, TextsAreThoseOfEachParameterDescription)
{
    const Patch patch;
    for (const auto *p : patch.params)
    {
        const auto &meta = p->meta;
        for (float v : {meta.minVal, meta.defaultVal, meta.maxVal, 0.5f * (meta.minVal + meta.maxVal)})
        {
            const auto expected = meta.valueToString(v);
            const auto shown = plugin->valueToText(meta.id, v);
            ASSERT_EQ(shown.has_value(), expected.has_value()) << meta.name << " " << v;
            if (!shown)
                continue;
            EXPECT_EQ(*shown, *expected) << meta.name;

            // What the parameter's own parser reads, the host reads the same.
            std::string err;
            const auto parsed = meta.valueFromString(*shown, err);
            const auto hostParsed = plugin->textToValue(meta.id, *shown);
            if (parsed)
            {
                ASSERT_TRUE(hostParsed) << meta.name << " '" << *shown << "'";
                EXPECT_EQ(*hostParsed, *parsed) << meta.name << " '" << *shown << "'";
            }
        }
    }
}

// Every shown text must parse back. For a stepped parameter the exact value must return. For a
// continuous one the display can round, so the check is only that value, text, value, text lands
// on the same text again.
TEST_F(ParamsTest, EveryShownTextParsesBack)
{
    const Patch patch;
    for (const auto *p : patch.params)
    {
        const auto &meta = p->meta;
        const bool stepped = (meta.flags & CLAP_PARAM_IS_STEPPED) != 0;
        std::vector<double> values{meta.minVal, meta.defaultVal, meta.maxVal};
        // This loop runs only for stepped parameters and adds every whole step. For a stepped
        // range of 0 to 3, it adds 0, 1, 2 and 3 after min, default and max.
        for (double v = meta.minVal; stepped && v <= meta.maxVal; v += 1.0)
            values.push_back(v);
        for (double v : values)
        {
            const auto shown = plugin->valueToText(meta.id, v);
            ASSERT_TRUE(shown) << meta.name << " " << v;
            const auto back = plugin->textToValue(meta.id, *shown);
            ASSERT_TRUE(back) << meta.name << " '" << *shown << "'";
            if (stepped)
                EXPECT_EQ(*back, v) << meta.name << " '" << *shown << "'";
            else
                EXPECT_EQ(plugin->valueToText(meta.id, *back), shown) << meta.name << " " << v;
        }
    }
}

// Step labels are matched after trimming spaces and ignoring case. A label cut short ("Par /") or
// two labels run together ("Serial Par") give nullopt, not a nearest match. The routing mode's
// fourth label maps to 3.0 and its first to 0.0.
TEST_F(ParamsTest, StepTextsMatchTrimmedAndInAnyCase)
{
    const Patch patch;
    const auto &mode = patch.routingNode.mode.meta;
    const auto &active = patch.filterNodes[0].active.meta;
    struct Case
    {
        clap_id id;
        const char *text;
        std::optional<double> expected;
    };
    const Case cases[]{
        {mode.id, "  par / fb each ", 3.0}, {mode.id, "SERIAL", 0.0},
        {mode.id, "Par /", std::nullopt},   {mode.id, "Serial Par", std::nullopt},
        {active.id, " off", 0.0},           {active.id, "ON ", 1.0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(plugin->textToValue(c.id, c.text), c.expected) << "'" << c.text << "'";
}

// A buffer of size 4 holds three characters plus the terminating nul. The cut text must therefore
// be the first three characters of the full one, and the full text must be longer than three so
// that the cut shows.
TEST_F(ParamsTest, TextIsCutToTheBufferAndRejectionsLeaveTheOutputAlone)
{
    const Patch patch;
    const auto cutoffId = patch.filterNodes[0].cutoff.meta.id;
    const auto full = plugin->valueToText(cutoffId, 0.0);
    ASSERT_TRUE(full);
    ASSERT_GT(full->size(), 3u);
    const auto cut = plugin->valueToText(cutoffId, 0.0, 4);
    ASSERT_TRUE(cut);
    EXPECT_EQ(*cut, full->substr(0, 3));

    const auto *params = plugin->extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    ASSERT_TRUE(params);
    // The 1234.5 sentinel shows whether a refused call writes to out. A text without a number, and
    // each of the three calls with an unknown id, must all return false and leave it unchanged.
    double out = 1234.5;
    EXPECT_FALSE(params->text_to_value(plugin->plugin(), cutoffId, "no number here", &out));
    EXPECT_EQ(out, 1234.5);

    constexpr clap_id unknown{424242};
    EXPECT_FALSE(params->get_value(plugin->plugin(), unknown, &out));
    EXPECT_FALSE(plugin->valueToText(unknown, 0.0));
    EXPECT_FALSE(params->text_to_value(plugin->plugin(), unknown, "1", &out));
    EXPECT_EQ(out, 1234.5);
}

// Every parameter must refuse infinities, NaN, numbers that overflow a double (1e400) and numbers
// beyond float range (-1e39). This holds with or without spaces or a unit after them. A refusal
// must leave the sentinel untouched.
TEST_F(ParamsTest, TextsWithoutAFiniteNumberAreRefusedForEveryParameter)
{
    const Patch patch;
    const auto *params = plugin->extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    ASSERT_TRUE(params);
    for (const auto *p : patch.params)
    {
        const auto &meta = p->meta;
        for (const std::string text : {"inf", "-inf", "nan", "1e400", " 1e400 ", "-1e39", "inf Hz", "nan %",
                                       "-1e400 dB"})
        {
            double out = 1234.5;
            // "-inf" alone is the silent end of the decibel scales, which show it.
            const bool silentEnd = text == "-inf" && meta.displayForm == meta.CUBIC_DECIBEL;
            EXPECT_EQ(params->text_to_value(plugin->plugin(), meta.id, text.c_str(), &out), silentEnd)
                << meta.name << " '" << text << "'";
            EXPECT_EQ(out, silentEnd ? meta.minVal : 1234.5) << meta.name << " '" << text << "'";
        }
    }
}

// An event that names its parameter by cookie (mix) and one by id alone (feedback) must both
// apply. An unknown id is dropped silently. A note-on is logged as unknown. The event in space 1
// targets feedback with 0.75, but feedback stays 0.5, so events outside the core space are
// ignored.
TEST_F(ParamsTest, EventsReachTheParameterByCookieOrIdAndOthersAreLoggedOrIgnored)
{
    const Patch patch;
    const auto &mix = patch.routingNode.mix.meta;
    const auto &feedback = patch.routingNode.feedback.meta;
    void *mixCookie = nullptr;
    // The mix cookie is found by scanning host indices for mix's id, so the event carries the same
    // cookie a host would cache.
    for (uint32_t i = 0; i < 88; ++i)
        if (plugin->paramInfo(i)->id == mix.id)
            mixCookie = plugin->paramInfo(i)->cookie;

    plenna::testhost::InputEvents in;
    in.addParamValue(0, mix.id, 0.25, mixCookie);
    in.addParamValue(0, feedback.id, 0.5);
    in.addParamValue(0, 424242, 0.5);
    in.addNoteOn(0, 60, 1.0);
    clap_event_param_value_t foreign{};
    foreign.header = {sizeof(foreign), 0, 1, CLAP_EVENT_PARAM_VALUE, 0};
    foreign.param_id = feedback.id;
    foreign.value = 0.75;
    in.add(foreign.header);

    plenna::testhost::OutputEvents out;
    testing::internal::CaptureStdout();
    plugin->flushParams(in, out);
    const auto printed = testing::internal::GetCapturedStdout();

    EXPECT_EQ(plugin->paramValue(mix.id), 0.25);
    EXPECT_EQ(plugin->paramValue(feedback.id), 0.5);
    EXPECT_NE(printed.find("src/clap/plugin-clap.cpp:"), std::string::npos) << printed;
    EXPECT_NE(printed.find(" Unknown inbound event of type 0\n"), std::string::npos) << printed;
    // The first newline must be the last character. Only the note-on prints a line; the unknown id
    // and the event from the other space print nothing.
    EXPECT_EQ(printed.find('\n'), printed.size() - 1) << "one line only:\n" << printed;
}

// Twenty blocks each carry two note-ons and one MIDI event, yet the audio thread prints nothing.
// The main-thread callback then reports each event type once, so there are two lines in all, not
// sixty.
TEST_F(ParamsTest, UnknownEventsWhileProcessingAreReportedOncePerTypeOnTheMainThread)
{
    ASSERT_TRUE(plugin->activate(48000, 1, 64));
    ASSERT_TRUE(plugin->startProcessing());
    plenna::testhost::InputEvents in;
    in.addNoteOn(0, 60, 1.0);
    in.addNoteOn(3, 62, 1.0);
    clap_event_midi_t midi{};
    midi.header = {sizeof(midi), 5, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0};
    in.add(midi.header);
    std::vector<float> inL(64), inR(64), outL(64), outR(64);
    plenna::testhost::OutputEvents out;

    testing::internal::CaptureStdout();
    for (int b = 0; b < 20; ++b)
        plugin->process(inL.data(), inR.data(), outL.data(), outR.data(), 64, in, out);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the audio thread writes no stream";

    testing::internal::CaptureStdout();
    EXPECT_TRUE(plugin->runMainThreadCallback());
    const auto printed = testing::internal::GetCapturedStdout();
    const std::string lineStart{"src/clap/plugin-clap.cpp:"};
    for (int type : {CLAP_EVENT_NOTE_ON, CLAP_EVENT_MIDI})
    {
        const auto text = " Unknown inbound event of type " + std::to_string(type) + "\n";
        const auto at = printed.find(text);
        ASSERT_NE(at, std::string::npos) << printed;
        // Each message's line must begin with the source prefix. The last prefix before the
        // message must sit just after the previous newline. For the first line, rfind gives npos,
        // and npos + 1 wraps to 0.
        EXPECT_EQ(printed.rfind(lineStart, at), printed.rfind('\n', at) + 1) << printed;
        EXPECT_EQ(printed.find(text, at + 1), std::string::npos) << "once per type:\n" << printed;
    }
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 2) << printed;
}

// There is one main stereo port each way, with fixed ids, two channels and no in-place pair. Index
// 1 is refused. The 'x' fill shows that the name is padded with nul bytes to the full field
// length. There are no note ports in either direction, and a port may be activated while
// processing.
TEST_F(ParamsTest, AudioAndNotePortsAreOneStereoPairAndNoNotes)
{
    const auto *ports = plugin->extension<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS);
    ASSERT_TRUE(ports);
    struct Case
    {
        bool isInput;
        clap_id id;
        const char *name;
    };
    for (const auto &c : {Case{true, 75314, "Main Input"}, Case{false, 76192, "Main Out"}})
    {
        EXPECT_EQ(ports->count(plugin->plugin(), c.isInput), 1u);
        clap_audio_port_info_t info;
        std::memset(&info, 'x', sizeof(info));
        ASSERT_TRUE(ports->get(plugin->plugin(), 0, c.isInput, &info));
        EXPECT_EQ(info.id, c.id);
        EXPECT_STREQ(info.name, c.name);
        for (size_t i = std::strlen(c.name); i < sizeof(info.name); ++i)
            EXPECT_EQ(info.name[i], 0) << i;
        EXPECT_EQ(info.flags, uint32_t{CLAP_AUDIO_PORT_IS_MAIN});
        EXPECT_EQ(info.channel_count, 2u);
        EXPECT_STREQ(info.port_type, "stereo");
        EXPECT_EQ(info.in_place_pair, CLAP_INVALID_ID);
        EXPECT_FALSE(ports->get(plugin->plugin(), 1, c.isInput, &info));
    }

    const auto *notes = plugin->extension<clap_plugin_note_ports_t>(CLAP_EXT_NOTE_PORTS);
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->count(plugin->plugin(), true), 0u);
    EXPECT_EQ(notes->count(plugin->plugin(), false), 0u);

    const auto *activation =
        plugin->extension<clap_plugin_audio_ports_activation_t>(CLAP_EXT_AUDIO_PORTS_ACTIVATION);
    ASSERT_TRUE(activation);
    EXPECT_TRUE(activation->can_activate_while_processing(plugin->plugin()));
    EXPECT_TRUE(activation->set_active(plugin->plugin(), true, 0, false, 32));
}

// The VST3 extension reports 16 MIDI channels whatever bus index is asked, and returns 6 for note
// expressions. An unknown extension id gives null. Timer and fd support are offered whether or not
// an editor is built.
TEST_F(ParamsTest, AnswersTheVst3InfoExtensionAndOnlyEmbeddedX11AsGui)
{
    const auto *v3 = plugin->extension<clap_plugin_as_vst3_t>(CLAP_PLUGIN_AS_VST3);
    ASSERT_TRUE(v3);
    EXPECT_EQ(v3->getNumMIDIChannels(plugin->plugin(), 0), 16u);
    EXPECT_EQ(v3->getNumMIDIChannels(plugin->plugin(), 7), 16u);
    EXPECT_EQ(v3->supportedNoteExpressions(plugin->plugin()), 6u);
    EXPECT_EQ(plugin->extension<void>("clap.no-such-extension"), nullptr);

    const auto *gui = plugin->extension<clap_plugin_gui_t>(CLAP_EXT_GUI);
    if (!PLENNA_HAS_EDITOR)
    {
        EXPECT_FALSE(gui) << "a build without an editor offers no gui";
    }
    else
    {
        ASSERT_TRUE(gui);
        // With an editor, only the exact X11 id is supported embedded. "X11" in capitals and the
        // empty string fail the comparison, and floating windows are refused for every api.
        for (const char *api : {CLAP_WINDOW_API_X11, CLAP_WINDOW_API_WAYLAND, CLAP_WINDOW_API_WIN32,
                                CLAP_WINDOW_API_COCOA, "X11", ""})
        {
            const bool x11 = std::string_view(api) == CLAP_WINDOW_API_X11;
            EXPECT_EQ(gui->is_api_supported(plugin->plugin(), api, false), x11) << api;
            EXPECT_FALSE(gui->is_api_supported(plugin->plugin(), api, true)) << api << " floating";
        }
    }
    EXPECT_TRUE(plugin->extension<void>(CLAP_EXT_TIMER_SUPPORT));
    EXPECT_TRUE(plugin->extension<void>(CLAP_EXT_POSIX_FD_SUPPORT));
}
} // namespace
