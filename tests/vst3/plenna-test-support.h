/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

// What plenna-multi's tests share: the values of a saved state, as a host's project
// carries them, and blocks of audio.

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
/** One 256-frame stereo block of silence, in and out in place. */
struct StereoBlock
{
    std::vector<float> left = std::vector<float>(256), right = std::vector<float>(256);
    float *channels[2] = {left.data(), right.data()};
    Steinberg::Vst::AudioBusBuffers in{}, out{};
    Steinberg::Vst::ProcessData data{};

    StereoBlock()
    {
        in.numChannels = out.numChannels = 2;
        in.channelBuffers32 = out.channelBuffers32 = channels;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.numSamples = 256;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &in;
        data.outputs = &out;
    }
    // The buffers point into the block itself.
    StereoBlock(const StereoBlock &) = delete;
    StereoBlock &operator=(const StereoBlock &) = delete;
};
} // namespace plenna_tests
