/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ovk/plugininfra/replace_file.h"

// The user-defaults store: a few integer settings kept in a small XML file in
// the user folder, shared by every instance of the plug-in. Main thread only;
// instances do not lock against each other: each update re-reads the file and
// the last writer's whole file stands.
namespace ovk::plugininfra::defaults
{
namespace fs = std::filesystem;

/** One setting as the file holds it. Type 2: an integer in `value`; type 3: a pair in the two ints. */
struct StoredDefault
{
    int type{0};
    std::string name;
    std::string value;
    int firstValue{0};
    int secondValue{0};
};

namespace detail
{
struct FileRead
{
    enum Status
    {
        Absent,
        NoDefaultsElement,
        OtherVersion,
        Read
    } status{Absent};
    /** The "version" text when status is OtherVersion; unset when the attribute is missing. */
    std::optional<std::string> version;
    /** The usable "default" elements, in document order. */
    std::vector<StoredDefault> entries;
};

/** Reads the defaults file; never throws on missing, damaged or unreadable files. */
FileRead readFile(const fs::path &file);
/** The whole file text for these settings, in the given order. */
std::string formatFile(const std::vector<StoredDefault> &entries);
/** A base-10 integer: leading white space allowed, trailing characters ignored; none when not a number or out of int range. */
std::optional<int> parseInt(const std::string &text);
} // namespace detail

/**
 * The store for the keys 0 to N-1 of the enumeration T. The owner calls
 * initMaps and readDefaultsFile after construction. A root folder that is not
 * absolute (no user folder could be found) stores nothing on disk: queries give
 * their defaults and updates report that they could not be saved.
 */
template <typename T, size_t N> struct Provider
{
    struct UserDefaultValue
    {
        int type{0};
        std::string keyName;
        T key{};
        std::string value;
        int firstValue{0};
        int secondValue{0};
    };

    using KeyToName = std::function<std::string(T)>;
    /** Told of every failure: message, then title. */
    using ErrorHandler = std::function<void(const std::string &, const std::string &)>;

    Provider(const fs::path &rootFolder, const std::string &productName, KeyToName keyToName,
             ErrorHandler errorHandler)
        : keyToName(std::move(keyToName)), errorHandler(std::move(errorHandler)),
          rootFolder(rootFolder), filePath(rootFolder / (productName + "UserDefaults.xml")),
          productName(productName)
    {
    }

    void initMaps()
    {
        if (!keyNames.empty())
            return;
        for (size_t i = 0; i < N; ++i)
            keyNames[(T)i] = keyToName((T)i);
        for (const auto &[key, name] : keyNames)
            keysByName[name] = key;
    }

    /** (Re)reads the file; without `force` only until it has been read once. */
    void readDefaultsFile(bool force)
    {
        if (haveRead && !force)
            return;
        initMaps();
        storedValues.clear();
        otherVersionOnDisk = false;
        if (!rootFolder.is_absolute())
            return;

        auto file = detail::readFile(filePath);
        switch (file.status)
        {
        case detail::FileRead::Absent:
            return;
        case detail::FileRead::NoDefaultsElement:
            haveRead = true;
            return;
        case detail::FileRead::OtherVersion:
            otherVersionOnDisk = file.version.has_value();
            errorHandler("This version of " + productName +
                             " reads only version 1 defaults. Your user defaults version is " +
                             file.version.value_or("") + ". Defaults will be ignored!",
                         "File Version Error");
            return;
        case detail::FileRead::Read:
            break;
        }
        for (auto &e : file.entries)
        {
            auto k = keysByName.find(e.name);
            if (k == keysByName.end())
                continue;
            storedValues[k->second] = {e.type, e.name, k->second, e.value, e.firstValue, e.secondValue};
        }
        haveRead = true;
    }

    /** The stored integer for `key`, else `defaultValue` (also for a stored text that is no number). */
    int getUserDefaultValue(T key, int defaultValue, bool readFirst = true)
    {
        if (readFirst)
            readDefaultsFile(false);
        auto s = storedValues.find(key);
        if (s == storedValues.end() || s->second.type != 2)
            return defaultValue;
        return detail::parseInt(s->second.value).value_or(defaultValue);
    }

    /** Stores `value` under `key` and rewrites the whole file. */
    void updateUserDefaultValue(T key, int value)
    {
        try
        {
            readDefaultsFile(true);
            // A file another release wrote keeps its settings; it is not cut down to this one.
            if (otherVersionOnDisk)
                return;
            if (!rootFolder.is_absolute())
            {
                reportUnwritable();
                return;
            }
            fs::create_directories(rootFolder);
            storedValues[key] = {2, keyNames[key], key, std::to_string(value), 0, 0};

            std::vector<StoredDefault> entries;
            for (const auto &[k, v] : storedValues)
                entries.push_back({v.type, keyNames[k], v.value, v.firstValue, v.secondValue});
            if (!replaceFile(filePath, detail::formatFile(entries)).replaced)
                reportUnwritable();
        }
        catch (const std::exception &e)
        {
            errorHandler(e.what(), "UserDefaults");
        }
    }

    KeyToName keyToName;
    ErrorHandler errorHandler;
    fs::path rootFolder;
    fs::path filePath;
    std::string productName;
    std::map<T, UserDefaultValue> storedValues;
    bool haveRead{false};
    std::map<T, std::string> keyNames;
    std::map<std::string, T> keysByName;
    /** The last read met a file of another version, which updates must leave alone. */
    bool otherVersionOnDisk{false};

  private:
    void reportUnwritable()
    {
        errorHandler("Unable to open defaults file '" + filePath.string() + "' for writing.",
                     "Defaults Not Saved");
    }
};
} // namespace ovk::plugininfra::defaults
