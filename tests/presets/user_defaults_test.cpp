/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

#include "ovk/plugininfra/user_defaults.h"
#include "ovk/plugininfra/xml_document.h"
#include "temp_home.h"

namespace fs = std::filesystem;
using namespace ovk::plugininfra;

namespace
{
// The order of these five keys matches the names array in keyName and the 5 given to Provider.
enum class Key
{
    useLightSkin,
    zoomLevel,
    useSoftwareRenderer,
    useLowCpuGraphics,
    modelConfigMode
};

// Gives the attribute name a key is stored under in the file, indexing by the enum's value, so a
// new enumerator needs a name at the same position.
std::string keyName(Key k)
{
    static const char *names[] = {"useLightSkin", "zoomLevel", "useSoftwareRenderer",
                                  "useLowCpuGraphics", "modelConfigMode"};
    return names[(int)k];
}

// One report made through the store's error callback.
struct Error
{
    std::string message, title;
};

/** A store over a temporary user folder that records what it reports. */
struct DefaultsFixture : ::testing::Test
{
    // Members are built in order, so HOME already points at the fresh folder when root is derived
    // from its path.
    plenna_test::TempHome home;
    fs::path root = home.path / "Plenna";
    // Collects reports from every store this fixture makes; most tests expect it to stay empty.
    std::vector<Error> errors;

    // The store gets the folder, the application name, keyName and a callback that appends to
    // errors. initMaps runs before readDefaultsFile(false) so the file is read at construction.
    // Several stores may live at once over the same folder.
    std::unique_ptr<defaults::Provider<Key, 5>> makeStore(const fs::path &at)
    {
        auto p = std::make_unique<defaults::Provider<Key, 5>>(
            at, "Plenna", keyName,
            [this](const std::string &m, const std::string &t) { errors.push_back({m, t}); });
        p->initMaps();
        p->readDefaultsFile(false);
        return p;
    }
    std::unique_ptr<defaults::Provider<Key, 5>> makeStore() { return makeStore(root); }

