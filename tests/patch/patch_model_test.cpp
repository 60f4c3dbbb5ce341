/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <gtest/gtest.h>

#include "patch/patch.h"

using ovk::filtersplusplus::FilterModel;
using ovk::filtersplusplus::ModelConfig;
using ovk::filtersplusplus::Passband;
using quorvel::plenna::Param;
using quorvel::plenna::Patch;

TEST(PatchModel, FreshPatch)
{
    Patch patch;
    // Both containers hold 88 entries, so no two of a fresh patch's parameters share an id.
    EXPECT_EQ(patch.params.size(), 88u);
    EXPECT_EQ(patch.paramMap.size(), 88u);
    // params is not in id order: it starts at 503 and ends at 5233, while the step value checked
    // below has id 5315.
    EXPECT_EQ(patch.params.front()->meta.id, 503u);
    EXPECT_EQ(patch.params.back()->meta.id, 5233u);
    EXPECT_STREQ(patch.name, "Init");
    EXPECT_FALSE(patch.dirty);
    // "Init" fills bytes 0 to 3 and its NUL takes byte 4; every byte from 5 on must be zero too,
    // so nothing stale follows the name.
    for (size_t i = 5; i < sizeof(patch.name); ++i)
        ASSERT_EQ(patch.name[i], 0) << i;

    EXPECT_EQ(patch.filterNodes[0].filterModel, FilterModel::CytomicSvf);
    EXPECT_EQ(patch.filterNodes[0].filterConfig, ModelConfig(Passband::LowPass));
    EXPECT_EQ(patch.filterNodes[1].filterModel, FilterModel::None);
    EXPECT_EQ(patch.filterNodes[1].filterConfig, ModelConfig());

    // stepLfoNodes[1].stepValues[15] gets one-based numbers in its name, Step 2.16.
    const auto &step = patch.stepLfoNodes[1].stepValues[15];
    EXPECT_EQ(step.meta.name, "Step 2.16");
    EXPECT_EQ(step.meta.id, 5315u);
    EXPECT_EQ(step.meta.groupName, "Step LFO 2");

    int skipping{0};
    for (const auto *p : patch.params)
    {
        // skipGlide is a bool, so summing it counts the parameters that set it: exactly the two
        // step LFO rates checked next.
        skipping += p->skipGlide;
        EXPECT_FALSE(p->smoothActive);
        EXPECT_EQ(p->smoothRate, 1.f);
        EXPECT_EQ(p->smoothNext, nullptr);
    }
    EXPECT_EQ(skipping, 2);
    EXPECT_TRUE(patch.stepLfoNodes[0].rate.skipGlide);
    EXPECT_TRUE(patch.stepLfoNodes[1].rate.skipGlide);
}

TEST(PatchModel, RoutingGroupOrder)
{
    Patch patch;
    std::vector<std::string> names;
    for (const auto *p : patch.params)
        if (p->meta.groupName == "Routing")
            names.push_back(p->meta.name);
    // Routing names come out in byte order, which puts Feedback before Feedback Power and Filter
    // Blend Parallel before Filter Blend Serial.
    EXPECT_EQ(names, (std::vector<std::string>{"Feedback", "Feedback Power", "Filter Blend Parallel",
                                               "Filter Blend Serial", "Mix", "Mode", "Noise Level",
                                               "Noise Power", "Oversample", "Post Gain", "Pre Gain",
                                               "Retrigger"}));
}

