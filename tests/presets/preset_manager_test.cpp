/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "presets/factory-patches.h"
#include "presets/preset-manager.h"
#include "temp_home.h"

namespace fs = std::filesystem;
using quorvel::plenna::Engine;
using quorvel::plenna::Patch;
using quorvel::plenna::presets::PresetManager;
using Msg = Engine::MainToAudioMsg;

namespace
{
/** A host that offers "clap.params" and counts flush requests. */
struct FakeHost
{
    // The host table hands this object back through host_data, so the static callbacks below can
    // reach the counters.
    clap_host_t host{};
    clap_host_params_t params{};
    // Counts request_flush calls; the load tests expect one per applied load.
    int flushes{0};
    // Counts get_extension calls, whatever the id; the round-trip test expects the params
    // extension to be asked for once across two loads.
    int extensionQueries{0};

    FakeHost()
    {
        host.host_data = this;
        host.name = "fake";
        host.version = "1";
        // The lambda captures nothing, so it converts to the plain function pointer the C struct
        // needs. It answers only CLAP_EXT_PARAMS and returns null for any other id.
        host.get_extension = [](const clap_host_t *h, const char *id) -> const void * {
            auto self = static_cast<FakeHost *>(h->host_data);
            self->extensionQueries++;
            return std::string(id) == CLAP_EXT_PARAMS ? &self->params : nullptr;
        };
        params.request_flush = [](const clap_host_t *h) { static_cast<FakeHost *>(h->host_data)->flushes++; };
    }
};

// Pops until the ring is empty, keeping queue order, so later checks start from an empty ring.
std::vector<Msg> drain(Engine::MainToAudioRing &ring)
{
    std::vector<Msg> out;
    while (auto m = ring.pop())
        out.push_back(*m);
    return out;
}

// Reads in binary mode so the bytes compare exactly with toState output; a file that cannot be
// opened reads as empty text.
std::string readText(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every test gets a fresh home, fake host, ring and NameStore. loaded records each name passed to
// onPresetLoaded, in call order.
struct PresetFixture : ::testing::Test
{
    plenna_test::TempHome home;
    FakeHost fake;
    std::unique_ptr<Engine::MainToAudioRing> ring = std::make_unique<Engine::MainToAudioRing>(Patch{});
    std::unique_ptr<quorvel::plenna::NameStore> names = std::make_unique<quorvel::plenna::NameStore>();
    std::vector<std::string> loaded;

    // With withHost false the manager gets a null host; the folder test shows it then creates no
    // folders.
    std::unique_ptr<PresetManager> makeManager(bool withHost = true)
    {
        auto pm = std::make_unique<PresetManager>(withHost ? &fake.host : nullptr);
        pm->onPresetLoaded = [this](const std::string &n) { loaded.push_back(n); };
        return pm;
    }
    // The default user patch folder under the hidden vendor folder, which is the choice made when
    // no other folder exists.
    fs::path patches() const { return home.path / ".Quorvel" / "Plenna" / "Patches"; }
};
} // namespace

// factoryPatchList is sorted by category, then by file name, giving 23 entries. factoryPatchNames
// groups the same files under their 4 categories.
TEST(FactoryPatches, ListsTheTwentyThreeInMenuOrder)
{
    plenna_test::TempHome home;
    PresetManager pm(nullptr);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Effects", "Dirtifier.plenx"},
        {"Effects", "FlangoPhaz.plenx"},
        {"Effects", "Pad Life.plenx"},
        {"Effects", "Phase Pad.plenx"},
        {"Effects", "Phase Pad II.plenx"},
        {"Effects", "Pulsing Tremolo.plenx"},
        {"Effects", "Sea Flange.plenx"},
        {"Effects", "Spatial Phaser.plenx"},
        {"Effects", "Try it on Drums.plenx"},
        {"Effects", "Xpander Phase.plenx"},
        {"Self Playing", "Beeps and Boops.plenx"},
        {"Self Playing", "Hats or Claves You Decide.plenx"},
        {"Stereo", "Alternate.plenx"},
        {"Stereo", "Analog Autopan.plenx"},
        {"Stereo", "Autopan.plenx"},
        {"Stereo", "Dual BP.plenx"},
        {"Stereo", "Mellow Filters.plenx"},
        {"Stereo", "Offset Sweep.plenx"},
        {"Stereo", "Slices.plenx"},
        {"Sweeps", "A Simple Plan.plenx"},
        {"Sweeps", "Big OB Sweep.plenx"},
        {"Sweeps", "K35 HP-LP.plenx"},
        {"Sweeps", "K35 LPF.plenx"},
    };
    EXPECT_EQ(pm.factoryPatchList, expected);
    ASSERT_EQ(pm.factoryPatchNames.size(), 4u);
    EXPECT_EQ(pm.factoryPatchNames["Self Playing"],
              (std::vector<std::string>{"Beeps and Boops.plenx", "Hats or Claves You Decide.plenx"}));
}