    fs::path file() const { return root / "PlennaUserDefaults.xml"; }
    // Reads the whole file in binary so tests can compare exact bytes, newlines included.
    std::string fileText() const
    {
        std::ifstream in(file(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // home.write takes a path below the home, so the file's absolute path is made relative first;
    // its folders are created as needed.
    void writeFile(const std::string &body) const
    {
        home.write(fs::relative(file(), home.path), body);
    }
};
} // namespace

// A query leaves the disk as it was, and the first update creates both the folder and the file. In
// the expected text useLightSkin comes before zoomLevel although zoomLevel was set first, so the
// order of updates does not set the order of elements.
TEST_F(DefaultsFixture, FreshFolderGivesDefaultsAndTheFirstUpdateCreatesTheFile)
{
    auto store = makeStore();
    EXPECT_EQ(store->getUserDefaultValue(Key::zoomLevel, 100), 100);
    EXPECT_FALSE(fs::exists(root)) << "a query creates nothing";

    store->updateUserDefaultValue(Key::zoomLevel, 125);
    store->updateUserDefaultValue(Key::useLightSkin, 1);
    EXPECT_EQ(fileText(), "<?xml version = \"1.0\" encoding = \"UTF-8\" ?>\n"
                          "<!-- User Defaults for Brintel Synthesizer -->\n"
                          "<defaults version=\"1\">\n"
                          "  <default key=\"useLightSkin\" value=\"1\" type=\"2\"/>\n"
                          "  <default key=\"zoomLevel\" value=\"125\" type=\"2\"/>\n"
                          "</defaults>\n");
    EXPECT_TRUE(errors.empty());
    TiXmlDocument doc;
    // Beyond the exact text, the file must also load through the XML helper.
    EXPECT_TRUE(xml::loadFile(doc, file())) << "the written file is clean XML";

    // A new store reads back what the first wrote; a key never written, useLowCpuGraphics, returns
    // the caller's default of 2.
    auto again = makeStore();
    EXPECT_EQ(again->getUserDefaultValue(Key::zoomLevel, 100), 125);
    EXPECT_EQ(again->getUserDefaultValue(Key::useLightSkin, 0), 1);
    EXPECT_EQ(again->getUserDefaultValue(Key::useLowCpuGraphics, 2), 2);

    // A negative value has to survive a write and a fresh read.
    again->updateUserDefaultValue(Key::modelConfigMode, -3);
    EXPECT_EQ(makeStore()->getUserDefaultValue(Key::modelConfigMode, 0), -3);
    // After three updates, root may hold only the defaults file, with no temporary file left
    // beside it.
    std::vector<fs::path> leftovers;
    for (auto &e : fs::directory_iterator(root))
        leftovers.push_back(e.path().filename());
    EXPECT_EQ(leftovers, std::vector<fs::path>{"PlennaUserDefaults.xml"}) << "no temporary file stays";
}

// Both stores exist before either writes, so the second store's write has to keep zoomLevel, which
// it never read at construction; the third store sees both values.
TEST_F(DefaultsFixture, UpdatesKeepWhatAnotherInstanceWrote)
{
    auto first = makeStore();
    auto second = makeStore();
    first->updateUserDefaultValue(Key::zoomLevel, 150);
    second->updateUserDefaultValue(Key::useLightSkin, 1);
    auto third = makeStore();
    EXPECT_EQ(third->getUserDefaultValue(Key::zoomLevel, 100), 150);
    EXPECT_EQ(third->getUserDefaultValue(Key::useLightSkin, 0), 1);
}

// For each case the file is replaced, a new store built and two keys queried. For example, "
// 42abc" gives 42 because the blank and the trailing letters are ignored, "99999999999" exceeds
// int and falls back to 100, and the cut-short file still yields the 90 parsed before the break.
TEST_F(DefaultsFixture, DamagedFilesNeverFailAndFallBackToDefaults)
{
    struct Case
    {
        const char *name;
        const char *text;
        int zoom;  // what a query for zoomLevel with default 100 gives
        int light; // the same for useLightSkin with default 0
    } cases[] = {
        {"value with a leading blank and trailing letters", "<defaults version=\"1\"><default key=\"zoomLevel\" value=\" 42abc\" type=\"2\"/></defaults>", 42, 0},
        {"non-numeric value", "<defaults version=\"1\"><default key=\"zoomLevel\" value=\"abc\" type=\"2\"/></defaults>", 100, 0},
        {"out of int range", "<defaults version=\"1\"><default key=\"zoomLevel\" value=\"99999999999\" type=\"2\"/></defaults>", 100, 0},
        {"missing value", "<defaults version=\"1\"><default key=\"zoomLevel\" type=\"2\"/><default key=\"useLightSkin\" value=\"1\" type=\"2\"/></defaults>", 100, 1},
        {"missing type", "<defaults version=\"1\"><default key=\"zoomLevel\" value=\"90\"/></defaults>", 100, 0},
        {"non-numeric type", "<defaults version=\"1\"><default key=\"zoomLevel\" value=\"90\" type=\"two\"/></defaults>", 100, 0},
        {"missing key", "<defaults version=\"1\"><default value=\"90\" type=\"2\"/></defaults>", 100, 0},
        {"unknown key", "<defaults version=\"1\"><default key=\"colour\" value=\"90\" type=\"2\"/></defaults>", 100, 0},
        {"type 3 is no integer setting", "<defaults version=\"1\"><default key=\"zoomLevel\" firstvalue=\"1\" secondvalue=\"2\" type=\"3\"/></defaults>", 100, 0},
        {"later element wins", "<defaults version=\"1\"><default key=\"zoomLevel\" value=\"90\" type=\"2\"/><default key=\"zoomLevel\" value=\"110\" type=\"2\"/></defaults>", 110, 0},
        {"no defaults element", "<settings version=\"1\"/>", 100, 0},
        {"not XML", "\x01\x02 garbage <<<", 100, 0},
        {"cut short", "<defaults version=\"1\"><default key=\"zoomLevel\" value=\"90\" type=\"2\"/><default key=\"useLig", 90, 0},
        {"empty file", "", 100, 0},
    };
    // errors is shared across cases, so each iteration's check also covers every earlier case.
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        writeFile(c.text);
        auto store = makeStore();
        EXPECT_EQ(store->getUserDefaultValue(Key::zoomLevel, 100), c.zoom);
        EXPECT_EQ(store->getUserDefaultValue(Key::useLightSkin, 0), c.light);
        EXPECT_TRUE(errors.empty());
    }
}

// A type 3 entry holds firstvalue and secondvalue and does not answer an integer query. It still
// has to survive the rewrite caused by updating another key.
TEST_F(DefaultsFixture, TypeThreeEntriesAreWrittenBack)
{
    writeFile("<defaults version=\"1\"><default key=\"zoomLevel\" firstvalue=\"3\" secondvalue=\"-4\" type=\"3\"/></defaults>");
    auto store = makeStore();
    store->updateUserDefaultValue(Key::useLightSkin, 1);
    EXPECT_NE(fileText().find("  <default key=\"zoomLevel\" firstvalue=\"3\" secondvalue=\"-4\" type=\"3\"/>\n"),
              std::string::npos)
        << fileText();
    EXPECT_EQ(makeStore()->getUserDefaultValue(Key::zoomLevel, 100), 100);
}

// A file whose version is not 1 is reported each time it is read, its values are ignored, and an
// update leaves it byte for byte as it was.
TEST_F(DefaultsFixture, AnotherVersionIsReportedAtEachReadAndNeverReplaced)
{
    const std::string v2 = "<defaults version=\"2\"><default key=\"zoomLevel\" value=\"150\" type=\"2\"/></defaults>";
    writeFile(v2);
    auto store = makeStore();
    EXPECT_EQ(store->getUserDefaultValue(Key::zoomLevel, 100), 100);
    EXPECT_EQ(store->getUserDefaultValue(Key::zoomLevel, 100), 100);
    // Three reports: one from construction and one from each query.
    ASSERT_EQ(errors.size(), 3u) << "construction read and both queries";
    EXPECT_EQ(errors[0].message, "This version of Plenna reads only version 1 defaults. Your user "
                                 "defaults version is 2. Defaults will be ignored!");
    EXPECT_EQ(errors[0].title, "File Version Error");

    store->updateUserDefaultValue(Key::useLightSkin, 1);
    EXPECT_EQ(fileText(), v2);
}

// Unlike another version, a missing version is repaired: the next update rewrites the file, and a
// new store then reads the 90.
TEST_F(DefaultsFixture, AMissingVersionIsReportedAndTheFileRepaired)
{
    writeFile("<defaults><default key=\"zoomLevel\" value=\"150\" type=\"2\"/></defaults>");
    auto store = makeStore();
    EXPECT_EQ(store->getUserDefaultValue(Key::zoomLevel, 100), 100);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].title, "File Version Error");
    store->updateUserDefaultValue(Key::zoomLevel, 90);
    EXPECT_EQ(makeStore()->getUserDefaultValue(Key::zoomLevel, 100), 90);
}

