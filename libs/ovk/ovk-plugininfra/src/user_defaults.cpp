/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/plugininfra/user_defaults.h"
#include "ovk/plugininfra/xml_document.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>

namespace ovk::plugininfra::defaults::detail
{
// Reads a base-10 integer from the start of the text. Leading blanks and trailing characters are
// accepted, so "12abc" gives 12. No digits, a long overflow or a value outside int give nothing.
// errno is cleared first because strtol only sets it on a range error.
std::optional<int> parseInt(const std::string &text)
{
    const char *start = text.c_str();
    char *end = nullptr;
    errno = 0;
    long v = std::strtol(start, &end, 10);
    if (end == start || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return std::nullopt;
    return (int)v;
}

namespace
{
std::optional<int> intAttribute(const TiXmlElement *e, const char *name)
{
    auto text = e->Attribute(name);
    if (!text)
        return std::nullopt;
    return parseInt(text);
}

/** A "default" element, or nothing when it lacks what its type needs. */
std::optional<StoredDefault> readEntry(const TiXmlElement *e)
{
    // Every entry needs an integer type and a key. Type 3 holds two integers, and any other type
    // holds one text value.
    auto type = intAttribute(e, "type");
    auto key = e->Attribute("key");
    if (!type || !key)
        return std::nullopt;
    StoredDefault d;
    d.type = *type;
    d.name = key;
    if (d.type == 3)
    {
        auto first = intAttribute(e, "firstvalue");
        auto second = intAttribute(e, "secondvalue");
        if (!first || !second)
            return std::nullopt;
        d.firstValue = *first;
        d.secondValue = *second;
    }
    else
    {
        auto value = e->Attribute("value");
        if (!value)
            return std::nullopt;
        d.value = value;
    }
    return d;
}
} // namespace

// If the file is missing, or its existence cannot be checked, the default-constructed result comes
// back unchanged. The load result is not examined; what counts is whether a defaults element is
// found in whatever was parsed.
FileRead readFile(const fs::path &file)
{
    FileRead result;
    std::error_code ec;
    if (!fs::exists(file, ec))
        return result;

    TiXmlDocument doc;
    xml::loadFile(doc, file);

    // FirstChild looks for a node by that name, so a declaration or comment before it does not get
    // in the way.
    auto node = doc.FirstChild("defaults");
    auto defaults = node ? node->ToElement() : nullptr;
    if (!defaults)
    {
        result.status = FileRead::NoDefaultsElement;
        return result;
    }
    auto version = defaults->Attribute("version");
    // Only version "1" is read. Any other version is reported along with its text, and a missing
    // attribute leaves the version empty.
    if (!version || std::string(version) != "1")
    {
        result.status = FileRead::OtherVersion;
        if (version)
            result.version = version;
        return result;
    }
    // An entry that lacks what its type needs is skipped, and the rest of the file is still read.
    for (auto e = defaults->FirstChildElement("default"); e; e = e->NextSiblingElement("default"))
        if (auto d = readEntry(e))
            result.entries.push_back(*d);
    result.status = FileRead::Read;
    return result;
}

// Writes version 1 in the shape readFile expects. For example, name "zoom", type 1, value "1.5"
// gives <default key="zoom" value="1.5" type="1"/>, while type 3 entries get firstvalue and
// secondvalue instead of value.
std::string formatFile(const std::vector<StoredDefault> &entries)
{
    std::ostringstream out;
    out << "<?xml version = \"1.0\" encoding = \"UTF-8\" ?>\n"
        << "<!-- User Defaults for Brintel Synthesizer -->\n"
        << "<defaults version=\"1\">\n";
    for (const auto &e : entries)
    {
        out << "  <default key=\"" << e.name << "\" ";
        if (e.type == 3)
            out << "firstvalue=\"" << e.firstValue << "\" secondvalue=\"" << e.secondValue << "\"";
        else
            out << "value=\"" << e.value << "\"";
        out << " type=\"" << e.type << "\"/>\n";
    }
    out << "</defaults>\n";
    return out.str();
}
} // namespace ovk::plugininfra::defaults::detail
