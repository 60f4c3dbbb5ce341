/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cmath>
#include <random>
#include <string>

#include <clap/ext/params.h>

#include "ovk/filtersplusplus/filter_payload.h"
#include "patch/patch.h"

namespace plenna::plugintest
{
/**
 * A patch text in which every parameter differs from its default (random, in range,
 * whole steps for stepped ones), oversampling is on, both filters run other models
 * than the fresh patch's, and the name is `name`: after loading it, a value that
 * still shows the fresh patch gives itself away.
 */
inline std::string everyValuePatchText(const char *name, uint32_t seed = 11)
{
    namespace fpp = ovk::filtersplusplus;
    quorvel::plenna::Patch p;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    for (auto *param : p.params)
    {
        const auto &m = param->meta;
        float v = m.defaultVal;
        while (v == m.defaultVal)
        {
            v = m.minVal + unit(rng) * (m.maxVal - m.minVal);
            if (m.flags & CLAP_PARAM_IS_STEPPED)
                v = std::round(v);
        }
        p.paramMap.at(m.id)->value = v;
    }
    p.routingNode.oversample.value = 1.f;
    const fpp::FilterModel models[2]{fpp::FilterModel::K35, fpp::FilterModel::Comb};
    for (int n = 0; n < 2; ++n)
    {
        p.filterNodes[n].filterModel = models[n];
        p.filterNodes[n].filterConfig =
            fpp::details::FilterPayload::availableModelConfigurations(models[n], true).at(0);
    }
    p.setName(name);
    return p.toState();
}
} // namespace plenna::plugintest
