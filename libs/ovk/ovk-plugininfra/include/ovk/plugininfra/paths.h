/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <filesystem>
#include <istream>
#include <string>

// Where the user's files live. Every function reads the environment and the
// file system at the moment it is called; none keeps state or creates folders.
namespace ovk::plugininfra::paths
{
namespace fs = std::filesystem;

/**
 * The value of HOME. Throws std::runtime_error ("The environment variable HOME
 * is unset or empty") when it is unset or empty.
 */
fs::path homePath();

/**
 * The value the XDG user-dirs text in `stream` gives for `key`; a leading
 * "$HOME" is replaced by homePath(). Empty when the key has no complete entry
 * or the stream is not readable. Throws what homePath throws when a value
 * begins with "$HOME".
 */
fs::path lookupXdgUserPathWithStream(const char *key, std::istream &stream);

/**
 * The value that the user-dirs file ($XDG_CONFIG_HOME/user-dirs.dirs, else
 * ~/.config/user-dirs.dirs) gives for `key`, or an empty path. Always asks
 * homePath() first, so an unset HOME throws even when it would not be needed.
 */
fs::path lookupXdgUserPath(const char *key);

/**
 * The per-user folder for `product`: inside the XDG documents folder when the
 * user-dirs file names an absolute one, else the first existing of
 * ~/.vendor/product and ~/Documents/vendor/product, else ~/Documents/product
 * when ~/Documents exists, else ~/.vendor/product. Creates nothing.
 * Throws what homePath throws, and file-system errors of the folder tests.
 */
fs::path bestDocumentsVendorFolderPathFor(const std::string &vendor, const std::string &product);

/** The shared-library file that holds this code. Throws std::runtime_error when unknown. */
fs::path sharedLibraryBinaryPath();

/**
 * A folder for shared data: at user level $XDG_DATA_HOME/vendor/product or
 * ~/.local/share/vendor/product (throws what homePath throws); at system level
 * the first existing of <install prefix>/share/vendor/product and
 * /usr/share/vendor/product, else the first of them.
 */
fs::path bestLibrarySharedVendorFolderPathFor(const std::string &vendor, const std::string &product,
                                              bool userLevel);

/** The install prefix the library was built for. */
extern const char *installPrefix;
} // namespace ovk::plugininfra::paths