// Two files are version 1 and all the others version 2, each stored as one line that fromState
// accepts. For version 2, writing the patch back must reproduce the params section byte for byte,
// which shows each file lists every parameter in host order and in range.
TEST(FactoryPatches, EveryTextIsACompletePatchOfItsVersion)
{
    plenna_test::TempHome home;
    PresetManager pm(nullptr);
    for (const auto &[category, file] : pm.factoryPatchList)
    {
        SCOPED_TRACE(file);
        auto text = std::string(quorvel::plenna::presets::factory::read(
            "resources/factory_patches/" + category + "/" + file));
        bool oldVersion = file == "FlangoPhaz.plenx" || file == "Try it on Drums.plenx";
        EXPECT_NE(text.find(oldVersion ? "version=\"1\"" : "version=\"2\""), std::string::npos);
        EXPECT_EQ(text.find('\n'), std::string::npos) << "one compact line";

        Patch p;
        EXPECT_EQ(p.fromState(text), ovk::plugininfra::patch_support::StateReadResult::Accepted);
        if (!oldVersion)
        {
            auto written = p.toState();
            // Comparing from "<params>" onward leaves out the header, so only the parameter text
            // must match.
            EXPECT_EQ(written.substr(written.find("<params>")), text.substr(text.find("<params>")))
                << "every parameter present, in host order, in range";
        }
    }
}

// bit_cast compares the exact float bits, so any drift through a save and reload fails, even a
// last-bit change or 0 against -0.
TEST(FactoryPatches, ResavingOneChangesNoValue)
{
    plenna_test::TempHome home;
    PresetManager pm(nullptr);
    for (const auto &[category, file] : pm.factoryPatchList)
    {
        Patch loaded;
        loaded.fromState(std::string(quorvel::plenna::presets::factory::read(
            "resources/factory_patches/" + category + "/" + file)));
        Patch resaved;
        ASSERT_EQ(resaved.fromState(loaded.toState()),
                  ovk::plugininfra::patch_support::StateReadResult::Accepted);
        for (size_t i = 0; i < loaded.params.size(); ++i)
            EXPECT_EQ(std::bit_cast<uint32_t>((float)resaved.params[i]->value),
                      std::bit_cast<uint32_t>((float)loaded.params[i]->value))
                << file << ": " << loaded.params[i]->meta.name;
    }
}

// Without a host the paths are still computed, but nothing is created on disk. With a host,
// constructing the manager creates the patches folder.
TEST_F(PresetFixture, FolderCreationFollowsTheHost)
{
    {
        auto pm = makeManager(false);
        EXPECT_EQ(pm->userPath, home.path / ".Quorvel" / "Plenna");
        EXPECT_EQ(pm->userPatchesPath, patches());
        EXPECT_FALSE(fs::exists(pm->userPath)) << "no host, no folders";
        EXPECT_EQ(pm->factoryPatchList.size(), 23u);
    }
    auto pm = makeManager();
    EXPECT_TRUE(fs::is_directory(patches()));
}

TEST_F(PresetFixture, WorksWithoutAUserFolder)
{
    // An unset, empty or relative HOME all leave the manager without a user folder, while factory
    // presets still load.
    for (const char *homeValue : {(const char *)nullptr, "", "relative/home"})
    {
        SCOPED_TRACE(homeValue ? homeValue : "(unset)");
        auto cwd = fs::current_path();
        // Working in the temporary home means anything written relative to the working folder
        // lands there, and the is_empty check catches it after the old folder is restored.
        fs::current_path(home.path);
        {
            plenna_test::ScopedEnv noHome("HOME", homeValue);
            auto pm = makeManager();
            EXPECT_TRUE(pm->userPath.empty());
            EXPECT_TRUE(pm->userPatchesPath.empty());
            EXPECT_TRUE(pm->userPatches.empty());
            EXPECT_EQ(pm->factoryPatchList.size(), 23u);

            Patch p;
            pm->loadFactoryPreset(p, *ring, *names, "Sweeps", "K35 LPF.plenx");
            EXPECT_EQ(loaded.back(), "K35 LPF");
        }
        fs::current_path(cwd);
        EXPECT_TRUE(fs::is_empty(home.path)) << "nothing written relative to the working folder";
    }
}

