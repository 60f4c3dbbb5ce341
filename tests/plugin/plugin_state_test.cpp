/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "patch/patch.h"
#include "plugin_fixture.h"

namespace
{
using plenna::plugintest::PluginTest;
using plenna::testhost::StreamKnobs;
using quorvel::plenna::Patch;

// Gives each test a plug-in from the PluginTest fixture plus ids read from a default Patch, so the
// tests follow the patch's own parameter layout instead of fixed numbers.
class StateTest : public PluginTest
{
  protected:
    /** Sets values the way a host does while the plug-in is inactive. */
    void setValues(std::initializer_list<std::pair<clap_id, double>> values)
    {
        // Every value goes in at time 0 of a single flushParams call, the path a host takes when
        // it does not run process; the output events are not checked.
        plenna::testhost::InputEvents in;
        for (auto [id, v] : values)
            in.addParamValue(0, id, v);
        plenna::testhost::OutputEvents out;
        plugin->flushParams(in, out);
    }

    std::string savedText()
    {
        // A failed save is recorded as a test failure but still returns an empty string, so the
        // caller's own comparisons run and report too.
        auto saved = plugin->saveState();
        EXPECT_TRUE(saved);
        return saved ? text(*saved) : std::string{};
    }

    /** A version 3 text of the default patch with one value changed. */
    static std::string textWith(clap_id id, float value, const char *name = "Edited")
    {
        Patch p;
        // paramMap.at throws for an id the patch does not have, so a wrong id fails the test
        // instead of silently editing nothing.
        p.paramMap.at(id)->value = value;
        // The name is copied into the fixed-size buffer, cut to fit and always ended with a NUL.
        std::snprintf(p.name, sizeof(p.name), "%s", name);
        return p.toState();
    }

