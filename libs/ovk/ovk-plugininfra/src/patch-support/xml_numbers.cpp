/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/plugininfra/patch-support/xml_numbers.h"

#include <ios>
#include <locale>
#include <sstream>

namespace ovk::plugininfra::patch_support
{
std::string doubleToXmlText(double v)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::fixed << std::showpoint;
    out.precision(6);
    out << v;
    constexpr size_t maxChars{63};
    return out.str().substr(0, maxChars);
}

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

void setDoubleAttribute(TiXmlElement &el, const char *name, double v)
{
    el.SetAttribute(name, doubleToXmlText(v).c_str());
}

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