// The message names the full path the store tried to write.
TEST_F(DefaultsFixture, AnUnwritableFolderIsReportedAsNotSaved)
{
    // Nobody, root included, can create files in /proc/self.
    auto store = makeStore("/proc/self");
    store->updateUserDefaultValue(Key::zoomLevel, 125);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "Unable to open defaults file '/proc/self/PlennaUserDefaults.xml' for writing.");
    EXPECT_EQ(errors[0].title, "Defaults Not Saved");
}

TEST_F(DefaultsFixture, AFailedReplaceLeavesNoTemporaryBehind)
{
    // A folder takes the file's name, so putting the new file in place must fail.
    fs::create_directories(file());
    auto store = makeStore();
    store->updateUserDefaultValue(Key::zoomLevel, 125);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].title, "UserDefaults");
    // Only that folder remains in root, so no temporary file was left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);
}

TEST_F(DefaultsFixture, AnUncreatableRootIsAFileSystemError)
{
    // A plain file stands where the root folder would be created.
    home.write("Plenna", "a file where the folder should be");
    auto store = makeStore();
    store->updateUserDefaultValue(Key::zoomLevel, 125);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].title, "UserDefaults");
}

// The working folder is moved into the temporary home, so any file the store wrote relative to it
// would show up there.
TEST_F(DefaultsFixture, WithoutAUserFolderNothingIsWrittenRelativeToTheWorkingFolder)
{
    auto cwd = fs::current_path();
    fs::current_path(home.path);
    auto store = makeStore(fs::path());
    EXPECT_EQ(store->getUserDefaultValue(Key::zoomLevel, 100), 100);
    store->updateUserDefaultValue(Key::zoomLevel, 125);
    // The working folder is restored before the fatal assertion below, so a failure cannot leave
    // it changed.
    fs::current_path(cwd);
    EXPECT_TRUE(fs::is_empty(home.path));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].title, "Defaults Not Saved");
}

// A missing or empty file makes loadFile return false without setting an error. A loaded document
// takes the file's path as its value. A malformed file keeps the part parsed before the fault.
TEST(XmlDocument, LoadsAndSavesByPath)
{
    plenna_test::TempHome home;
    // A name with non-ASCII bytes checks that such paths reach the file system.
    auto file = home.path / "d\xc3\xa9j\xc3\xa0.xml";

    TiXmlDocument doc;
    EXPECT_FALSE(xml::loadFile(doc, file)) << "missing file";
    EXPECT_FALSE(doc.Error());

    home.write(file.filename(), "");
    EXPECT_FALSE(xml::loadFile(doc, file)) << "empty file";
    EXPECT_FALSE(doc.Error());

    home.write(file.filename(), "<a x=\"1\"><b/></a>");
    ASSERT_TRUE(xml::loadFile(doc, file));
    EXPECT_EQ(std::string(doc.Value()), file.string());
    ASSERT_NE(doc.FirstChildElement("a"), nullptr);
    EXPECT_STREQ(doc.FirstChildElement("a")->Attribute("x"), "1");

    auto copy = home.path / "copy.xml";
    ASSERT_TRUE(xml::saveFile(doc, copy));
    TiXmlDocument back;
    ASSERT_TRUE(xml::loadFile(back, copy));
    EXPECT_NE(back.FirstChildElement("a")->FirstChildElement("b"), nullptr);

    home.write(file.filename(), "<a><b></a>");
    EXPECT_FALSE(xml::loadFile(doc, file)) << "malformed";
    EXPECT_NE(doc.FirstChildElement("a"), nullptr) << "what was parsed before the fault stays";

    EXPECT_FALSE(xml::saveFile(doc, home.path / "no" / "such" / "folder.xml"));

    // Permission bits do not stop a process whose effective user id is 0, so the unreadable-file
    // check runs only for other users.
    if (geteuid() != 0)
    {
        fs::permissions(copy, fs::perms::none);
        EXPECT_FALSE(xml::loadFile(doc, copy));
        EXPECT_EQ(doc.ErrorId(), TiXmlBase::TIXML_ERROR_OPENING_FILE);
    }
}
