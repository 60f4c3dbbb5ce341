/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ui/steplfo-preview.h"

#include <algorithm>

namespace quorvel::plenna::ui
{
namespace
{
/** log2 of the preview's steps per second: 128 steps/s, so a pass of 16 steps is 750 blocks. */
constexpr float previewRate = 7.f;
constexpr float previewSampleRate = 48000.f;
constexpr float blocksPerSixteenSteps = 750.f;
} // namespace

StepLfoPreview::StepLfoPreview()
{
    transport.timeSigNumerator = 4;
    transport.timeSigDenominator = 4;
    transport.tempo = 120.0;
}

juce::Path StepLfoPreview::shape(const Patch &patch, int lfoIndex, float width, float height)
{
    transport.tempo = 120.0;
    const float steps = patch.stepLfoNodes[(size_t)lfoIndex].stepCount.value;
    lfo.sampleRate = previewSampleRate;
    lfo.sampleRateInv = 1.0 / previewSampleRate;
    Engine::updateLfoStorageFromTo(patch, lfoIndex, storage);
    lfo.configure(&storage, previewRate, &transport);
    lfo.restart();

    juce::Path path;
    for (int i = 0; (float)i < steps * blocksPerStep; ++i)
    {
        lfo.processBlock(previewRate);
        const float v = std::clamp(lfo.output, -1.f, 1.f);
        const juce::Point<float> p((float)i / blocksPerSixteenSteps * width, (1.f - (v + 1.f) / 2.f) * height);
        if (i == 0)
            path.startNewSubPath(p);
        else
            path.lineTo(p);
    }
    return path;
}

int stepUnder(float x, float width)
{
    // An editor without area has no steps to tell apart; never divide by zero.
    if (!(width > 0.f))
        return 0;
    x = std::clamp(x, 0.f, width);
    return std::clamp((int)(x / (width * 0.0625f)), 0, 15);
}

float stepValueAt(float y, float height)
{
    // A value computed from a zero height would be NaN and reach the host.
    if (!(height > 0.f))
        return 0.f;
    y = std::clamp(y, 0.f, height);
    const float o = 1.f - y / height;
    if (o < 0.f)
        return -1.f;
    if (o > 1.f)
        return 1.f;
    return 2.f * o - 1.f;
}
} // namespace quorvel::plenna::ui
