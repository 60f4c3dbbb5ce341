/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "ovk/plugininfra/paths.h"
#include "temp_home.h"

namespace paths = ovk::plugininfra::paths;
namespace fs = std::filesystem;

// With HOME unset, homePath and both lookups built on it throw std::runtime_error instead of
// returning an empty or relative path. An empty HOME is then refused the same way, and the exact
// message is pinned.
TEST(HomePath, FailsWithoutAUsableHome)
{
    plenna_test::ScopedEnv home("HOME", nullptr);
    EXPECT_THROW(paths::homePath(), std::runtime_error);
    EXPECT_THROW(paths::lookupXdgUserPath("XDG_DOCUMENTS_DIR"), std::runtime_error);
    EXPECT_THROW(paths::bestDocumentsVendorFolderPathFor("Quorvel", "Plenna"), std::runtime_error);

    plenna_test::ScopedEnv empty("HOME", "");
    try
    {
        paths::homePath();
        // FAIL is reached only if homePath returns, so an empty HOME that is accepted is reported
        // instead of passing silently.
        FAIL() << "an empty HOME must fail";
    }
    catch (const std::runtime_error &e)
    {
        EXPECT_STREQ(e.what(), "The environment variable HOME is unset or empty");
    }
}

// Each row feeds one user-dirs text through a stream. Spaces around the key and '=' are allowed,
// and only a leading $HOME is replaced, as plain text: "$HOMEDIR/x" becomes "/home/uDIR/x", while
// "docs/$HOME" stays literal. Unquoted, unterminated or ':' lines, comments, longer keys and other
// keys are skipped, and the first valid line wins. No match gives an empty path.
TEST(XdgUserDirs, ParsesTheLinesOfTheTable)
{
    plenna_test::ScopedEnv home("HOME", "/home/u");
    struct Case
    {
        const char *text;
        const char *expected;
    } cases[] = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "/home/u/Docs"},
        {"XDG_DOCUMENTS_DIR  =  \"$HOME/Docs\"", "/home/u/Docs"},
        {"\t XDG_DOCUMENTS_DIR=\"/data/docs\"\n", "/data/docs"},
        {"XDG_DOCUMENTS_DIR=\"$HOMEDIR/x\"\n", "/home/uDIR/x"},
        {"XDG_DOCUMENTS_DIR=\"docs/$HOME\"\n", "docs/$HOME"},
        {"XDG_DOCUMENTS_DIR=$HOME/a\nXDG_DOCUMENTS_DIR=\"/b\"\n", "/b"},
        {"XDG_DOCUMENTS_DIR=\"/unterminated\nXDG_DOCUMENTS_DIR=\"/b\"\n", "/b"},
        {"XDG_DOCUMENTS_DIR: \"/a\"\nXDG_DOCUMENTS_DIR=\"/b\"\n", "/b"},
        {"\n#comment\nXDG_DOCUMENTS_DIR=\"/c\"\n", "/c"},
        {"# XDG_DOCUMENTS_DIR=\"/no\"\nXDG_DOCUMENTS_DIR=\"/c\"\n", "/c"},
        {"XDG_DOCUMENTS_DIRX=\"/no\"\n", ""},
        {"XDG_MUSIC_DIR=\"/m\"\n", ""},
        {"XDG_DOCUMENTS_DIR=\"/first\"\nXDG_DOCUMENTS_DIR=\"/second\"\n", "/first"},
        {"XDG_DOCUMENTS_DIR=\"a\\\"b\"\n", "a\\"},
        {"XDG_DOCUMENTS_DIR=\"/eof", ""},
        {"", ""},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.text);
        std::istringstream in(c.text);
        EXPECT_EQ(paths::lookupXdgUserPathWithStream("XDG_DOCUMENTS_DIR", in).string(), c.expected);
    }

    // A stream already in a failed state gives an empty path although its text holds a valid line.
    std::istringstream failed("XDG_DOCUMENTS_DIR=\"/a\"\n");
    failed.setstate(std::ios::failbit);
    EXPECT_TRUE(paths::lookupXdgUserPathWithStream("XDG_DOCUMENTS_DIR", failed).empty());
}

// Two user-dirs files with different answers show which one was read. A non-empty XDG_CONFIG_HOME
// wins. Unset or empty falls back to $HOME/.config. A set XDG_CONFIG_HOME without the file gives
// an empty path and does not fall back.
TEST(XdgUserDirs, FindsTheFileThroughXdgConfigHome)
{
    plenna_test::TempHome home;
    home.write(".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/FromHome\"\n");
    home.write("cfg/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/from/config\"\n");
    {
        plenna_test::ScopedEnv cfg("XDG_CONFIG_HOME", (home.path / "cfg").c_str());
        EXPECT_EQ(paths::lookupXdgUserPath("XDG_DOCUMENTS_DIR"), fs::path("/from/config"));
    }
    // The cast gives the initializer list one element type, const char *, so nullptr and "" can
    // share the loop.
    for (const char *unsetOrEmpty : {(const char *)nullptr, ""})
    {
        plenna_test::ScopedEnv cfg("XDG_CONFIG_HOME", unsetOrEmpty);
        EXPECT_EQ(paths::lookupXdgUserPath("XDG_DOCUMENTS_DIR"), home.path / "FromHome");
    }
    plenna_test::ScopedEnv cfg("XDG_CONFIG_HOME", (home.path / "missing").c_str());
    EXPECT_TRUE(paths::lookupXdgUserPath("XDG_DOCUMENTS_DIR").empty());
}

