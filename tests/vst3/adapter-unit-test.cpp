/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <clap/ext/params.h>

#include "class-id.h"
#include "factory.h"
#include "param-table.h"
#include "sha1.h"
#include "transport.h"
#include "unit-table.h"
#include "utf16.h"

using namespace clapvst3;

namespace
{
std::string hex(const auto &bytes)
{
    std::string s;
    for (uint8_t b : bytes)
        s += "0123456789abcdef"[b >> 4], s += "0123456789abcdef"[b & 15];
    return s;
}
} // namespace

// The expected hex is pinned: any change to the id derivation or to the byte order `hex` prints
// fails here.
TEST(Vst3ClassId, PinnedVectorForPlenna)
{
    // Computed independently as uuid5(ed342134-06b6-4370-b3d9-37edc6d42ac8, "org.quorvel.plenna").
    // Saved host projects depend on this id: it must never change.
    EXPECT_EQ(hex(classIdForPluginId("org.quorvel.plenna")), "ad73f3ac674b5468ba7cf5e6763e4180");
}

// Two ids differ by one trailing character, so a derivation that ignores or truncates the plugin
// id shows up as equal ids.
TEST(Vst3ClassId, DiffersPerPluginIdAndCarriesVersionAndVariant)
{
    const auto a = classIdForPluginId("org.quorvel.plenna");
    const auto b = classIdForPluginId("org.quorvel.plenna2");
    EXPECT_NE(a, b);
    for (const auto &id : {a, b})
    {
        // The high nibble of byte 6 is the UUID version field, and it must read 5 for a name-based
        // SHA-1 UUID.
        EXPECT_EQ(id[6] >> 4, 5);
        // The top two bits of byte 8 are the RFC 4122 variant field, expected to be binary 10,
        // that is 2.
        EXPECT_EQ(id[8] >> 6, 2);
    }
}

// The empty input checks padding with no message bytes. The 56-byte input forces the length into a
// second block. The 1000-byte input spans many blocks.
TEST(Vst3Sha1, StandardVectors)
{
    struct Case
    {
        std::string input, digest;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000, 'a'), "291e9a6c66994949b57ba5e650361e98fc36b1ba"},
    };
    for (const auto &c : cases)
    {
        const auto bytes = reinterpret_cast<const uint8_t *>(c.input.data());
        // The span is built from the raw bytes of each string, so the empty case passes a
        // zero-length span.
        EXPECT_EQ(hex(sha1({bytes, c.input.size()})), c.digest) << "input of " << c.input.size() << " bytes";
    }
}

// Normalisation maps the plain range linearly onto 0..1. With min -24 and max 24, plain 0 gives (0
// + 24) / 48 = 0.5.
TEST(Vst3ParamTable, NormalisationOfContinuousAndSteppedParameters)
{
    clap_param_info_t continuous{};
    continuous.min_value = -24;
    continuous.max_value = 24;
    clap_param_info_t stepped = continuous;
    // Stepped flag with range 0..3 gives three steps, so plain 1 normalises to 1/3.
    stepped.flags = CLAP_PARAM_IS_STEPPED;
    stepped.min_value = 0;
    stepped.max_value = 3;
    clap_param_info_t degenerate = continuous;
    // A zero-width range must not divide by zero: the expected result is 0 for any plain value.
    degenerate.max_value = degenerate.min_value;

    struct Case
    {
        const clap_param_info_t *info;
        double plain, normalized;
    } toNormalized[] = {
        {&continuous, -24, 0}, {&continuous, 0, 0.5}, {&continuous, 24, 1}, {&continuous, 48, 1},
        {&continuous, -99, 0}, {&continuous, NAN, 0}, {&stepped, 0, 0},     {&stepped, 1, 1.0 / 3},
        {&stepped, 3, 1},      {&degenerate, -24, 0},
    };
    for (const auto &c : toNormalized)
        EXPECT_DOUBLE_EQ(ParamTable::toNormalized(*c.info, c.plain), c.normalized) << "plain " << c.plain;

    struct Back
    {
        const clap_param_info_t *info;
        double normalized, plain;
    } toPlain[] = {
        {&continuous, 0, -24},  {&continuous, 0.25, -12}, {&continuous, 1, 24},
        {&continuous, 1.5, 24}, {&stepped, 0.32, 1},      {&stepped, 0.5, 2},
        {&stepped, 0.9, 3},     {&stepped, -1, 0},        {&continuous, NAN, -24},
    };
    for (const auto &c : toPlain)
        EXPECT_DOUBLE_EQ(ParamTable::toPlain(*c.info, c.normalized), c.plain)
            << "normalised " << c.normalized;

    // A continuous parameter reports zero steps, and a stepped one reports max minus min.
    EXPECT_EQ(ParamTable::stepCount(continuous), 0);
    EXPECT_EQ(ParamTable::stepCount(stepped), 3);
    // Every step must survive a normalise-then-denormalise round trip exactly, so the rounding in
    // toPlain undoes the division in toNormalized.
    for (int step = 0; step <= 3; ++step)
        EXPECT_EQ(ParamTable::toPlain(stepped, ParamTable::toNormalized(stepped, step)), step);
}