// Only regular files ending in lower-case ".plenx", with a non-empty stem, are listed,
// recursively. Paths are ordered without regard to case and with digit runs compared by value, so
// A9 precedes A10 and "b" precedes "Sub/B".
TEST_F(PresetFixture, UserScanOrdersAndFilters)
{
    for (auto f : {"b.plenx", "A10.plenx", "A9.plenx", "Sub/c.plenx", "Sub/Deep/a.plenx", "Sub/B.plenx",
                   "Caps.PLENX", "notes.txt", ".plenx", "Sub/plenx", "x.plenx.bak"})
        home.write(fs::relative(patches() / f, home.path), "<patch/>");
    // A folder with the extension must be skipped like any non-file.
    fs::create_directories(patches() / "folder.plenx");
    auto pm = makeManager();
    const std::vector<fs::path> expected = {"A9.plenx", "A10.plenx", "b.plenx", "Sub/B.plenx",
                                            "Sub/Deep/a.plenx", "Sub/c.plenx"};
    EXPECT_EQ(pm->userPatches, expected);
}

// Links to files are listed under the link's name, and a dangling link is left out. The link back
// to the root is not walked again, and Elsewhere, reached through two links, is listed once under
// either of them.
TEST_F(PresetFixture, UserScanFollowsLinksOncePerFolder)
{
    home.write(fs::relative(patches() / "Sub/one.plenx", home.path), "");
    home.write("Elsewhere/two.plenx", "");
    fs::create_directory_symlink(patches(), patches() / "Sub" / "loop");
    fs::create_directory_symlink(home.path / "Elsewhere", patches() / "Linked");
    fs::create_directory_symlink(home.path / "Elsewhere", patches() / "Sub" / "AgainLinked");
    fs::create_symlink(patches() / "Sub" / "one.plenx", patches() / "alias.plenx");
    fs::create_symlink(home.path / "missing.plenx", patches() / "dangling.plenx");

    auto pm = makeManager();
    // The loop is not walked again, and the folder linked twice is walked through one of its links.
    ASSERT_EQ(pm->userPatches.size(), 3u);
    EXPECT_EQ(pm->userPatches[0], fs::path("alias.plenx"));
    EXPECT_TRUE(pm->userPatches[1] == fs::path("Linked/two.plenx") ||
                pm->userPatches[1] == fs::path("Sub/AgainLinked/two.plenx"))
        << pm->userPatches[1];
    EXPECT_EQ(pm->userPatches.back(), fs::path("Sub/one.plenx"));
}

// A save writes exactly toState, leaves the patch's name and dirty flag alone, rescans the user
// list and queues no message. A load takes its reported name from the file, keeps the name stored
// inside the patch, and asks the host for one flush.
TEST_F(PresetFixture, SaveAndLoadRoundTripThroughAUserFile)
{
    auto pm = makeManager();
    Patch saved;
    // Parameters 500 and 3 and the second filter node are set away from their defaults, so the
    // reload shows the file's values arrived.
    saved.paramMap.at(500)->value = 12.5f;
    saved.paramMap.at(3)->value = 2;
    saved.filterNodes[1].filterModel = ovk::filtersplusplus::FilterModel::K35;
    saved.filterNodes[1].filterConfig = {ovk::filtersplusplus::Passband::LowPass, {},
                                         ovk::filtersplusplus::DriveMode::K35Mild};
    std::strcpy(saved.name, "Kept Inside");
    saved.dirty = true;

    auto file = pm->userPatchesPath / "Mine.plenx";
    ASSERT_TRUE(pm->saveUserPresetDirect(saved, file));
    EXPECT_EQ(readText(file), saved.toState());
    EXPECT_STREQ(saved.name, "Kept Inside");
    EXPECT_TRUE(saved.dirty) << "saving leaves the patch as it was";
    EXPECT_EQ(pm->userPatches, std::vector<fs::path>{"Mine.plenx"});
    EXPECT_TRUE(drain(*ring).empty()) << "a save sends nothing";

    Patch editor;
    pm->loadUserPresetDirect(editor, *ring, *names, file);
    EXPECT_EQ(loaded, std::vector<std::string>{"Mine"});
    EXPECT_STREQ(editor.name, "Kept Inside");
    EXPECT_EQ(editor.paramMap.at(500)->value, 12.5f);
    EXPECT_EQ(editor.filterNodes[1].filterModel, ovk::filtersplusplus::FilterModel::K35);

    auto burst = drain(*ring);
    // The burst is the name and a pause, one quiet set per parameter in params order, and six
    // trailing messages: 2 + params.size() + 6 = params.size() + 8.
    ASSERT_EQ(burst.size(), editor.params.size() + 8);
    EXPECT_EQ(burst[0].kind, (uint32_t)Msg::SET_PATCH_NAME);
    EXPECT_STREQ(burst[0].text, "Mine");
    EXPECT_EQ(burst[1].kind, (uint32_t)Msg::PAUSE_AUDIO);
    for (size_t i = 0; i < editor.params.size(); ++i)
    {
        EXPECT_EQ(burst[2 + i].kind, (uint32_t)Msg::SET_PARAM_QUIET);
        EXPECT_EQ(burst[2 + i].id, editor.params[i]->meta.id);
        EXPECT_EQ(burst[2 + i].value, editor.params[i]->value);
    }
    // tail indexes the first of the six trailing messages: burst.size() - 6.
    auto tail = burst.size() - 6;
    EXPECT_EQ(burst[tail].kind, (uint32_t)Msg::SET_FILTER_SETUP);
    // The message after the filter setup names node 1, the one changed to K35 before saving.
    EXPECT_EQ(burst[tail + 1].id, 1u);
    EXPECT_EQ(burst[tail + 1].filterModel, ovk::filtersplusplus::FilterModel::K35);
    EXPECT_EQ(burst[tail + 2].kind, (uint32_t)Msg::RESUME_AUDIO);
    EXPECT_EQ(fake.flushes, 1);

    pm->loadFactoryPreset(editor, *ring, *names, "Sweeps", "K35 HP-LP.plenx");
    // One query across two loads shows the manager keeps the params extension after first asking
    // for it.
    EXPECT_EQ(fake.extensionQueries, 1) << "the params extension is kept";
    EXPECT_EQ(fake.flushes, 2);
}

