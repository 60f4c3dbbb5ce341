/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

// Test helpers: environment variables set for one scope, and a temporary home
// folder that HOME points at while it lives (the real home is never touched).

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace plenna_test
{
/** Sets (or, for nullptr, unsets) an environment variable and restores it at the end of the scope. */
class ScopedEnv
{
  public:
    ScopedEnv(const char *name, const char *value) : name(name)
    {
        if (auto old = std::getenv(name))
            previous = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (previous)
            setenv(name.c_str(), previous->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

  private:
    std::string name;
    std::optional<std::string> previous;
};

/** A fresh folder under the system's temporary folder, set as HOME; removed with everything in it. */
class TempHome
{
  public:
    TempHome() : path(makeFolder()), home("HOME", path.c_str()), config("XDG_CONFIG_HOME", nullptr) {}
    ~TempHome()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }

    /** Writes a file below the home, creating its folders. */
    void write(const std::filesystem::path &relative, const std::string &text) const
    {
        auto file = path / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    std::filesystem::path path;

  private:
    static std::filesystem::path makeFolder()
    {
        auto pattern = (std::filesystem::temp_directory_path() / "plenna-home-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary home");
        return std::filesystem::canonical(pattern);
    }

    ScopedEnv home;
    ScopedEnv config;
};
} // namespace plenna_test