    const Patch reference;
    const clap_id mixId{reference.routingNode.mix.meta.id};
    const clap_id modeId{reference.routingNode.mode.meta.id};
    const clap_id cutoffId{reference.filterNodes[0].cutoff.meta.id};
    const clap_id blendSerialId{reference.routingNode.filterBlendSerial.meta.id};
    const clap_id blendParallelId{reference.routingNode.filterBlendParallel.meta.id};
};

TEST_F(StateTest, SavedBytesAreThePatchTextAndOneNul)
{
    // A fresh plug-in saves the default patch: the text Patch::toState gives, followed by exactly
    // one NUL as the last byte.
    auto saved = plugin->saveState();
    ASSERT_TRUE(saved);
    ASSERT_FALSE(saved->empty());
    EXPECT_EQ(saved->back(), 0);
    Patch fresh;
    EXPECT_EQ(text(*saved), fresh.toState() + std::string(1, '\0'));
}

TEST_F(StateTest, RoundTripIsByteIdentical)
{
    // A fraction, a negative cutoff and a whole mode number go in through a flush; a second
    // instance that loads this save must write the same text, so nothing is lost or reformatted on
    // the way.
    setValues({{mixId, 0.25}, {cutoffId, -12.5}, {modeId, 3}});
    const auto first = plugin->saveState();
    ASSERT_TRUE(first);

    auto other = make();
    ASSERT_TRUE(other->loadState(*first));
    const auto second = other->saveState();
    ASSERT_TRUE(second);
    EXPECT_EQ(text(*second), text(*first));
}

TEST_F(StateTest, LoadThenSaveSavesTheLoadedStateWithoutAFlushBetween)
{
    // Loading into an inactive plug-in asks the host for a flush, yet a save taken before any
    // flush already gives the loaded text with its NUL, and the host reads 0.3 for mix.
    ASSERT_TRUE(plugin->loadState(stateOf(textWith(mixId, 0.3f, "Loaded"))));
    EXPECT_GT(host.flushRequests(), 0u);
    EXPECT_EQ(savedText(), textWith(mixId, 0.3f, "Loaded") + std::string(1, '\0'));
    EXPECT_EQ(plugin->paramValue(mixId), 0.3f);
}

TEST_F(StateTest, StateLoadedIntoAnInactivePluginShowsAtOnce)
{
    // A: one block whose events set every parameter to a random in-range value.
    auto a = make();
    // Instance A gets its values the way a host sends automation: one 256-frame block whose
    // events, all at time 0, are applied inside process.
    ASSERT_TRUE(a->activate(48000, 1, 256));
    ASSERT_TRUE(a->startProcessing());
    plenna::testhost::InputEvents events;
    // A fixed seed gives the same random values on every run, so a failure can be repeated.
    std::mt19937 rng(13);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (uint32_t i = 0; i < a->paramCount(); ++i)
    {
        const auto info = *a->paramInfo(i);
        // A draw of 0.25 on a 0..4 range gives 1.0; stepped parameters are then rounded to a whole
        // step.
        auto v = info.min_value + unit(rng) * (info.max_value - info.min_value);
        if (info.flags & CLAP_PARAM_IS_STEPPED)
            v = std::round(v);
        events.addParamValue(0, info.id, v);
    }
    std::vector<float> in(256), outL(256), outR(256);
    plenna::testhost::OutputEvents out;
    a->process(in.data(), in.data(), outL.data(), outR.data(), 256, events, out);
    const auto saved = a->saveState();
    ASSERT_TRUE(saved);
    Patch expected;
    expected.fromState(text(*saved));

    struct Case
    {
        const char *what;
        StreamKnobs knobs;
    };
    // B loads the same bytes once in a single read and once 17 bytes per read; a chunk size that
    // does not divide the text splits elements and numbers mid-way.
    for (const auto &c : {Case{"whole", {}}, Case{"17 bytes per read", {.maxChunk = 17}}})
    {
        auto b = make();
        const auto rescansBefore = host.paramRescans().size();
        ASSERT_TRUE(b->loadState(*saved, c.knobs)) << c.what;
        // Each load into this fresh, inactive instance must make the host reread its parameters,
        // so the rescan count grows.
        EXPECT_GT(host.paramRescans().size(), rescansBefore) << c.what;
        for (const auto *p : expected.params)
        {
            EXPECT_EQ(b->paramValue(p->meta.id), p->value) << c.what << ": " << p->meta.name;
        }
        const auto again = b->saveState();
        ASSERT_TRUE(again) << c.what;
        EXPECT_EQ(text(*again), text(*saved)) << c.what;
    }
}

TEST_F(StateTest, EveryValueTheHostSetReopensToTheBit)
{
    // What a host checks: random values set through process events, saved, loaded into
    // a fresh instance, read back. Values of 0..1 almost never fit six decimals.
    ASSERT_TRUE(plugin->activate(48000, 1, 256));
    ASSERT_TRUE(plugin->startProcessing());
    std::mt19937 rng(29);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Four rounds, each setting new random values on the same instance, then saving and reopening
    // them in a new one.
    for (int round = 0; round < 4; ++round)
    {
        plenna::testhost::InputEvents events;
        for (uint32_t i = 0; i < plugin->paramCount(); ++i)
        {
            const auto info = *plugin->paramInfo(i);
            auto v = info.min_value + unit(rng) * (info.max_value - info.min_value);
            if (info.flags & CLAP_PARAM_IS_STEPPED)
                v = std::round(v);
            events.addParamValue(0, info.id, v);
        }
        run(256, 1, &events);
        const auto saved = plugin->saveState();
        ASSERT_TRUE(saved);

        auto fresh = make();
        ASSERT_TRUE(fresh->loadState(*saved));
        for (uint32_t i = 0; i < plugin->paramCount(); ++i)
        {
            const auto info = *plugin->paramInfo(i);
            const auto set = plugin->paramValue(info.id);
            const auto reopened = fresh->paramValue(info.id);
            ASSERT_TRUE(set && reopened) << info.name;
            // Comparing the bit patterns as 64-bit integers catches differences that == on doubles
            // hides, such as 0.0 against -0.0.
            EXPECT_EQ(std::bit_cast<uint64_t>(*reopened), std::bit_cast<uint64_t>(*set))
                << "round " << round << ", " << info.name << ": " << *set << " reopened as "
                << *reopened;
        }
    }
}

TEST_F(StateTest, OlderVersionsAreConverted)
{
    // A version 1 text holding only a mode value of 3: after the load the host reads 2 for mode
    // and 0 for the parallel blend.
    const std::string v1 = "<patch id=\"org.quorvel.plen-na\" version=\"1\" name=\"Old\"><params>"
                           "<p id=\"" + std::to_string(modeId) + "\" v=\"3.000000\" />"
                           "</params></patch>";
    ASSERT_TRUE(plugin->loadState(stateOf(v1)));
    flush();
    EXPECT_EQ(plugin->paramValue(modeId), 2.0);
    EXPECT_EQ(plugin->paramValue(blendParallelId), 0.0);

    // A version 2 text with an empty param list and one filter's model attributes; the save must
    // declare version 3, keep the name and show that filter with the attribute values listed
    // below.
    const std::string v2 = "<patch id=\"org.quorvel.plen-na\" version=\"2\" name=\"Tri\"><params />"
                           "<filter_models><filter idx=\"0\" model=\"112\" pt=\"4\" st=\"49\" dt=\"0\" "
                           "mt=\"53\" /></filter_models></patch>";
    ASSERT_TRUE(plugin->loadState(stateOf(v2)));
    const auto saved = savedText();
    EXPECT_NE(saved.find("version=\"3\" name=\"Tri\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("<filter idx=\"0\" model=\"112\" pt=\"53\" st=\"0\" dt=\"0\" mt=\"50\" />"),
              std::string::npos)
        << saved;
}

TEST_F(StateTest, RejectedOrEmptyStateAnswersFalseAndKeepsThePatch)
{
    // Mix is set to 0.25 first, so any load that slipped through would show as a changed mix or a
    // different saved text.
    setValues({{mixId, 0.25}});
    const auto before = savedText();
    const auto flushesBefore = host.flushRequests();
    // Each text lacks something a state needs: any bytes, XML, this plug-in's patch id, a version
    // attribute, or a params element.
    const char *rejected[]{
        "",
        "not xml at all",
        "<patch id=\"org.quorvel.other\" version=\"3\"><params /></patch>",
        "<patch id=\"org.quorvel.plen-na\" name=\"x\"><params /></patch>",
        "<patch id=\"org.quorvel.plen-na\" version=\"3\" name=\"x\" />",
    };
    for (const char *t : rejected)
    {
        EXPECT_FALSE(plugin->loadState(stateOf(t))) << t;
        flush();
        EXPECT_EQ(plugin->paramValue(mixId), 0.25) << t;
    }
    // A stream with no bytes at all is refused too.
    EXPECT_FALSE(plugin->loadState({}));
    // A rejected load sends nothing and asks the host for nothing.
    EXPECT_EQ(host.flushRequests(), flushesBefore);
    EXPECT_EQ(savedText(), before);
}

TEST_F(StateTest, AStateCutShortIsRefusedAndChangesNothing)
{
    // Every parameter away from its default, so that none could pass for untouched.
    Patch edited;
    // Each parameter goes to its maximum, or to its minimum when the default is the maximum, so
    // every saved value differs from its default.
    for (const auto *p : edited.params)
    {
        const auto &m = p->meta;
        edited.paramMap.at(m.id)->value = m.defaultVal == m.maxVal ? m.minVal : m.maxVal;
    }
    ASSERT_TRUE(plugin->loadState(stateOf(edited.toState())));
    const auto before = savedText();
    const auto saved = plugin->saveState();
    ASSERT_TRUE(saved);
    const auto &bytes = *saved;
    const auto text = PluginTest::text(bytes);
    struct Case
    {
        const char *what;
        size_t length;
    };
    // The cuts: half the bytes; one character into the mix value, just past its opening quote;
    // right before the filter models; right before the closing patch tag; and all but the final
    // '>' and the NUL.
    const Case cases[]{
        {"at half", bytes.size() / 2},
        {"inside a value", text.find("v=\"", text.find("<p id=\"" + std::to_string(mixId) + "\"")) + 4},
        {"before the filter models", text.find("<filter_models>")},
        {"without its last end tag and NUL", text.find("</patch>")},
        {"by its last character", bytes.size() - 2},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + (std::ptrdiff_t)c.length);
        // Also with the NUL a state ends with, as a host that lost the tail might pad it.
        auto padded = cut;
        padded.push_back(0);
        // Both forms must be refused, must ask the host for no flush and must leave the saved text
        // as it was.
        const auto flushesBefore = host.flushRequests();
        EXPECT_FALSE(plugin->loadState(cut));
        EXPECT_FALSE(plugin->loadState(padded));
        EXPECT_EQ(host.flushRequests(), flushesBefore) << "a refused load asks the host for nothing";
        flush();
        EXPECT_EQ(savedText(), before);
    }
    // The uncut bytes still load and give the same text, so the refusals left the plug-in able to
    // load.
    EXPECT_TRUE(plugin->loadState(bytes)) << "the whole state still loads";
    EXPECT_EQ(savedText(), before);
}