TEST(Vst3Transport, FromProcessContext)
{
    using Steinberg::Vst::ProcessContext;
    // Each context shares the same positions (2 s at 48 kHz, beat 10.5, bar start at beat 9) and
    // varies only the flags, time signature and tempo.
    auto context = [](uint32_t state, int num, int denom, double tempo)
    {
        ProcessContext c{};
        c.state = state;
        c.sampleRate = 48000;
        c.projectTimeSamples = 96000;
        c.projectTimeMusic = 10.5;
        c.barPositionMusic = 9;
        c.tempo = tempo;
        c.timeSigNumerator = num;
        c.timeSigDenominator = denom;
        return c;
    };
    const uint32_t all = ProcessContext::kPlaying | ProcessContext::kTempoValid |
                         ProcessContext::kTimeSigValid | ProcessContext::kProjectTimeMusicValid |
                         ProcessContext::kBarPositionValid;
    struct Case
    {
        const char *what;
        ProcessContext context;
        uint32_t flagsSet, flagsClear;
        uint16_t num, denom;
        int32_t bar;
    } cases[] = {
        {"playing 3/4", context(all, 3, 4, 120),
         CLAP_TRANSPORT_IS_PLAYING | CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_TIME_SIGNATURE |
             CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_HAS_SECONDS_TIMELINE,
         0, 3, 4, 3},
        {"stopped", context(all & ~ProcessContext::kPlaying, 4, 4, 120), CLAP_TRANSPORT_HAS_TEMPO,
         CLAP_TRANSPORT_IS_PLAYING, 4, 4, 2},
        {"zero time signature", context(all, 0, 0, 120), 0, CLAP_TRANSPORT_HAS_TIME_SIGNATURE, 4, 4, 2},
        {"negative denominator", context(all, 7, -8, 120), 0, CLAP_TRANSPORT_HAS_TIME_SIGNATURE, 4, 4, 2},
        {"time signature not valid", context(all & ~ProcessContext::kTimeSigValid, 7, 8, 120), 0,
         CLAP_TRANSPORT_HAS_TIME_SIGNATURE, 4, 4, 2},
        {"non-finite tempo", context(all, 4, 4, INFINITY), 0, CLAP_TRANSPORT_HAS_TEMPO, 4, 4, 2},
    };
    for (const auto &c : cases)
    {
        const auto t = transportFromContext(c.context);
        // Only the listed flags are checked both ways; any flag in neither mask may be either set
        // or clear.
        EXPECT_EQ(t.flags & c.flagsSet, c.flagsSet) << c.what;
        EXPECT_EQ(t.flags & c.flagsClear, 0u) << c.what;
        EXPECT_EQ(t.tsig_num, c.num) << c.what;
        EXPECT_EQ(t.tsig_denom, c.denom) << c.what;
        EXPECT_EQ(t.bar_number, c.bar) << c.what;
        EXPECT_EQ(t.header.type, CLAP_EVENT_TRANSPORT) << c.what;
    }
    const auto t = transportFromContext(context(all, 4, 4, 133));
    EXPECT_EQ(t.tempo, 133);
    // Beat and second positions are fixed-point: 10.5 beats times the beat factor, and 96000 /
    // 48000 = 2 seconds times the seconds factor.
    EXPECT_EQ(t.song_pos_beats, int64_t(10.5 * double(CLAP_BEATTIME_FACTOR)));
    EXPECT_EQ(t.bar_start, int64_t(9 * CLAP_BEATTIME_FACTOR));
    EXPECT_EQ(t.song_pos_seconds, int64_t(2 * CLAP_SECTIME_FACTOR));
}

// Unknown features are dropped, and two features with the same category (compressor and limiter)
// give one "Dynamics". An empty or null feature list still yields "Fx".
TEST(Vst3SubCategories, FromClapFeatures)
{
    struct Case
    {
        std::vector<const char *> features;
        std::string expected;
    } cases[] = {
        {{"audio-effect", "filter", "Free and Open Source", nullptr}, "Fx|Filter"},
        {{"audio-effect", "compressor", "limiter", "stereo", nullptr}, "Fx|Dynamics|Stereo"},
        {{"instrument", "synthesizer", nullptr}, "Instrument|Synth"},
        {{"Free and Open Source", nullptr}, "Fx"},
        {{nullptr}, "Fx"},
    };
    // Each feature vector ends with nullptr, which is the terminator the function is handed
    // through data().
    for (const auto &c : cases)
        EXPECT_EQ(subCategoriesForFeatures(c.features.data()), c.expected);
    EXPECT_EQ(subCategoriesForFeatures(nullptr), "Fx");
}