// Only the last extension is dropped from the file name, so "x.y.plenx" loads as "x.y".
TEST_F(PresetFixture, LoadsNameAfterTheFile)
{
    auto pm = makeManager();
    home.write(fs::relative(patches() / "Sub/Deep/x.y.plenx", home.path), Patch{}.toState());
    Patch p;
    p.paramMap.at(2)->value = 0.25f;
    pm->loadUserPresetDirect(p, *ring, *names, patches() / "Sub/Deep/x.y.plenx");
    EXPECT_EQ(loaded, std::vector<std::string>{"x.y"});
    // The file was written from a default Patch, so parameter 2 returns to its default of 1 and
    // the earlier 0.25 is gone.
    EXPECT_EQ(p.paramMap.at(2)->value, 1.f) << "the file's values replace the patch's";
    EXPECT_FALSE(drain(*ring).empty());

    pm->loadFactoryPreset(p, *ring, *names, "Sweeps", "K35 HP-LP.plenx");
    EXPECT_EQ(loaded.back(), "K35 HP-LP");
    EXPECT_EQ(p.filterNodes[0].filterModel, ovk::filtersplusplus::FilterModel::K35);

    // loadInit resets every parameter to its default, sets the name to "Init" and clears the
    // filter model to None.
    pm->loadInit(p, *ring, *names);
    EXPECT_EQ(loaded.back(), "Init");
    EXPECT_STREQ(p.name, "Init");
    EXPECT_EQ(p.filterNodes[0].filterModel, ovk::filtersplusplus::FilterModel::None);
    for (auto *param : p.params)
        EXPECT_EQ(param->value, param->meta.defaultVal);
}

// An absent user file, an unknown or empty factory name, and an unknown category are each ignored:
// the patch keeps its value, no load is reported and nothing is queued.
TEST_F(PresetFixture, MissingPatchesChangeNothing)
{
    auto pm = makeManager();
    Patch p;
    p.paramMap.at(2)->value = 0.25f;
    pm->loadUserPresetDirect(p, *ring, *names, patches() / "absent.plenx");
    pm->loadFactoryPreset(p, *ring, *names, "Sweeps", "No Such.plenx");
    pm->loadFactoryPreset(p, *ring, *names, "Sweeps", "");
    pm->loadFactoryPreset(p, *ring, *names, "Nowhere", "K35 LPF.plenx");
    EXPECT_EQ(p.paramMap.at(2)->value, 0.25f);
    EXPECT_TRUE(loaded.empty());
    EXPECT_TRUE(drain(*ring).empty());
}

