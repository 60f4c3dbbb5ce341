/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// Value handling of the editor that needs no window: note lengths, tempo
// snapping, the names handed to the engine, the Save proposal and zoom sizes.

#include <gtest/gtest.h>

#include <cstring>

#include "ui/patch-data-bindings.h"
#include "ui/plugin-editor.h"

using namespace quorvel::plenna;
using namespace quorvel::plenna::ui;

namespace
{
// A triplet plays three in the time of two, so it sits this far above its straight length: 1/8 is
// 2, and 1/8 T is 2 + 0.585.
constexpr float third = 0.5849625f;  // log2(3/2)
// A dotted length is half as long again: 1/16 is 3, and 1/16 D is 3 − 0.585 = 2 + 0.415.
constexpr float dotted = 0.41503754f; // log2(4/3)
} // namespace

// 1.3 lies 0.3 above 1 but only 0.115 below 1 + dotted, and the case expects the latter; 1.2 stays
// on 1.
TEST(TempoSnap, LandsOnStraightTripletOrDotted)
{
    struct Case
    {
        float in, out;
    } cases[]{{1.3f, 1 + dotted}, {1.55f, 1 + third}, {1.2f, 1.f}, {-0.5f, -1 + third}, {-1.f, -1.f}};
    for (auto c : cases)
        EXPECT_FLOAT_EQ(tempoSnap(c.in), c.out) << c.in;
}

// Values are log2 of how many of the length fit in a half note: 1/2 is 0, 1/4 is 1, 1/64 is 5, 2
// whole notes is -2. T, t, D and . work with or without a space.
TEST(NoteLength, ReadsLengthsAndSuffixes)
{
    struct Case
    {
        const char *text;
        float value;
    } cases[]{{"1/4", 1.f},        {"1/8", 2.f},          {"1/2", 0.f},          {"1/64", 5.f},
              {"1/8 T", 2 + third}, {"1/8t", 2 + third},  {"1/4T", 1 + third},  {"1/16D", 2 + dotted},
              {"1/16 .", 2 + dotted}, {"3/16", 1.f},       {"2", -2.f},           {"1/128", 6.f}};
    for (auto c : cases)
    {
        auto v = parseNoteLength(c.text);
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_FLOAT_EQ(*v, c.value) << c.text;
    }
}

// Zero, missing or oversized numbers and text with no length are refused, not given a value.
TEST(NoteLength, RefusesTextsWithoutALength)
{
    // "0/4" and "0" would be log2 of infinity.
    for (const char *t : {"1/0", "abc", "", "0/4", "0", "/4", "99999999999/4"})
        EXPECT_FALSE(parseNoteLength(t).has_value()) << t;
}

// Slashes become underscores, and leading dots and anything from an inner dot on are dropped. A
// name left empty, or Init, proposes the folder itself; no folder falls back to home.
TEST(SaveProposal, IsOneSafeFileInThePatchesFolder)
{
    const std::filesystem::path patches = "/home/u/Documents/Plenna/Patches", home = "/home/u";
    struct Case
    {
        std::filesystem::path folder;
        const char *name;
        const char *proposed;
    } cases[]{
        {patches, "Init", "/home/u/Documents/Plenna/Patches"},
        {patches, "Warm Pad", "/home/u/Documents/Plenna/Patches/Warm Pad.plenx"},
        {patches, "My.Patch", "/home/u/Documents/Plenna/Patches/My.plenx"},
        {patches, "/etc/passwd", "/home/u/Documents/Plenna/Patches/_etc_passwd.plenx"},
        {patches, "..", "/home/u/Documents/Plenna/Patches"},
        {patches, ".hidden", "/home/u/Documents/Plenna/Patches/hidden.plenx"},
        {{}, "Warm Pad", "/home/u/Warm Pad.plenx"},
        {{}, "Init", "/home/u"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PluginEditor::proposedSaveLocation(c.folder, home, c.name).getFullPathName(),
                  juce::String(c.proposed))
            << c.name;
}

// Whatever the name holds, the file's parent stays the patches folder and its name never starts
// with a dot.
TEST(SaveProposal, HostileNamesStayInsideThePatchesFolder)
{
    const std::filesystem::path patches = "/p/Patches";
    for (const char *name : {"../../../etc/passwd", "a/../../b", "~/x", ". ./.bashrc", "a\\b/c"})
    {
        auto f = PluginEditor::proposedSaveLocation(patches, "/h", name);
        EXPECT_EQ(f.getParentDirectory().getFullPathName(), juce::String("/p/Patches")) << name;
        EXPECT_FALSE(f.getFileName().startsWith(".")) << name;
    }
}

// Zooming a logical size and taking the zoom back out must give the same integer at every offered
// zoom.
TEST(ZoomSizes, LogicalSizeSurvivesTheRoundTripAtEveryZoom)
{
    for (int z : PluginEditor::zoomChoices)
    {
        const float f = (float)z * 0.01f;
        for (int logical : {PluginEditor::editorWidth, PluginEditor::editorHeight})
            EXPECT_EQ(PluginEditor::logicalSize(PluginEditor::zoomedSize(logical, f), f), logical)
                << z << "% " << logical;
    }
}
