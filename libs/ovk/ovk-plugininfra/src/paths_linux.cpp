/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/plugininfra/paths.h"

#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <stdexcept>

namespace ovk::plugininfra::paths
{
namespace
{
// An environment variable set to the empty string counts as unset.
const char *nonEmptyEnv(const char *name)
{
    auto v = std::getenv(name);
    return (v && *v) ? v : nullptr;
}

// An empty vendor adds no folder level: vendor "" and product P under base B give B/P.
fs::path joinVendorProduct(fs::path base, const std::string &vendor, const std::string &product)
{
    if (!vendor.empty())
        base /= vendor;
    return base / product;
}
} // namespace

// Throws when HOME is unset or empty, so the lookups below that call it throw in that case too.
fs::path homePath()
{
    auto home = nonEmptyEnv("HOME");
    if (!home)
        throw std::runtime_error("The environment variable HOME is unset or empty");
    return fs::path(home);
}

// Scans a user-dirs.dirs stream for a KEY="value" line and returns the value of the first matching
// line whose value ends in a closing quote. It returns an empty path when the stream has already
// failed or no line matches. For example, XDG_DOCUMENTS_DIR="$HOME/Docs" gives the home folder
// followed by /Docs.
fs::path lookupXdgUserPathWithStream(const char *key, std::istream &stream)
{
    if (stream.fail())
        return {};

    constexpr auto eof = std::char_traits<char>::eof();
    int c = stream.get();
    auto isBlank = [](int ch) { return ch == ' ' || ch == '\t'; };
    auto skipBlanks = [&]() {
        while (isBlank(c))
            c = stream.get();
    };
    // Leaves c on the first character of the next line, so the outer loop starts each line afresh.
    auto skipRestOfLine = [&]() {
        while (c != eof && c != '\n')
            c = stream.get();
        if (c == '\n')
            c = stream.get();
    };

    const std::string wanted(key);
    while (c != eof)
    {
        skipBlanks();
        std::string name;
        // The name ends at a blank, '=' or line end; blanks may come before it and around the '='.
        while (c != eof && !isBlank(c) && c != '=' && c != '\n')
        {
            name.push_back((char)c);
            c = stream.get();
        }
        if (name != wanted)
        {
            skipRestOfLine();
            continue;
        }
        skipBlanks();
        if (c != '=')
        {
            skipRestOfLine();
            continue;
        }
        c = stream.get();
        skipBlanks();
        if (c != '"')
        {
            skipRestOfLine();
            continue;
        }
        c = stream.get();
        std::string value;
        while (c != eof && c != '"' && c != '\n')
        {
            value.push_back((char)c);
            // Only a leading $HOME is expanded, and only once, because the check fires as the
            // fifth character arrives.
            if (value.size() == 5 && value == "$HOME")
                value = homePath().string();
            c = stream.get();
        }
        // A value cut off by the line end or the end of the stream is not taken, and the search
        // goes on with the next line.
        if (c == '"')
            return fs::path(value);
        skipRestOfLine();
    }
    return {};
}

// Reads XDG_CONFIG_HOME when it is set and not empty, otherwise ~/.config, and a missing file
// gives an empty path. homePath runs first, so an unset HOME throws even when XDG_CONFIG_HOME is
// set.
fs::path lookupXdgUserPath(const char *key)
{
    auto home = homePath();
    auto configHome = nonEmptyEnv("XDG_CONFIG_HOME");
    auto file = (configHome ? fs::path(configHome) : home / ".config") / "user-dirs.dirs";
    std::ifstream stream(file);
    if (!stream.is_open())
        return {};
    return lookupXdgUserPathWithStream(key, stream);
}

fs::path bestDocumentsVendorFolderPathFor(const std::string &vendor, const std::string &product)
{
    // A relative documents entry would land in whatever folder the host was
    // started from, so only an absolute one counts.
    auto documents = lookupXdgUserPath("XDG_DOCUMENTS_DIR");
    if (!documents.empty() && documents.is_absolute())
        return documents / product;

    // With vendor V and product P the order is ~/.V/P, then ~/Documents/V/P, then ~/Documents/P,
    // each only if it exists. If none exists, it falls back to ~/.V/P.
    auto home = homePath();
    auto hidden = vendor.empty() ? home / ("." + product) : home / ("." + vendor) / product;
    auto documentsVendor = joinVendorProduct(home / "Documents", vendor, product);

    if (fs::is_directory(hidden))
        return hidden;
    if (fs::is_directory(documentsVendor))
        return documentsVendor;
    if (fs::is_directory(home / "Documents"))
        return home / "Documents" / product;
    return hidden;
}

fs::path sharedLibraryBinaryPath()
{
    Dl_info info{};
    // The address of this function finds the shared object that contains it, so the path is that
    // of the plug-in binary, not the host's.
    if (dladdr(reinterpret_cast<void *>(&sharedLibraryBinaryPath), &info) == 0 ||
        !info.dli_fname || !*info.dli_fname)
        throw std::runtime_error("Failed to retrieve shared object file name");
    return fs::path(info.dli_fname);
}

fs::path bestLibrarySharedVendorFolderPathFor(const std::string &vendor, const std::string &product,
                                              bool userLevel)
{
    // At user level it follows XDG_DATA_HOME, otherwise ~/.local/share, without checking that the
    // folder exists. HOME must be set even when XDG_DATA_HOME is.
    if (userLevel)
    {
        auto home = homePath();
        if (auto dataHome = nonEmptyEnv("XDG_DATA_HOME"))
            return joinVendorProduct(fs::path(dataHome), vendor, product);
        return joinVendorProduct(home / ".local" / "share", vendor, product);
    }
    // At system level it prefers the install prefix, then /usr/share, and falls back to the prefix
    // path when neither exists.
    auto local = joinVendorProduct(fs::path(installPrefix) / "share", vendor, product);
    auto system = joinVendorProduct(fs::path("/usr") / "share", vendor, product);
    if (fs::is_directory(local))
        return local;
    if (fs::is_directory(system))
        return system;
    return local;
}
} // namespace ovk::plugininfra::paths