TEST_F(StateTest, ShortTransfersStillMoveTheWholeState)
{
    // Blanks between the elements pad the text past 200,000 bytes; the value that
    // counts comes last.
    Patch p;
    // The mix element sits behind 200,000 blanks, so at 100 bytes per read about 2,000 reads pass
    // before it arrives.
    auto big = p.toState();
    big.insert(big.find("</params>"), std::string(200000, ' ') + "<p id=\"" + std::to_string(mixId) +
                                          "\" v=\"0.600000\" />");
    ASSERT_TRUE(plugin->loadState(stateOf(big), StreamKnobs{.maxChunk = 100}));
    flush();
    EXPECT_EQ(plugin->paramValue(mixId), 0.6f);

    const auto whole = savedText();
    // A save through a stream that takes at most 100 bytes per write must give the same text as
    // one written whole.
    const auto chunked = plugin->saveState(StreamKnobs{.maxChunk = 100});
    ASSERT_TRUE(chunked);
    EXPECT_EQ(text(*chunked), whole);
}

TEST_F(StateTest, LongStatesAreReadWholeAndHugeOrDeepOnesRefused)
{
    // About 9000 elements of an id this version does not know, then the known values.
    auto withUnknown = textWith(mixId, 0.6f);
    // Inserted right after the 8-character <params> tag, over 200,000 bytes of elements with id
    // 99999 come before the known values; read 100 bytes at a time, the mix of 0.6 must still
    // arrive.
    std::string unknown;
    while (unknown.size() < 200000)
        unknown += "<p id=\"99999\" v=\"0.000000\" />";
    withUnknown.insert(withUnknown.find("<params>") + 8, unknown);
    ASSERT_TRUE(plugin->loadState(stateOf(withUnknown), StreamKnobs{.maxChunk = 100}));
    EXPECT_EQ(plugin->paramValue(mixId), 0.6f);

    std::string nested = textWith(mixId, 0.2f);
    // 100 unclosed <a> tags nest 100 levels of elements inside params.
    for (int i = 0; i < 100; ++i)
        nested.insert(nested.find("</params>"), "<a>");
    std::string huge = textWith(mixId, 0.2f);
    // These blanks alone make the text longer than Patch::maxTextBytes.
    huge.insert(huge.find("</params>"), Patch::maxTextBytes, ' ');
    for (const auto *refused : {&nested, &huge})
    {
        EXPECT_FALSE(plugin->loadState(stateOf(*refused)));
        // Both refusals leave mix at the 0.6 of the last accepted load.
        EXPECT_EQ(plugin->paramValue(mixId), 0.6f);
    }
}

