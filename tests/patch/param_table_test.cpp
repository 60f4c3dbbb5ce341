/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <set>

#include <gtest/gtest.h>

#include "patch/patch.h"

using ovk::basic_blocks::params::ParamMetaData;
using quorvel::plenna::Param;
using quorvel::plenna::Patch;

namespace
{
// One expected parameter: its id, group, name, kind and flags, its range ends and default, and the
// text valueToString must give at the minimum, the default and the maximum.
struct Row
{
    uint32_t id;
    std::string group;
    std::string name;
    ParamMetaData::Type type;
    uint32_t flags;
    float minVal, defaultVal, maxVal;
    std::string minText, defaultText, maxText;
};

constexpr auto F = ParamMetaData::FLOAT;
constexpr auto I = ParamMetaData::INT;
// The top of the gain range: asCubicDecibelUpTo(18) gives 10^(18/60), about 1.9952623, which is
// shown as "18.00 dB".
constexpr float maxGain{1.9952623f};

// Builds the 88 rows. There are 5 per filter for two filters (10) and 12 routing parameters (22 so
// far). Then come 33 per step LFO for two LFOs (66): Rate, Smooth and Steps, two cutoff depths,
// twelve other depths and sixteen steps.
std::vector<Row> expectedTable()
{
    std::vector<Row> rows;
    for (int n = 0; n < 2; ++n)
    {
        auto g = "Filter " + std::to_string(n + 1);
        auto num = std::to_string(n + 1);
        // Filter ids run 500 to 504 and 600 to 604. Cutoff is in semitones around 440 Hz: 440 *
        // 2^(-60/12) = 13.75 Hz and 440 * 2^(70/12) ≈ 25087.71 Hz.
        uint32_t b = 500 + 100 * n;
        rows.push_back({b + 0, g, "Cutoff " + num, F, 32, -60, 0, 70, "13.75 Hz", "440.00 Hz",
                        "25087.71 Hz"});
        rows.push_back(
            {b + 1, g, "Resonance " + num, F, 32, 0, 0, 1, "0.00 %", "0.00 %", "100.00 %"});
        rows.push_back({b + 2, g, "Morph " + num, F, 32, 0, 0, 1, "0.00 %", "0.00 %", "100.00 %"});
        rows.push_back({b + 3, g, "Active " + num, I, 33, 0, 1, 1, "Off", "On", "On"});
        rows.push_back({b + 4, g, "Pan " + num, F, 32, -1, 0, 1, "L", "C", "R"});
    }

    const std::string r = "Routing";
    rows.push_back({1000, r, "Feedback", F, 32, 0, 0, 1, "-inf dB", "-inf dB", "0.00 dB"});
    rows.push_back({1001, r, "Feedback Power", I, 33, 0, 0, 1, "Off", "Off", "On"});
    rows.push_back({2, r, "Mix", F, 32, 0, 1, 1, "0.00 %", "100.00 %", "100.00 %"});
    rows.push_back({3, r, "Mode", I, 33, 0, 0, 3, "Serial", "Serial", "Par / FB Each"});
    rows.push_back({9, r, "Retrigger", I, 33, 0, 0, 3, "Each Bar", "Each Bar", "On Start"});
    rows.push_back({5, r, "Pre Gain", F, 32, 0, 1, maxGain, "-inf dB", "0.00 dB", "18.00 dB"});
    rows.push_back({6, r, "Post Gain", F, 32, 0, 1, maxGain, "-inf dB", "0.00 dB", "18.00 dB"});
    rows.push_back({7, r, "Noise Level", F, 32, 0, 0, 1, "-inf dB", "-inf dB", "0.00 dB"});
    rows.push_back({1008, r, "Noise Power", I, 33, 0, 0, 1, "Off", "Off", "On"});
    rows.push_back({1009, r, "Oversample", I, 1, 0, 0, 1, "Off", "Off", "On"});
    rows.push_back({1010, r, "Filter Blend Serial", F, 32, 0, 1, 1, "F1", "F1 + F2", "F1 + F2"});
    rows.push_back({1011, r, "Filter Blend Parallel", F, 32, -1, 0, 1, "F1", "F1 + F2", "F2"});

    struct Depth
    {
        uint32_t offset;
        const char *name;
    };
    // Depth ids sit at base + 20 + offset. Offsets 0 and 5 are the semitone cutoff depths added
    // below, and 4 and 9 are never used; IdsAndKinds checks those gaps as 5024, 5029, 5224 and
    // 5229.
    const std::vector<Depth> depths{
        {1, "To F1 Res"},  {6, "To F2 Res"},    {2, "To F1 Morph"}, {7, "To F2 Morph"},
        {3, "To F1 Pan"},  {8, "To F2 Pan"},    {10, "To FB"},      {11, "To Mix"},
        {12, "To Noise"},  {13, "To PreGain"},  {14, "To PostGain"}, {15, "To Filter Blend"}};
    for (int b = 0; b < 2; ++b)
    {
        auto g = "Step LFO " + std::to_string(b + 1);
        // The LFO banks start at 5000 and 5200, and each bank's sixteen steps take ids base + 100
        // to base + 115.
        uint32_t base = 5000 + 200 * b;
        // Rate reads as 2^x Hz: -1 is 0.50 Hz, the first bank's default of 2 is 4 Hz, the second
        // bank's 3 is 8 Hz, and 5 is 32 Hz.
        rows.push_back({base, g, "Rate", F, 32, -1, b == 0 ? 2.f : 3.f, 5, "0.50 Hz",
                        b == 0 ? "4.00 Hz" : "8.00 Hz", "32.00 Hz"});
        // An empty unit still gets its separator.
        rows.push_back({base + 1, g, "Smooth", F, 32, -2, 0, 2, "-2.00 ", "0.00 ", "2.00 "});
        rows.push_back({base + 2, g, "Steps", I, 33, 1, 16, 16, "1", "16", "16"});
        for (auto [offset, name] : {std::pair{0u, "To F1 CO"}, std::pair{5u, "To F2 CO"}})
            rows.push_back({base + 20 + offset, g, name, F, 32, -36, 0, 36, "-36.00 semitones",
                            "0.00 semitones", "36.00 semitones"});
        for (const auto &d : depths)
            rows.push_back(
                {base + 20 + d.offset, g, d.name, F, 32, -1, 0, 1, "-100.00 %", "0.00 %", "100.00 %"});
        for (int i = 0; i < 16; ++i)
            rows.push_back({base + 100 + i, g,
                            "Step " + std::to_string(b + 1) + "." + std::to_string(i + 1), F, 32,
                            -1, 0, 1, "-100.00 %", "0.00 %", "100.00 %"});
    }
    return rows;
}
} // namespace