TEST(Vst3Utf16, RoundTripsAndCutsToCapacity)
{
    char16_t buffer[8];
    // The samples include multi-byte UTF-8, including a four-byte sequence that needs a surrogate
    // pair, so the round trip covers both UTF-16 forms.
    for (const std::string text : {"Plenna", "Cutoff \xC3\xA9", "\xF0\x9F\x8E\x9B knob"})
    {
        char16_t wide[64];
        utf8ToUtf16(text.c_str(), wide, 64);
        EXPECT_EQ(utf16ToUtf8(wide), text);
    }
    // A capacity of 8 holds 7 code units plus the terminator, so ten digits come back as the first
    // seven.
    utf8ToUtf16("0123456789", buffer, 8);
    EXPECT_EQ(utf16ToUtf8(buffer), "0123456");
    // A surrogate pair never gets split by the cut.
    utf8ToUtf16("abcdef\xF0\x9F\x8E\x9B", buffer, 8);
    // Six letters plus a two-unit pair would need 8 units before the terminator. The whole pair is
    // dropped rather than keeping its first half.
    EXPECT_EQ(utf16ToUtf8(buffer), "abcdef");
    // An unpaired high surrogate becomes a fixed replacement sequence in UTF-8, and the character
    // after it is kept.
    EXPECT_EQ(utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
}

namespace
{
/** A parameter table of one parameter per module path, with ids 1, 2, ... in list order. */
ParamTable tableOfModules(const std::vector<const char *> &modules)
{
    // The callbacks are captureless lambdas turned into plain function pointers, so they reach the
    // module list through this static pointer. It is valid only during this call's load, and each
    // call repoints it.
    static const std::vector<const char *> *current;
    current = &modules;
    clap_plugin_params_t ext{};
    ext.count = [](const clap_plugin_t *) { return uint32_t(current->size()); };
    // Clearing the info first leaves the last byte of `module` zero, since strncpy copies at most
    // size-1 bytes and adds no terminator when it truncates.
    ext.get_info = [](const clap_plugin_t *, uint32_t i, clap_param_info_t *info) {
        *info = {};
        info->id = i + 1;
        std::strncpy(info->module, (*current)[i], sizeof(info->module) - 1);
        return true;
    };
    ParamTable table;
    // The plugin pointer is null; the callbacks ignore their plugin argument.
    table.load(nullptr, &ext);
    return table;
}

/** Module path of each parameter as the units give it back, joined with "/". */
std::vector<std::string> pathsOfParams(const UnitTable &units, uint32_t count)
{
    // Units are indexed by id so the parent chain can be walked; at() throws if a parent id names
    // no unit.
    std::map<int32_t, const UnitTable::Unit *> byId;
    for (uint32_t i = 0; i < units.size(); ++i)
        byId[units.byIndex(i)->id] = units.byIndex(i);
    std::vector<std::string> paths;
    for (uint32_t p = 0; p < count; ++p)
    {
        std::string path;
        // The walk stops at id 0, the root, so a parameter in the root unit gets an empty path.
        // Each step prepends the unit name, building the path from leaf to root.
        for (auto id = units.unitOfParam(p); id != 0; id = byId.at(id)->parentId)
            path = byId.at(id)->name + (path.empty() ? "" : "/" + path);
        paths.push_back(path);
    }
    return paths;
}
} // namespace

TEST(Vst3Units, OneUnitPerModulePathNestedAsThePathWithIdsFromThePathAlone)
{
    // "Synth/Osc" creates both Synth and its child Osc. The second "Filter 1" shares the first
    // one's unit, and "" goes to the root, giving five units in all.
    const std::vector<const char *> modules{"Filter 1", "Synth/Osc", "", "Filter 2", "Synth", "Filter 1"};
    UnitTable units;
    units.build(tableOfModules(modules));
    ASSERT_EQ(units.size(), 5u); // root, Filter 1, Synth, Osc, Filter 2
    EXPECT_EQ(units.byIndex(0)->id, 0);
    EXPECT_EQ(units.byIndex(0)->parentId, -1);
    // An index past the last unit yields a null unit.
    EXPECT_FALSE(units.byIndex(5));
    EXPECT_EQ(pathsOfParams(units, 6),
              (std::vector<std::string>{"Filter 1", "Synth/Osc", "", "Filter 2", "Synth", "Filter 1"}));

    // Another order, a module fewer: every remaining path keeps its unit id.
    std::map<std::string, int32_t> ids;
    // The duplicate "Filter 1" maps to the same unit twice, so the map keeps one id per path.
    for (uint32_t p = 0; p < modules.size(); ++p)
        ids[modules[p]] = units.unitOfParam(p);
    // A different order with "Filter 1" and the root path absent: the ids must depend only on each
    // path, not on its position or on the other paths.
    const std::vector<const char *> other{"Synth", "Filter 2", "Synth/Osc"};
    UnitTable again;
    again.build(tableOfModules(other));
    for (uint32_t p = 0; p < other.size(); ++p)
        EXPECT_EQ(again.unitOfParam(p), ids.at(other[p])) << other[p];
}
