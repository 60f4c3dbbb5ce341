/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/plugininfra/patch-support/xml_numbers.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <ios>
#include <locale>
#include <sstream>

namespace ovk::plugininfra::patch_support
{
namespace
{
// The longest text a formatted number may take; doubleToXmlText cuts its output here.
constexpr size_t maxChars{63};

// Compares the bits rather than the values, so only an exact round trip counts.
bool readsBackAs(const std::string &text, float v)
{
    const auto back = doubleFromXmlText(text.c_str());
    return back && std::bit_cast<uint32_t>(static_cast<float>(*back)) == std::bit_cast<uint32_t>(v);
}
} // namespace

// Uses fixed notation in the classic locale, so a host's decimal comma never reaches the file. For
// example, 1.5 with 6 decimals gives "1.500000".
std::string doubleToXmlText(double v, int decimals)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::fixed << std::showpoint;
    out.precision(decimals);
    out << v;
    return out.str().substr(0, maxChars);
}

std::string floatToXmlText(float v)
{
    constexpr int usualDecimals{6};
    const auto usual = doubleToXmlText(static_cast<double>(v), usualDecimals);
    // Non-finite values return at once, since adding decimals would not change their text.
    if (!std::isfinite(v) || readsBackAs(usual, v))
        return usual;
    // Every finite float reads back from at most 9 significant digits, so the
    // smallest subnormal needs about 50 characters; the loop ends well inside the limit.
    for (int decimals = usualDecimals + 1;; ++decimals)
    {
        auto text = doubleToXmlText(static_cast<double>(v), decimals);
        // For example, 1e-7f prints as 0.000000 with six decimals, so decimals are added until the
        // text reads back to the same float.
        if (text.size() >= maxChars || readsBackAs(text, v))
            return text;
    }
}

// Parses in the classic locale. Empty or non-numeric text gives nothing, while characters after a
// leading number are ignored: "1.5abc" gives 1.5.
std::optional<double> doubleFromXmlText(const char *text)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double v{0};
    in >> v;
    if (in.fail())
        return std::nullopt;
    return v;
}

void setFloatAttribute(TiXmlElement &el, const char *name, float v)
{
    el.SetAttribute(name, floatToXmlText(v).c_str());
}

// Returns TinyXML's status codes, and leaves *out untouched unless the attribute exists and
// parses.
int queryDoubleAttribute(const TiXmlElement &el, const char *name, double *out)
{
    const char *text = el.Attribute(name);
    if (!text)
        return TIXML_NO_ATTRIBUTE;
    auto v = doubleFromXmlText(text);
    if (!v)
        return TIXML_WRONG_TYPE;
    *out = *v;
    return TIXML_SUCCESS;
}
} // namespace ovk::plugininfra::patch_support
