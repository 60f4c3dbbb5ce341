/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

// Double-valued attributes of patch texts. TinyXML's own conversions follow the
// process locale, so a decimal-comma locale would write "0,5" and read it back as 0.
// These use the classic locale whatever the process locale; patch code uses them in
// place of the library's double attribute calls. They keep no shared state.

#include <optional>
#include <string>
#include <tinyxml.h>

namespace ovk::plugininfra::patch_support
{
/** Fixed notation, `decimals` digits after the point (always a point), cut to at most 63 characters. */
std::string doubleToXmlText(double v, int decimals = 6);

/**
 * A 32-bit value as an attribute text that reads back (through doubleFromXmlText,
 * narrowed to float) as the same bits: six decimals, as every patch text has always
 * held them, whenever those suffice; otherwise the fewest further decimals that do,
 * still in fixed notation and within 63 characters. Six decimals cannot hold every
 * value below about 16, and a host expects a saved state to give back exactly what
 * it set. Values that are not finite are written as the stream writes them ("nan",
 * "inf") and do not read back.
 */
std::string floatToXmlText(float v);

/**
 * The longest leading number of text (leading blanks skipped, the rest ignored, so
 * "1.5abc" reads 1.5). Nothing when there is no number, for "inf" and "nan", and for
 * numbers out of double range.
 */
std::optional<double> doubleFromXmlText(const char *text);

/** Creates or replaces the attribute with floatToXmlText(v). */
void setFloatAttribute(TiXmlElement &el, const char *name, float v);

/** TIXML_SUCCESS with *out set, TIXML_NO_ATTRIBUTE, or TIXML_WRONG_TYPE (out untouched). */
int queryDoubleAttribute(const TiXmlElement &el, const char *name, double *out);
} // namespace ovk::plugininfra::patch_support
