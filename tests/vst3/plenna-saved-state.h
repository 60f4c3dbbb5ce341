/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

// What plenna-multi saves, read as a host's project file would carry it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "vst3-test-host.h"

namespace plenna_tests
{
/** The value parameter `id` has in a saved state's text; NaN when it is not there. */
inline double savedValue(const std::vector<char> &state, Steinberg::Vst::ParamID id)
{
    const std::string text(state.begin(), state.end());
    const auto key = "<p id=\"" + std::to_string(id) + "\" v=\"";
    const auto at = text.find(key);
    return at == std::string::npos ? NAN : std::stod(text.substr(at + key.size()));
}

/** The state the host saves now. */
inline std::vector<char> stateOf(Steinberg::Vst::IComponent *component)
{
    MemoryStream stream;
    EXPECT_EQ(component->getState(&stream), Steinberg::kResultOk);
    return stream.bytes;
}
} // namespace plenna_tests
