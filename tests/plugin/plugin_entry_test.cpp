/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include <clap/clap.h>

#include "plugin_fixture.h"

namespace
{
using plenna::plugintest::library;

// The entry must report CLAP version 1.2.6 field by field. Init is then called twice, first with a
// path and then with null. Both calls must succeed, and each must print its own start-up line.
TEST(PluginEntry, AnnouncesClap126AndInitWritesTheStartUpLineEachTime)
{
    const auto *entry = library().entry();
    EXPECT_EQ(entry->clap_version.major, 1u);
    EXPECT_EQ(entry->clap_version.minor, 2u);
    EXPECT_EQ(entry->clap_version.revision, 6u);

    // Stdout is captured across both init calls so that the two start-up lines can be found in one
    // string afterwards.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(entry->init("/nowhere/Plenna.clap"));
    EXPECT_TRUE(entry->init(nullptr));
    const auto out = testing::internal::GetCapturedStdout();

    const std::string line{"src/clap/plugin-clap-entry-impl.cpp:"};
    const auto first = out.find(line);
    // The first start-up line must start the captured text at offset zero, so init prints nothing
    // before it. The second search starts at first + 1, so it can only find the line from the
    // second call.
    ASSERT_EQ(first, 0u) << out;
    EXPECT_NE(out.find(line, first + 1), std::string::npos) << out;
    // These two pieces only need to appear somewhere in the output; their order and their position
    // are not checked.
    EXPECT_NE(out.find(" Initializing Plenna "), std::string::npos) << out;
    EXPECT_NE(out.find(" / "), std::string::npos) << out;
}

// Each id goes through the library's factory lookup, and only the three exact ids may return
// non-null. The near misses must return null: the ids without their version suffix, a trailing
// space, another factory's id and the empty string. Matching is therefore exact, not by prefix.
TEST(PluginEntry, AnswersExactlyItsThreeFactoryIds)
{
    struct Case
    {
        const char *id;
        bool offered;
    };
    const Case cases[]{
        {"clap.plugin-factory", true},
        {"clap.plugin-factory-info-as-vst3/0", true},
        {"clap.plugin-factory-info-as-auv2.draft0", true},
        {"clap.plugin-factory-info-as-vst3", false},
        {"clap.plugin-factory-info-as-auv2", false},
        {"clap.plugin-factory ", false},
        {"clap.preset-discovery-factory/2", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(library().factory(c.id) != nullptr, c.offered) << c.id;
}

TEST(PluginEntry, FactoryOffersOnePluginWithTheDescriptorTexts)
{
    const auto *f = library().pluginFactory();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->get_plugin_count(f), 1u);
    // Index 1 is one past the only plug-in, so the lookup must refuse it with null.
    EXPECT_EQ(f->get_plugin_descriptor(f, 1), nullptr);

    const auto *d = f->get_plugin_descriptor(f, 0);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->clap_version.major, 1u);
    EXPECT_EQ(d->clap_version.minor, 2u);
    EXPECT_EQ(d->clap_version.revision, 6u);
    EXPECT_STREQ(d->id, "org.quorvel.plenna");
    EXPECT_STREQ(d->name, "Plenna");
    EXPECT_STREQ(d->vendor, "Quorvel");
    // The url and version only need to be non-empty. The manual and support urls must be non-null
    // yet empty, so a host always gets a string it can read.
    ASSERT_TRUE(d->url);
    EXPECT_GT(std::strlen(d->url), 0u);
    ASSERT_TRUE(d->manual_url);
    EXPECT_STREQ(d->manual_url, "");
    ASSERT_TRUE(d->support_url);
    EXPECT_STREQ(d->support_url, "");
    ASSERT_TRUE(d->version);
    EXPECT_GT(std::strlen(d->version), 0u);
    EXPECT_STREQ(d->description, "Plenna. Fun!");

    // The features array is null-terminated and holds exactly three strings, so index 3 is the
    // terminator.
    ASSERT_TRUE(d->features);
    const char *expected[]{"audio-effect", "filter", "Free and Open Source"};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_STREQ(d->features[i], expected[i]);
    EXPECT_EQ(d->features[3], nullptr);
}

// Creation must match the id exactly: an id with a trailing space, an extra character, a missing
// character, or an empty id gets null. The exact id yields a plug-in whose descriptor version
// equals the factory descriptor's.
TEST(PluginEntry, CreatesOnlyForTheExactPluginId)
{
    plenna::testhost::TestHost host;
    const auto *f = library().pluginFactory();
    for (const char *id : {"org.quorvel.plenna ", "org.quorvel.plennaX", "org.quorvel.plenn", ""})
        EXPECT_EQ(f->create_plugin(f, host.clapHost(), id), nullptr) << id;

    const auto *p = f->create_plugin(f, host.clapHost(), "org.quorvel.plenna");
    ASSERT_TRUE(p);
    EXPECT_STREQ(p->desc->id, "org.quorvel.plenna");
    EXPECT_STREQ(p->desc->version, f->get_plugin_descriptor(f, 0)->version);
    // The plug-in was created but never initialised, and destroy releases it directly.
    p->destroy(p);
}

TEST(PluginEntry, Vst3FactoryGivesVendorAndNoPerPluginInformation)
{
    const auto *v = static_cast<const clap_plugin_factory_as_vst3_t *>(
        library().factory(CLAP_PLUGIN_FACTORY_INFO_VST3));
    ASSERT_TRUE(v);
    EXPECT_STREQ(v->vendor, "Quorvel");
    // The vendor url must be the same text as the plug-in descriptor's url.
    EXPECT_STREQ(v->vendor_url, library().pluginFactory()->get_plugin_descriptor(
                                    library().pluginFactory(), 0)->url);
    EXPECT_STREQ(v->email_contact, "");
    // Even index 0, the only plug-in, gets null from get_vst3_info.
    EXPECT_EQ(v->get_vst3_info(v, 0), nullptr);
}

TEST(PluginEntry, Auv2FactoryFillsPluginZeroOnly)
{
    const auto *a = static_cast<const clap_plugin_factory_as_auv2_t *>(
        library().factory(CLAP_PLUGIN_FACTORY_INFO_AUV2));
    ASSERT_TRUE(a);
    EXPECT_STREQ(a->manufacturer_code, "QvRl");
    EXPECT_STREQ(a->manufacturer_name, "Quorvel");

    clap_plugin_info_as_auv2_t info;
    // Filling the struct with 'x' shows which bytes a call writes. After success, both type
    // strings must be nul-terminated where they end.
    std::memset(&info, 'x', sizeof(info));
    EXPECT_TRUE(a->get_auv2_info(a, 0, &info));
    EXPECT_STREQ(info.au_type, "aufx");
    EXPECT_STREQ(info.au_subt, "plNa");

    std::memset(&info, 'x', sizeof(info));
    EXPECT_FALSE(a->get_auv2_info(a, 1, &info));
    // The refused call for index 1 must leave every byte as 'x', so a failed lookup writes nothing
    // at all.
    for (size_t i = 0; i < sizeof(info); ++i)
        EXPECT_EQ(reinterpret_cast<const char *>(&info)[i], 'x');
}
} // namespace