// Looks each row up by id, so this check does not depend on the order of params; HostOrder covers
// that. Every parameter's value starts at its default, and only the Rate parameters are tempo
// syncable and skip glide.
TEST(ParamTable, EveryParameterAsDescribed)
{
    Patch patch;
    auto rows = expectedTable();
    // A size mismatch stops the test here, before any row is matched by id.
    ASSERT_EQ(rows.size(), 88u);
    ASSERT_EQ(patch.params.size(), 88u);
    ASSERT_EQ(patch.paramMap.size(), 88u);

    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.name + " " + std::to_string(row.id));
        auto it = patch.paramMap.find(row.id);
        ASSERT_NE(it, patch.paramMap.end());
        const auto &md = it->second->meta;
        EXPECT_EQ(md.groupName, row.group);
        EXPECT_EQ(md.name, row.name);
        EXPECT_EQ(md.type, row.type);
        EXPECT_EQ(md.flags, row.flags);
        EXPECT_FLOAT_EQ(md.minVal, row.minVal);
        EXPECT_FLOAT_EQ(md.maxVal, row.maxVal);
        EXPECT_FLOAT_EQ(md.defaultVal, row.defaultVal);
        EXPECT_EQ(it->second->value, md.defaultVal);
        EXPECT_EQ(md.valueToString(md.minVal), row.minText);
        EXPECT_EQ(md.valueToString(md.defaultVal), row.defaultText);
        EXPECT_EQ(md.valueToString(md.maxVal), row.maxText);
        EXPECT_EQ(md.tempoSyncable, row.name == "Rate");
        EXPECT_EQ(it->second->skipGlide, row.name == "Rate");
    }
}