TEST(PatchModel, HostOrderComparator)
{
    // Each Param gets float metadata with the given group, name and id.
    auto p = [](const char *group, const char *name, uint32_t id) {
        return Param(Patch::floatMd().withGroupName(group).withName(name).withID(id));
    };
    struct Case
    {
        Param a, b;
        bool aFirst;
        const char *why;
    };
    // Group Main sorts first and other groups sort by bytes. Within a group, names without Env
    // come before Env names, and Env names go by id even against name order: Env Z with id 1 comes
    // before Env A with id 2. Other names compare as unsigned bytes, so Step 1.10 precedes Step
    // 1.2, the 'B' of To FB precedes 'i', and a 0xC3 byte follows 'z'. Equal names give false
    // whichever id is lower.
    const std::vector<Case> cases{
        {p("Main", "Z", 1), p("A", "A", 0), true, "Main before every group"},
        {p("A", "A", 0), p("Main", "Z", 1), false, "Main before every group, reversed"},
        {p("Filter 1", "Z", 1), p("Filter 2", "A", 0), true, "groups in byte order"},
        {p("Step", "A", 1), p("Step LFO", "A", 0), true, "a prefix group first"},
        {p("G", "Zed", 9), p("G", "Env A", 1), true, "a name without Env first"},
        {p("G", "Env Z", 1), p("G", "Env A", 2), true, "two Env names by id"},
        {p("G", "Step 1.10", 1), p("G", "Step 1.2", 0), true, "names in byte order"},
        {p("G", "To FB", 1), p("G", "To Filter Blend", 0), true, "upper case before lower"},
        {p("G", "\xC3\xA9", 1), p("G", "z", 0), false, "bytes compare unsigned"},
        {p("G", "Same", 1), p("G", "Same", 0), false, "equal names are not less"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Patch::hostOrderLess(&c.a, &c.b), c.aFirst) << c.why;
}

TEST(PatchModel, DuplicateIdIsReportedAndTheFirstKeepsTheMap)
{
    Patch patch;
    Param dup(Patch::floatMd().withName("Intruder").withID(503));
    testing::internal::CaptureStderr();
    // The duplicate goes into params but not paramMap, which keeps the first parameter registered
    // under 503, Active 1; three lines go to stderr.
    patch.pushSingleParam(&dup);
    auto err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(patch.params.size(), 89u);
    EXPECT_EQ(patch.paramMap.size(), 88u);
    EXPECT_EQ(patch.paramMap.at(503), &patch.filterNodes[0].active);
    EXPECT_NE(err.find("patch_base.h:"), std::string::npos) << err;
    EXPECT_NE(err.find("Duplicate param id 503\n"), std::string::npos) << err;
    EXPECT_NE(err.find(" - New Param   : 'Intruder'\n"), std::string::npos) << err;
    EXPECT_NE(err.find(" - Other Param : 'Active 1'\n"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 3);
    // dup is a local declared after patch and is therefore destroyed first; popping its pointer
    // leaves patch holding none to it.
    patch.params.pop_back();
}

TEST(PatchModel, ResetHookClearsFilterModelsOnly)
{
    Patch patch;
    patch.routingNode.mix.value = 0.25f;
    std::strcpy(patch.name, "Kept");
    patch.dirty = true;
    // resetHook takes the patch as its argument. It resets both filter models and configs and
    // leaves the values, name and dirty flag set above.
    patch.resetHook(patch);
    for (const auto &f : patch.filterNodes)
    {
        EXPECT_EQ(f.filterModel, FilterModel::None);
        EXPECT_EQ(f.filterConfig, ModelConfig());
    }
    EXPECT_EQ(patch.routingNode.mix.value, 0.25f);
    EXPECT_STREQ(patch.name, "Kept");
    EXPECT_TRUE(patch.dirty);
}

TEST(PatchModel, CopiedFilterNodeIsIndependent)
{
    Patch patch;
    patch.filterNodes[1].cutoff.value = 12.f;
    // The copy gets its own values, its own metadata with custom labels, and its own filter model.
    // Changing the copy must not reach the original, and paramMap still points at the original's
    // cutoff.
    Patch::FilterNode copy(patch.filterNodes[1]);
    EXPECT_EQ(copy.cutoff.value, 12.f);
    EXPECT_EQ(copy.cutoff.meta.name, "Cutoff 2");
    EXPECT_EQ(copy.pan.meta.customLabels.size(), 3u);
    EXPECT_EQ(copy.filterModel, FilterModel::None);

    copy.cutoff.value = -3.f;
    copy.pan.meta.customLabels.clear();
    copy.filterModel = FilterModel::Comb;
    EXPECT_EQ(patch.filterNodes[1].cutoff.value, 12.f);
    EXPECT_EQ(patch.filterNodes[1].pan.meta.customLabels.size(), 3u);
    EXPECT_EQ(patch.filterNodes[1].filterModel, FilterModel::None);
    EXPECT_EQ(patch.paramMap.at(600), &patch.filterNodes[1].cutoff);
}

TEST(PatchModel, GroupNames)
{
    // groupName takes a zero-based index and returns a one-based name.
    EXPECT_EQ(Patch::FilterNode::groupName(0), "Filter 1");
    EXPECT_EQ(Patch::FilterNode::groupName(1), "Filter 2");
    EXPECT_EQ(Patch::StepLFONode::gn(0), "Step LFO 1");
    EXPECT_EQ(Patch::StepLFONode::gn(1), "Step LFO 2");
}