// Each refused file leaves the editor's patch byte for byte as before, keeps it dirty, and queues
// nothing. It calls onPresetRefused once with the file and the reason, and logs the same reason on
// stdout.
TEST_F(PresetFixture, ARefusedFileChangesNothing)
{
    auto pm = makeManager();
    std::vector<std::pair<fs::path, std::string>> refused;
    pm->onPresetRefused = [&](const fs::path &f, const std::string &why) { refused.emplace_back(f, why); };

    std::string nested = Patch{}.toState();
    // A hundred unclosed tags before </params> go past the nesting limit while the rest of the
    // text stays valid.
    for (int i = 0; i < 100; ++i)
        nested.insert(nested.find("</params>"), "<a>");
    std::string huge = Patch{}.toState();
    // maxTextBytes spaces alone make the text longer than the limit.
    huge.insert(huge.find("</params>"), Patch::maxTextBytes, ' ');
    struct Case
    {
        const char *what;
        std::string text;
        const char *reason;
    };
    const Case cases[]{
        {"empty", "", "No Patch Element"},
        {"not XML", "this is not XML", "No Patch Element"},
        {"another product's", "<patch id=\"org.example.other\" version=\"3\"><params /></patch>",
         "Wrong ID in patch file"},
        {"without a version", "<patch id=\"org.quorvel.plen-na\"><params /></patch>", "No Version in Patch"},
        {"without parameters", "<patch id=\"org.quorvel.plen-na\" version=\"3\" />", "No Params Element"},
        {"nested too deeply", nested, "Patch text nested too deeply"},
        {"too large", huge, "Patch text too long"},
        {"cut short", Patch{}.toState().substr(0, Patch{}.toState().size() / 2),
         "Patch text malformed or cut short"},
    };
    Patch p;
    p.paramMap.at(2)->value = 0.25f;
    p.filterNodes[1].filterModel = ovk::filtersplusplus::FilterModel::K35;
    std::strcpy(p.name, "Unsaved Sound");
    p.dirty = true;
    const auto before = p.toState();
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto file = patches() / (std::string(c.what) + ".plenx");
        home.write(fs::relative(file, home.path), c.text);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        pm->loadUserPresetDirect(p, *ring, *names, file);
        const auto log = testing::internal::GetCapturedStdout();
        // stderr is captured only to keep the test output quiet; its text is dropped.
        testing::internal::GetCapturedStderr();

        EXPECT_EQ(p.toState(), before);
        EXPECT_TRUE(p.dirty);
        EXPECT_TRUE(drain(*ring).empty()) << "nothing reaches the engine";
        EXPECT_TRUE(loaded.empty());
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_EQ(refused[0].first, file);
        EXPECT_EQ(refused[0].second, c.reason);
        EXPECT_NE(log.find("Patch not loaded from '" + file.string() + "': " + c.reason), std::string::npos)
            << log;
        refused.clear();
    }
}

TEST_F(PresetFixture, AFailedSaveIsReported)
{
    auto pm = makeManager();
    Patch p;
    EXPECT_FALSE(pm->saveUserPresetDirect(p, patches() / "no-such-folder" / "x.plenx"));
    EXPECT_FALSE(fs::exists(patches() / "no-such-folder")) << "saving creates no folders";
    // New files cannot be created in /proc/self, so this save fails even when the tests run as
    // root.
    EXPECT_FALSE(pm->saveUserPresetDirect(p, "/proc/self/x.plenx"));
}

namespace
{
// Sorted file names, so listings taken before and after a save compare whatever order the
// directory gives.
std::vector<fs::path> folderListing(const fs::path &folder)
{
    std::vector<fs::path> names;
    for (const auto &e : fs::directory_iterator(folder))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

/** A save to `file` fails, says so, and leaves `folder` and any file there as they were. */
void expectSaveFailsLeavingFolderAlone(PresetManager &pm, const fs::path &file, const fs::path &folder)
{
    const auto listing = folderListing(folder);
    // When the target is not a regular file there is no old text, and the content check below is
    // skipped.
    const auto oldText = fs::is_regular_file(file) ? readText(file) : std::string();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(pm.saveUserPresetDirect(Patch{}, file));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Unable to save patch"), std::string::npos);
    EXPECT_EQ(folderListing(folder), listing) << "nothing added, nothing left behind";
    if (!oldText.empty())
    {
        EXPECT_EQ(readText(file), oldText);
    }
}
} // namespace

// The child lowers RLIMIT_FSIZE so the write fails part way. The old file must keep its text and
// no temporary file may stay. A later save in this process, without the limit, must still succeed.
TEST_F(PresetFixture, ASaveCutShortLeavesTheOldFileAsItWas)
{
    auto pm = makeManager();
    Patch old;
    old.routingNode.mix.value = 0.5f;
    const auto file = patches() / "Mine.plenx";
    ASSERT_TRUE(pm->saveUserPresetDirect(old, file));
    const auto oldText = readText(file);
    Patch edited;
    edited.routingNode.mix.value = 0.75f;
    const size_t limit{1024};
    // The new text must be longer than the limit, or the write would not be cut short.
    ASSERT_GT(edited.toState().size(), limit);

    // The save runs in a child whose files may not grow past `limit` bytes, so the
    // write fails part way, as on a full disk.
    std::cout.flush();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // Ignoring SIGXFSZ makes the oversized write fail with an error instead of killing the
        // child, so the save returns false.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit r{};
        getrlimit(RLIMIT_FSIZE, &r);
        r.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &r);
        const bool saved = pm->saveUserPresetDirect(edited, file);
        std::cout.flush();
        // _exit ends the child without running the parent's destructors or test teardown.
        _exit(saved ? 0 : 1);
    }
    int status{0};
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the save reports failure";
    EXPECT_EQ(readText(file), oldText);
    EXPECT_EQ(folderListing(patches()), std::vector<fs::path>{"Mine.plenx"}) << "no temporary file stays";

    ASSERT_TRUE(pm->saveUserPresetDirect(edited, file));
    EXPECT_EQ(readText(file), edited.toState());
}