// Every text a parameter shows reads back as its value, except that labelled
// selectors cannot be typed and "-inf dB" is the bottom of a decibel range.
TEST(ParamTable, ShownTextsParseBack)
{
    Patch patch;
    for (const auto *p : patch.params)
    {
        const auto &md = p->meta;
        // For an INT parameter the middle is rounded to a valid step: Mode's range of 0 to 3 gives
        // 1.5, which becomes 2.
        float middle = 0.5f * (md.minVal + md.maxVal);
        if (md.type == ParamMetaData::INT)
            middle = std::round(middle);
        for (float x : {md.minVal, md.defaultVal, md.maxVal, middle})
        {
            SCOPED_TRACE(md.name + " at " + std::to_string(x));
            auto text = md.valueToString(x);
            ASSERT_TRUE(text);
            std::string err;
            auto back = md.valueFromString(*text, err);
            // Value-labelled selectors show texts that valueFromString refuses, so for them only
            // the refusal is checked.
            if (md.displayForm == ParamMetaData::VALUE_LABELS)
            {
                EXPECT_FALSE(back);
                continue;
            }
            ASSERT_TRUE(back) << *text << ": " << err;
            // Two shown decimals of a percent, a hertz or a decibel value.
            EXPECT_NEAR(*back, x, 0.01f * (md.maxVal - md.minVal)) << *text;
        }
    }
}

// Each filter is listed as Active, Cutoff, Morph, Pan, Resonance (503, 500, 502, 504, 501),
// followed by the routing parameters in their own order. Each LFO's steps come as 5100, then 5109
// to 5115, then 5101 to 5108, that is Step 1.1, then 1.10 to 1.16, then 1.2 to 1.9. The second LFO
// repeats the first one's order with every id 200 higher.
TEST(ParamTable, HostOrder)
{
    const std::vector<uint32_t> lfo1{5000, 5001, 5100, 5109, 5110, 5111, 5112, 5113, 5114,
                                     5115, 5101, 5102, 5103, 5104, 5105, 5106, 5107, 5108,
                                     5002, 5020, 5022, 5023, 5021, 5025, 5027, 5028, 5026,
                                     5030, 5035, 5031, 5032, 5034, 5033};
    std::vector<uint32_t> expected{503, 500, 502, 504, 501,  603, 600,  602,  604, 601, 1000,
                                   1001, 1011, 1010, 2, 3, 7, 1008, 1009, 6,   5,   9};
    expected.insert(expected.end(), lfo1.begin(), lfo1.end());
    for (auto id : lfo1)
        expected.push_back(id + 200);

    Patch patch;
    std::vector<uint32_t> ids;
    for (const auto *p : patch.params)
        ids.push_back(p->meta.id);
    EXPECT_EQ(ids, expected);
}

// Of the 88 parameters, 79 are FLOAT with flags 32 and 8 are INT with flags 33: the two Active
// switches, Feedback Power, Mode, Retrigger, Noise Power and the two Steps. The one left is
// Oversample, with flags 1.
TEST(ParamTable, IdsAndKinds)
{
    Patch patch;
    for (uint32_t missing : {5024u, 5029u, 5224u, 5229u})
        EXPECT_EQ(patch.paramMap.count(missing), 0u) << missing;

    int automatableFloats{0}, steppedInts{0}, others{0};
    for (const auto *p : patch.params)
    {
        if (p->meta.flags == 32 && p->meta.type == ParamMetaData::FLOAT)
            ++automatableFloats;
        else if (p->meta.flags == 33 && p->meta.type == ParamMetaData::INT)
            ++steppedInts;
        else
            ++others;
    }
    EXPECT_EQ(automatableFloats, 79);
    EXPECT_EQ(steppedInts, 8);
    EXPECT_EQ(others, 1);
    EXPECT_EQ(patch.paramMap.at(1009)->meta.flags, 1u);
}

TEST(ParamTable, ShownValuesBetweenTheEnds)
{
    Patch patch;
    auto show = [&](uint32_t id, float x) { return *patch.paramMap.at(id)->meta.valueToString(x); };
    EXPECT_EQ(show(1011, 0.004f), "F1 + F2");
    EXPECT_EQ(show(1011, 0.5f), "50.00 %");
    EXPECT_EQ(show(504, 0.5f), "50 %");
    EXPECT_EQ(show(1010, 0.5f), "50.00 %");
    EXPECT_EQ(show(3, 2.f), "Par / FB 1");
    EXPECT_EQ(show(9, 1.f), "2 Bars");
    EXPECT_EQ(show(9, 2.f), "4 Bars");
    EXPECT_EQ(show(1000, 0.5f), "-18.06 dB");
    EXPECT_EQ(show(5020, 12.f), "12.00 semitones");

    // With tempo sync on, Rate 2 (4 Hz) is shown as a note length instead of in hertz.
    ParamMetaData::FeatureState synced;
    synced.tempoSynced = true;
    EXPECT_EQ(patch.paramMap.at(5000)->meta.valueToString(2.f, synced), "1/8 note");
}