// The rows fix the order of choice. An absolute XDG_DOCUMENTS_DIR entry, with the product
// appended, beats every existing folder. A relative entry, or none, falls through to existing
// folders: hidden vendor/product first, then Documents/vendor/product, then Documents with the
// product appended. When nothing exists, the hidden vendor folder is the default.
TEST(UserFolder, ResolvesFromUserDirsAndExistingFolders)
{
    struct Case
    {
        const char *name;
        const char *userDirs; // nullptr: no user-dirs file
        std::vector<const char *> folders;
        const char *expected; // below the temporary home, or absolute when it starts with '/'
    } cases[] = {
        {"documents entry", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", {}, "Docs/Plenna"},
        {"documents entry beats the hidden folder", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n",
         {".Quorvel/Plenna", "Documents/Quorvel/Plenna"}, "Docs/Plenna"},
        {"absolute documents entry", "XDG_DOCUMENTS_DIR=\"/elsewhere/docs\"\n", {}, "/elsewhere/docs/Plenna"},
        {"relative documents entry is ignored", "XDG_DOCUMENTS_DIR=\"Docs\"\n", {"Documents"},
         "Documents/Plenna"},
        {"other keys only", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", {"Documents"}, "Documents/Plenna"},
        {"hidden vendor folder first", nullptr, {".Quorvel/Plenna", "Documents/Quorvel/Plenna"},
         ".Quorvel/Plenna"},
        {"documents vendor folder", nullptr, {"Documents/Quorvel/Plenna"}, "Documents/Quorvel/Plenna"},
        {"documents folder", nullptr, {"Documents"}, "Documents/Plenna"},
        {"nothing exists", nullptr, {}, ".Quorvel/Plenna"},
        {"hidden vendor without product", nullptr, {".Quorvel"}, ".Quorvel/Plenna"},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets its own temporary home, so folders made by one row cannot affect the
        // next.
        plenna_test::TempHome home;
        if (c.userDirs)
            home.write(".config/user-dirs.dirs", c.userDirs);
        for (auto f : c.folders)
            fs::create_directories(home.path / f);
        // Relative expectations are joined to this case's home path.
        auto expected = c.expected[0] == '/' ? fs::path(c.expected) : home.path / c.expected;
        EXPECT_EQ(paths::bestDocumentsVendorFolderPathFor("Quorvel", "Plenna"), expected);
        // "Docs" is named only in user-dirs entries and never created by a row, so finding it
        // would mean the lookup made a folder.
        EXPECT_FALSE(fs::exists(home.path / "Docs")) << "nothing may be created";
    }
}

// With an empty vendor, the vendor level drops out of every candidate. The default becomes the
// hidden product folder, and Documents/product is taken once it exists.
TEST(UserFolder, EmptyVendorLeavesItOut)
{
    plenna_test::TempHome home;
    EXPECT_EQ(paths::bestDocumentsVendorFolderPathFor("", "Plenna"), home.path / ".Plenna");
    fs::create_directories(home.path / "Documents" / "Plenna");
    EXPECT_EQ(paths::bestDocumentsVendorFolderPathFor("", "Plenna"), home.path / "Documents" / "Plenna");
}

// XDG_DATA_HOME/vendor/product is used when the variable is set. When it is empty,
// $HOME/.local/share is used, with an empty vendor left out. With the third argument false and a
// vendor with no folder, the path falls under installPrefix/share.
TEST(SharedFolders, FollowTheDataHomeAndTheLibraryFile)
{
    plenna_test::TempHome home;
    {
        plenna_test::ScopedEnv data("XDG_DATA_HOME", "/xdg/data");
        EXPECT_EQ(paths::bestLibrarySharedVendorFolderPathFor("Quorvel", "Plenna", true),
                  fs::path("/xdg/data/Quorvel/Plenna"));
    }
    plenna_test::ScopedEnv data("XDG_DATA_HOME", "");
    EXPECT_EQ(paths::bestLibrarySharedVendorFolderPathFor("", "Plenna", true),
              home.path / ".local/share/Plenna");
    EXPECT_EQ(paths::bestLibrarySharedVendorFolderPathFor("NoSuchVendor", "Plenna", false),
              fs::path(paths::installPrefix) / "share/NoSuchVendor/Plenna");
    // The path reported for the library binary must name a file that exists.
    EXPECT_TRUE(fs::exists(paths::sharedLibraryBinaryPath()));
}
