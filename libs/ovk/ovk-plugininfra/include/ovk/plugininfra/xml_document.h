/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <filesystem>
#include <tinyxml.h>

// Loading and saving a TinyXML document by file-system path (TinyXML itself
// only takes narrow file names). Main thread; no shared state.
namespace ovk::plugininfra::xml
{
/**
 * Clears `doc`, names it after `path` and parses the file. False when the file
 * is missing or empty (no error state set), cannot be opened (error 2,
 * "Failed to open file"), is read short, or does not parse cleanly; whatever
 * the parser built before a fault stays in `doc`. Never throws.
 */
bool loadFile(TiXmlDocument &doc, const std::filesystem::path &path,
              TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);

/** Writes `doc` in TinyXML's compact stream form, replacing the file. False when it cannot be opened. */
bool saveFile(const TiXmlDocument &doc, const std::filesystem::path &path);
} // namespace ovk::plugininfra::xml