// Both cases fail even for root: a path through a regular file cannot be opened as a folder, and
// renaming a file over a folder fails.
TEST_F(PresetFixture, ASaveThatCannotBeWrittenLeavesTheFolderAsItWas)
{
    // Forms that fail for root as well.
    auto pm = makeManager();
    home.write(fs::relative(patches() / "Kept.plenx", home.path), "the user's patch");
    home.write(fs::relative(patches() / "NotAFolder", home.path), "a file");
    fs::create_directories(patches() / "AFolder.plenx");
    struct Case
    {
        const char *what;
        fs::path file;
    };
    const Case cases[]{
        {"the folder is a file", patches() / "NotAFolder" / "x.plenx"},
        {"the file is a folder (the rename fails)", patches() / "AFolder.plenx"},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        expectSaveFailsLeavingFolderAlone(*pm, c.file, patches());
    }
    EXPECT_EQ(readText(patches() / "Kept.plenx"), "the user's patch");
}

namespace
{
/** What a save made by a user without privileges gave. */
struct SaveOutcome
{
    bool saved{false};
    std::string whyNot;
    std::string log;
};

/**
 * Saves `patch` to `file` in a child process that holds no privileges, so that
 * permission bits bind it also when the tests run as root (as in CI): there the
 * child becomes "nobody", to whom everything below `home` is given first.
 */
SaveOutcome saveAsUnprivilegedUser(PresetManager &pm, const Patch &patch, const fs::path &file,
                                   const fs::path &home)
{
    // 65534 is used only when getpwnam finds no "nobody" entry.
    uid_t uid{65534};
    gid_t gid{65534};
    if (const auto *nobody = getpwnam("nobody"))
        uid = nobody->pw_uid, gid = nobody->pw_gid;
    const bool root = geteuid() == 0;
    // Root ignores permission bits, so the whole home is first given to the unprivileged user.
    // lchown changes links themselves, not their targets.
    if (root)
    {
        if (lchown(home.c_str(), uid, gid) != 0)
            return {false, "cannot hand the folder over", {}};
        for (const auto &e : fs::recursive_directory_iterator(home))
            if (lchown(e.path().c_str(), uid, gid) != 0)
                return {false, "cannot hand the folder over", {}};
    }

    int out[2];
    if (pipe(out) != 0)
        return {false, "no pipe", {}};
    std::cout.flush();
    const pid_t child = fork();
    if (child == 0)
    {
        close(out[0]);
        std::string report;
        // Groups and gid are dropped before uid, because after setuid the process can no longer
        // change them.
        if (root && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
        {
            report = std::string("0cannot drop privileges") + '\0';
        }
        else
        {
            std::string whyNot;
            testing::internal::CaptureStdout();
            const bool saved = pm.saveUserPresetDirect(patch, file, &whyNot);
            // Report layout: '1' or '0' for the result, then whyNot, a NUL, then the captured
            // stdout.
            report = (saved ? "1" : "0") + whyNot + '\0' + testing::internal::GetCapturedStdout();
        }
        const bool sent = write(out[1], report.data(), report.size()) == (ssize_t)report.size();
        _exit(sent ? 0 : 1);
    }
    // The parent closes its write end, so read sees end of file once the child exits.
    close(out[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof(buffer))) > 0;)
        report.append(buffer, (size_t)n);
    close(out[0]);
    int status{0};
    waitpid(child, &status, 0);
    // A failed fork, a child that did not exit cleanly, or an empty report all come back as not
    // saved with a fixed reason.
    if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || report.empty())
        return {false, "the child failed", {}};
    const auto end = report.find('\0');
    // For "0The file is read-only\0Unable...", saved is false, whyNot is "The file is read-only"
    // and the log is the rest.
    return {report[0] == '1', report.substr(1, end - 1), report.substr(end + 1)};
}
} // namespace

