/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "patch.h"

#include <algorithm>

// The patch's own part of the patch text (the filter model settings) and the
// conversion of texts written by older versions.

namespace quorvel::plenna
{
namespace
{
namespace fpp = ovk::filtersplusplus;

/** Sets target from an integer attribute; a missing or non-integer one changes nothing. */
template <typename T> void readIntAttribute(const TiXmlElement &el, const char *attr, T &target)
{
    int v{0};
    if (el.QueryIntAttribute(attr, &v) == TIXML_SUCCESS)
        target = static_cast<T>(v);
}

/** a + b with the wrap-around of 32-bit numbers, so damaged texts cannot overflow. */
int32_t wrappingAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Version 2 kept the warp models' stage count in the slope and the tri-pole model's
// passband in the sub-model.
void convertVersion2Filter(Patch::FilterNode &f)
{
    auto &c = f.filterConfig;
    auto st = static_cast<int32_t>(c.st);
    auto mt = static_cast<int32_t>(c.mt);
    if (f.filterModel == fpp::FilterModel::CutoffWarp ||
        f.filterModel == fpp::FilterModel::ResonanceWarp)
    {
        c.mt = static_cast<fpp::FilterSubModel>(wrappingAdd(st, 48));
        c.st = fpp::Slope::Unsupported;
    }
    else if (f.filterModel == fpp::FilterModel::TriPole)
    {
        bool isPassband = mt == 50 || mt == 53 || mt == 55;
        c.pt = isPassband ? static_cast<fpp::Passband>(mt) : fpp::Passband::LowLowLow;
        c.mt = static_cast<fpp::FilterSubModel>(wrappingAdd(st, 1));
        c.st = fpp::Slope::Unsupported;
    }
}
} // namespace

void Patch::additionalToStateImpl(TiXmlElement &patchElement)
{
    auto *models = new TiXmlElement("filter_models");
    for (int idx = 0; idx < static_cast<int>(filterNodes.size()); ++idx)
    {
        const auto &f = filterNodes[idx];
        auto *fe = new TiXmlElement("filter");
        fe->SetAttribute("idx", idx);
        fe->SetAttribute("model", static_cast<int>(f.filterModel));
        fe->SetAttribute("pt", static_cast<int>(f.filterConfig.pt));
        fe->SetAttribute("st", static_cast<int>(f.filterConfig.st));
        fe->SetAttribute("dt", static_cast<int>(f.filterConfig.dt));
        fe->SetAttribute("mt", static_cast<int>(f.filterConfig.mt));
        models->LinkEndChild(fe);
    }
    patchElement.LinkEndChild(models);
}

void Patch::additionalFromStateImpl(TiXmlElement *patchElement, uint32_t version)
{
    auto *models = patchElement->FirstChildElement("filter_models");
    if (!models)
        return;
    for (auto *fe = models->FirstChildElement("filter"); fe;
         fe = fe->NextSiblingElement("filter"))
    {
        int idx{-1};
        if (fe->QueryIntAttribute("idx", &idx) != TIXML_SUCCESS || idx < 0 || idx > 1)
            continue;
        auto &f = filterNodes[idx];
        readIntAttribute(*fe, "model", f.filterModel);
        readIntAttribute(*fe, "pt", f.filterConfig.pt);
        readIntAttribute(*fe, "st", f.filterConfig.st);
        readIntAttribute(*fe, "dt", f.filterConfig.dt);
        readIntAttribute(*fe, "mt", f.filterConfig.mt);
        if (version == 2)
            convertVersion2Filter(f);
    }
}

float Patch::migrateParamValueFromVersion(Param *, float value, uint32_t) { return value; }

void Patch::migratePatchFromVersion(uint32_t version)
{
    if (version != 1)
        return;
    // Version 1 had no filter blends and five routing modes, of which the first two
    // were serial with and without the second filter's share.
    constexpr float version1LastMode{4.f};
    auto &r = routingNode;
    auto m = static_cast<int>(std::clamp(r.mode.value.load(), 0.f, version1LastMode));
    if (m == 0)
    {
        r.filterBlendSerial.value = 1.f;
        r.mode.value = 0.f;
    }
    else if (m == 1)
    {
        r.filterBlendSerial.value = 0.f;
        r.mode.value = 0.f;
    }
    else
    {
        r.filterBlendParallel.value = 0.f;
        r.mode.value = static_cast<float>(m - 1);
    }
}
} // namespace quorvel::plenna