TEST_F(StateTest, LoadReadsNoBytePastTheNulThatEndsTheState)
{
    // A host may keep its own data behind ours in one stream, and CLAP streams cannot
    // seek back.
    auto bytes = stateOf(textWith(mixId, 0.4f));
    // After the load the stream must stand exactly at the end of the state, its NUL included,
    // whether read in one go or 100 bytes per read.
    const auto ours = bytes.size();
    const std::string hostData = "host's own data";
    bytes.insert(bytes.end(), hostData.begin(), hostData.end());
    for (const auto &knobs : {StreamKnobs{}, StreamKnobs{.maxChunk = 100}})
    {
        plenna::testhost::MemoryIStream stream(bytes, knobs);
        ASSERT_TRUE(plugin->loadState(stream));
        EXPECT_EQ(stream.position(), ours);
        flush();
        EXPECT_EQ(plugin->paramValue(mixId), 0.4f);
    }
}

TEST_F(StateTest, SaveGivesUpOnAStreamThatStopsTakingBytesOrFails)
{
    // This stream stops taking bytes after 50 without reporting an error; the save must return
    // false after fewer than 1,000 write calls.
    plenna::testhost::MemoryOStream stalled(StreamKnobs{.stallAfter = 50});
    const auto *state = plugin->extension<clap_plugin_state_t>(CLAP_EXT_STATE);
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->save(plugin->plugin(), stalled.clap()));
    EXPECT_LT(stalled.calls(), 1000u);

    // Here the stream reports an error after 50 bytes, and the save must fail.
    EXPECT_FALSE(plugin->saveState(StreamKnobs{.failAfter = 50}));
    // A failed save leaves the plug-in able to save again.
    EXPECT_TRUE(plugin->saveState());
}

TEST_F(StateTest, LoadThatNoLongerFitsTheQueueIsRefusedWholeAndAudioStillRuns)
{
    // Nothing drains the engine's queue: the plug-in is active, but the host neither
    // processes nor flushes (an inactive plug-in takes each load at once).
    ASSERT_TRUE(plugin->activate(48000, 1, 256));
    // Each load while active but not processing waits in the engine's queue; loading the default
    // patch until one is refused shows the queue holds more than 100 and fewer than 2,000 loads.
    const auto state = stateOf(Patch{}.toState());
    int loads = 0;
    while (loads < 2000 && plugin->loadState(state))
        ++loads;
    EXPECT_GT(loads, 100);
    EXPECT_LT(loads, 2000);

    ASSERT_TRUE(plugin->startProcessing());
    // Twenty 256-frame blocks of a constant 0.5 input; the last output sample on each side must
    // exceed 0.1, so the engine still makes sound after the queue filled.
    std::vector<float> in(256, 0.5f), outL(256), outR(256);
    plenna::testhost::InputEvents events;
    plenna::testhost::OutputEvents outEvents;
    for (int b = 0; b < 20; ++b)
        plugin->process(in.data(), in.data(), outL.data(), outR.data(), 256, events, outEvents);
    EXPECT_GT(outL.back(), 0.1f);
    EXPECT_GT(outR.back(), 0.1f);
}
} // namespace