// Replacing an existing file and creating a new one both fail while creating the temporary file in
// the folder. The folder keeps only Old.plenx, with its text unchanged.
TEST_F(PresetFixture, ASaveIntoAReadOnlyFolderLeavesItAsItWas)
{
    auto pm = makeManager();
    const auto readOnly = patches() / "ReadOnly";
    home.write(fs::relative(readOnly / "Old.plenx", home.path), "the user's patch");
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    for (const auto *name : {"Old.plenx", "New.plenx"})
    {
        SCOPED_TRACE(name);
        const auto file = readOnly / name;
        const auto outcome = saveAsUnprivilegedUser(*pm, Patch{}, file, home.path);
        EXPECT_FALSE(outcome.saved);
        EXPECT_EQ(outcome.whyNot, "Cannot create a file in " + readOnly.string() + ": Permission denied");
        EXPECT_NE(outcome.log.find("Unable to save patch to '" + file.string() + "': " + outcome.whyNot),
                  std::string::npos)
            << outcome.log;
        EXPECT_EQ(folderListing(readOnly), std::vector<fs::path>{"Old.plenx"})
            << "nothing added, nothing left behind";
        EXPECT_EQ(readText(readOnly / "Old.plenx"), "the user's patch");
    }
    // The write bit is restored so the temporary home can be removed afterwards.
    fs::permissions(readOnly, fs::perms::owner_all);
}

TEST_F(PresetFixture, AReadOnlyFileIsNotReplaced)
{
    // The folder would let a new file take its place; the file's own protection is
    // what the user set.
    auto pm = makeManager();
    const auto file = patches() / "Protected.plenx";
    home.write(fs::relative(file, home.path), "the user's patch");
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    const auto refused = saveAsUnprivilegedUser(*pm, Patch{}, file, home.path);
    EXPECT_FALSE(refused.saved);
    EXPECT_EQ(refused.whyNot, "The file is read-only");
    EXPECT_NE(refused.log.find("Unable to save patch to '" + file.string() + "': The file is read-only"),
              std::string::npos)
        << refused.log;
    EXPECT_EQ(readText(file), "the user's patch");
    EXPECT_EQ(folderListing(patches()), std::vector<fs::path>{"Protected.plenx"});

    // Writable again, the same save goes through: the protection alone refused it.
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    const auto saved = saveAsUnprivilegedUser(*pm, Patch{}, file, home.path);
    EXPECT_TRUE(saved.saved) << saved.whyNot;
    EXPECT_EQ(readText(file), Patch{}.toState());
}

// Saving through a link writes the link's target. The link stays a link, the target keeps its
// permission bits, and no temporary file is left beside it.
TEST_F(PresetFixture, ASaveKeepsLinksAndPermissions)
{
    auto pm = makeManager();
    home.write("Elsewhere/Real.plenx", "old");
    fs::create_directories(patches());
    fs::create_symlink(home.path / "Elsewhere" / "Real.plenx", patches() / "Linked.plenx");
    fs::permissions(home.path / "Elsewhere" / "Real.plenx", fs::perms::owner_read | fs::perms::owner_write |
                                                                fs::perms::group_read);
    Patch p;
    ASSERT_TRUE(pm->saveUserPresetDirect(p, patches() / "Linked.plenx"));
    EXPECT_TRUE(fs::is_symlink(patches() / "Linked.plenx"));
    EXPECT_EQ(readText(home.path / "Elsewhere" / "Real.plenx"), p.toState());
    EXPECT_EQ(fs::status(home.path / "Elsewhere" / "Real.plenx").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(folderListing(home.path / "Elsewhere"), std::vector<fs::path>{"Real.plenx"});
}

// For a dangling link, the save follows it to the file it names and creates that file if its
// folder exists. The link is kept, and no folders are made.
TEST_F(PresetFixture, ALinkToAMissingFileStaysALink)
{
    auto pm = makeManager();
    fs::create_directories(home.path / "Elsewhere");
    fs::create_directories(patches());
    struct Case
    {
        const char *what;
        fs::path target;
        /** The link names a file whose folder exists: the save creates it there. */
        bool written;
    };
    const Case cases[]{
        {"file deleted", home.path / "Elsewhere" / "Gone.plenx", true},
        {"relative, through a second link", "Chained.plenx", true},
        {"on a drive not mounted", home.path / "Unmounted" / "Drive" / "Song.plenx", false},
    };
    // Chained.plenx names a file that does not exist yet. The second case's relative target
    // reaches it through this link, so that save creates Elsewhere/Chain.plenx.
    fs::create_symlink(home.path / "Elsewhere" / "Chain.plenx", patches() / "Chained.plenx");
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto link = patches() / (std::string(c.what) + ".plenx");
        fs::create_symlink(c.target, link);
        const auto listing = folderListing(patches());

        std::string whyNot;
        Patch p;
        p.routingNode.mix.value = 0.5f;
        EXPECT_EQ(pm->saveUserPresetDirect(p, link, &whyNot), c.written);
        ASSERT_TRUE(fs::is_symlink(link)) << "the link is never cut";
        EXPECT_EQ(fs::read_symlink(link), c.target);
        EXPECT_EQ(folderListing(patches()), listing);
        if (c.written)
        {
            EXPECT_EQ(readText(link), p.toState());
        }
        else
        {
            EXPECT_EQ(whyNot, "Cannot create a file in " + c.target.parent_path().string() +
                                  ": No such file or directory");
            EXPECT_FALSE(fs::exists(home.path / "Unmounted")) << "no folder is made";
        }
    }
    EXPECT_EQ(readText(home.path / "Elsewhere" / "Chain.plenx"), readText(patches() / "Chained.plenx"));
    EXPECT_EQ(folderListing(home.path / "Elsewhere"), (std::vector<fs::path>{"Chain.plenx", "Gone.plenx"}));

    // A link to itself cannot be resolved; the save fails with the system's loop message and
    // leaves the link in place.
    fs::create_symlink("Loop.plenx", patches() / "Loop.plenx");
    std::string whyNot;
    EXPECT_FALSE(pm->saveUserPresetDirect(Patch{}, patches() / "Loop.plenx", &whyNot));
    EXPECT_EQ(whyNot, "Cannot follow the link: Too many levels of symbolic links");
    EXPECT_TRUE(fs::is_symlink(patches() / "Loop.plenx"));
}

