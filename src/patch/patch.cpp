/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "patch.h"

#include <algorithm>
#include <cstring>

namespace quorvel::plenna
{
namespace
{
/** Byte order as unsigned characters; a prefix goes first. */
bool bytesLess(const std::string &a, const std::string &b)
{
    // Comparing as unsigned char puts bytes above 127 after ASCII, whether or not plain char is
    // signed. A prefix sorts first, so "Step 1.1" comes before "Step 1.10".
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
}

// A substring match: "Env " anywhere in the name counts.
bool isEnvelopeParam(const Param *p) { return p->meta.name.find("Env ") != std::string::npos; }
} // namespace

Patch::Patch()
    : filterNodes{FilterNode(0), FilterNode(1)}, stepLfoNodes{StepLFONode(0), StepLFONode(1)}
{
    // Fits well within the 256-byte name, whose remaining bytes are already zero.
    std::strcpy(name, "Init");
    // The hook clears both filters' model settings to None, unlike the defaults set just below.
    resetHook = [](Patch &p) { p.resetFilterModels(); };

    // Only filter 1 gets a default model (a low-pass); filter 2 keeps the None it was built with.
    filterNodes[0].filterModel = ovk::filtersplusplus::FilterModel::CytomicSvf;
    filterNodes[0].filterConfig.pt = ovk::filtersplusplus::Passband::LowPass;

    // The registration order only decides which of two parameters with one id keeps
    // the map entry; the sort below gives the host order.
    for (auto &f : filterNodes)
        for (auto *p : {&f.cutoff, &f.resonance, &f.morph, &f.pan, &f.active})
            pushSingleParam(p);

    auto &r = routingNode;
    for (auto *p : {&r.feedback, &r.feedbackPower, &r.mode, &r.retrigger, &r.mix, &r.preGain,
                    &r.postGain, &r.noiseLevel, &r.noisePower, &r.oversample,
                    &r.filterBlendSerial, &r.filterBlendParallel})
        pushSingleParam(p);

    for (auto &s : stepLfoNodes)
    {
        for (auto *p : {&s.toFeedback, &s.toMix, &s.toNoise, &s.toPreGain, &s.toPostGain,
                        &s.toFilterBlend, &s.toF1Cutoff, &s.toF2Cutoff, &s.toF1Resonance,
                        &s.toF2Resonance, &s.toF1Morph, &s.toF2Morph, &s.toF1Pan, &s.toF2Pan,
                        &s.rate, &s.smooth, &s.stepCount})
            pushSingleParam(p);
        for (auto &step : s.stepValues)
            pushSingleParam(&step);
    }

    // std::sort is not stable, so two parameters with the same group and name would end up in an
    // unspecified order.
    std::sort(params.begin(), params.end(), hostOrderLess);

    // Both lambdas capture `this`, one reason a patch must never be copied or moved.
    extraWriter = [this](TiXmlElement &el) { additionalToStateImpl(el); };
    extraReader = [this](TiXmlElement *el, uint32_t version) {
        additionalFromStateImpl(el, version);
    };
}

// Groups order "Main" first, then by bytes, so "Filter 1" comes before "Routing". Within a group,
// parameters without "Env " come first, by name. Parameters with it come after, by id.
bool Patch::hostOrderLess(const Param *a, const Param *b)
{
    const auto &ga = a->meta.groupName;
    const auto &gb = b->meta.groupName;
    if (ga != gb)
    {
        if (ga == "Main")
            return true;
        if (gb == "Main")
            return false;
        return bytesLess(ga, gb);
    }

    bool envA = isEnvelopeParam(a);
    bool envB = isEnvelopeParam(b);
    if (envA != envB)
        return envB;
    if (envA)
        return a->meta.id < b->meta.id;
    // Byte order puts "Step 1.10" before "Step 1.2", because '1' is less than '2'.
    return bytesLess(a->meta.name, b->meta.name);
}

void Patch::resetFilterModels()
{
    // Both filters are cleared, including filter 1's default low-pass.
    for (auto &f : filterNodes)
    {
        f.filterModel = ovk::filtersplusplus::FilterModel::None;
        f.filterConfig = {};
    }
}
} // namespace quorvel::plenna