// A save killed part way leaves a temporary file named from its process id. A later save that
// would choose that same name must step over it and leave it alone.
TEST_F(PresetFixture, ATemporaryFileLeftByAKilledSaveDoesNotBlockTheNext)
{
    auto pm = makeManager();
    Patch old;
    old.routingNode.mix.value = 0.5f;
    const auto file = patches() / "Mine.plenx";
    ASSERT_TRUE(pm->saveUserPresetDirect(old, file));
    Patch edited;
    edited.routingNode.mix.value = 0.75f;

    // A save killed part way (here by its file-size limit) leaves its temporary file.
    std::cout.flush();
    const pid_t killed = fork();
    ASSERT_GE(killed, 0);
    if (killed == 0)
    {
        rlimit r{};
        // A zeroed rlimit turns off core files for the child, which is expected to die from the
        // size limit.
        setrlimit(RLIMIT_CORE, &r);
        getrlimit(RLIMIT_FSIZE, &r);
        r.rlim_cur = 100;
        setrlimit(RLIMIT_FSIZE, &r);
        pm->saveUserPresetDirect(edited, file);
        _exit(0);
    }
    int status{0};
    ASSERT_EQ(waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(readText(file), old.toState());
    const auto listing = folderListing(patches());
    // The leftover starts with '.', so it sorts before Mine.plenx.
    ASSERT_EQ(listing.size(), 2u);
    const auto leftover = listing[0].string();
    const auto prefix = ".tmp-" + std::to_string(killed) + "-";
    ASSERT_EQ(leftover.substr(0, prefix.size()), prefix);

    // A later process that gets the same id comes to the same name for its first
    // save: the leftover is renamed to the name the next child would choose.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    const pid_t next = fork();
    ASSERT_GE(next, 0);
    if (next == 0)
    {
        close(go[1]);
        char c{};
        const bool started = read(go[0], &c, 1) == 1;
        _exit(started && pm->saveUserPresetDirect(edited, file) ? 0 : 1);
    }
    close(go[0]);
    // The name keeps the leftover's part after the prefix and swaps in the next child's process
    // id.
    const auto blocking = ".tmp-" + std::to_string(next) + "-" + leftover.substr(prefix.size());
    fs::rename(patches() / leftover, patches() / blocking);
    ASSERT_EQ(write(go[1], "x", 1), 1);
    close(go[1]);
    ASSERT_EQ(waitpid(next, &status, 0), next);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save steps over the leftover";
    EXPECT_EQ(readText(file), edited.toState());
    EXPECT_EQ(folderListing(patches()), (std::vector<fs::path>{blocking, "Mine.plenx"}))
        << "someone else's file is left alone";
}

// The ring is filled until less than a whole burst of params.size() + 8 is free. Neither load then
// queues anything or changes the patch. After ten pops a load fits again.
TEST_F(PresetFixture, ALoadThatDoesNotFitTheRingQueuesNothing)
{
    auto pm = makeManager();
    Patch p;
    const size_t burst = p.params.size() + 8;
    while (ring->freeSpace() >= burst)
        ring->push(Msg{});
    auto before = ring->freeSpace();
    p.paramMap.at(2)->value = 0.25f;

    pm->loadFactoryPreset(p, *ring, *names, "Sweeps", "K35 LPF.plenx");
    pm->loadInit(p, *ring, *names);
    EXPECT_EQ(ring->freeSpace(), before);
    EXPECT_EQ(p.paramMap.at(2)->value, 0.25f) << "the editor's patch keeps what the engine has";
    EXPECT_TRUE(loaded.empty());

    for (int i = 0; i < 10; ++i)
        ring->pop();
    pm->loadFactoryPreset(p, *ring, *names, "Sweeps", "K35 LPF.plenx");
    EXPECT_EQ(loaded, std::vector<std::string>{"K35 LPF"});
}
