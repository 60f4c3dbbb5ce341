/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// Speed work on the engine must not change a single output bit. These cases are
// rendered and compared, hash by hash per 4096-frame block, with outputs recorded
// from the engine before that work. To record the table again after a change that
// is meant to alter the sound, run this test with PLENNA_RECORD_BIT_IDENTITY set to
// the path of engine_bit_identity_reference.h.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine_bit_identity_reference.h"
#include "engine_test_support.h"

namespace
{
using quorvel::plenna::Engine;
using quorvel::plenna::test::EngineRig;
using quorvel::plenna::test::noise;
using ovk::filtersplusplus::FilterModel;
using ovk::filtersplusplus::ModelConfig;
using M = Engine::MainToAudioMsg;

constexpr uint32_t idMix = 2, idMode = 3, idPreGain = 5, idPostGain = 6, idNoiseLevel = 7,
                   idFeedback = 1000, idFeedbackPower = 1001, idNoisePower = 1008,
                   idOversample = 1009, idCutoff1 = 500, idResonance1 = 501, idMorph1 = 502,
                   idPan1 = 504, idCutoff2 = 600, idResonance2 = 601, idPan2 = 604;
/** Step LFO b's first depth id and its first step's id. */
constexpr uint32_t lfoDepthBase[2] = {5020, 5220}, lfoStepBase[2] = {5100, 5300};
constexpr uint32_t depthF1Cutoff = 0, depthF1Res = 1, depthF1Pan = 3, depthF2Cutoff = 5,
                   depthF2Res = 6, depthF2Pan = 8, depthMix = 11;

using quorvel::plenna::test::bitIdentityBlockFrames;
using quorvel::plenna::test::bitIdentityBlocks;
constexpr size_t totalFrames = bitIdentityBlockFrames * bitIdentityBlocks;
/** Call lengths cycled through, so that control blocks straddle the calls. */
constexpr uint32_t callFrames[] = {256, 181, 7, 64, 333, 1, 500, 8, 120};

void setFilter(EngineRig &rig, uint32_t n, FilterModel model, ModelConfig config = {})
{
    M m{};
    m.kind = M::SET_FILTER_SETUP;
    m.id = n;
    m.filterModel = model;
    m.filterConfig = config;
    rig.push(m);
}

ModelConfig configAt(FilterModel model, size_t i)
{
    return ovk::filtersplusplus::details::FilterPayload::availableModelConfigurations(model, true)
        .at(i);
}

/** Steps of both LFOs that swing in both directions with uneven sizes. */
void fillSteps(EngineRig &rig)
{
    for (uint32_t b = 0; b < 2; ++b)
        for (uint32_t s = 0; s < 16; ++s)
            rig.param(lfoStepBase[b] + s).value = ((s * 7 + b * 3) % 11) / 5.f - 1.f;
}

void lfosSweep(EngineRig &rig)
{
    fillSteps(rig);
    setFilter(rig, 1, FilterModel::VintageLadder, configAt(FilterModel::VintageLadder, 0));
    rig.param(idMode).value = 1.f;
    rig.param(idResonance1).value = 0.4f;
    rig.param(idResonance2).value = 0.3f;
    rig.param(5000).value = 1.5f;  // LFO 1 rate
    rig.param(5001).value = 1.f;   // LFO 1 smooth
    rig.param(5200).value = -0.5f; // LFO 2 rate
    rig.param(lfoDepthBase[0] + depthF1Cutoff).value = 24.f;
    rig.param(lfoDepthBase[0] + depthF1Res).value = 0.5f;
    rig.param(lfoDepthBase[0] + depthF1Pan).value = 0.8f;
    rig.param(lfoDepthBase[1] + depthF2Cutoff).value = -18.f;
    rig.param(lfoDepthBase[1] + depthF2Res).value = 0.4f;
    rig.param(lfoDepthBase[1] + depthF2Pan).value = -0.7f;
}

/** Both filters with feedback, noise and oversampling: every switch of the loop in use. */
void switchesOn(EngineRig &rig)
{
    lfosSweep(rig);
    rig.engine->rng.seed(12345);
    setFilter(rig, 0, FilterModel::ObxdXpander, configAt(FilterModel::ObxdXpander, 3));
    rig.param(idMode).value = 3.f;
    rig.param(idFeedbackPower).value = 1.f;
    rig.param(idFeedback).value = 0.6f;
    rig.param(idNoisePower).value = 1.f;
    rig.param(idNoiseLevel).value = 0.1f;
    rig.param(idOversample).value = 1.f;
    rig.param(idPreGain).value = 1.2f;
    rig.param(idPostGain).value = 0.9f;
    rig.param(idMix).value = 0.8f;
}

void hostEditsSetup(EngineRig &rig)
{
    fillSteps(rig);
    setFilter(rig, 1, FilterModel::CytomicSvf, configAt(FilterModel::CytomicSvf, 1));
    rig.param(idMode).value = 1.f;
}

/**
 * Edits come in bursts with long quiet stretches between them, so that every
 * change lands on an engine that has been at rest for a while.
 */
void hostEdits(EngineRig &rig, size_t call, uint32_t frames)
{
    if (call % 300 >= 40 || call % 3 != 0)
        return;
    const auto k = static_cast<uint32_t>(call / 3);
    const uint32_t at = frames > 1 ? (k * 37) % frames : 0;
    const float u = static_cast<float>((k * 2654435761u) >> 8) / 16777216.f; // [0, 1)
    switch (k % 6)
    {
    case 0:
        rig.queueParam(at, idCutoff1, -30.0 + 60.0 * u);
        break;
    case 1:
        rig.queueParam(at, idResonance1, u);
        break;
    case 2:
        rig.queueParam(at, idPan1, 2.0 * u - 1.0);
        break;
    case 3:
        rig.queueParam(at, idMix, u);
        break;
    case 4:
        rig.queueParam(at, lfoDepthBase[0] + depthF1Cutoff, (k % 12 < 6) ? 0.0 : 24.0 * u);
        rig.queueParam(at, lfoDepthBase[1] + depthMix, (k % 12 < 6) ? 0.0 : u - 0.5);
        break;
    default:
        // An editor drag: the single editor glide.
        rig.push(M::GESTURE_BEGIN, idCutoff2);
        rig.push(M::EDIT_PARAM, idCutoff2, -20.f + 40.f * u);
        rig.push(M::GESTURE_END, idCutoff2);
        rig.queueParam(at, idResonance2, u);
        break;
    }
}

/**
 * The default patch's low-pass in the second slot, behind a called kernel, at the
 * doubled rate, its cutoff swept by an LFO.
 */
void lowPassSecondOversampled(EngineRig &rig)
{
    fillSteps(rig);
    setFilter(rig, 0, FilterModel::K35, configAt(FilterModel::K35, 0));
    setFilter(rig, 1, FilterModel::CytomicSvf, configAt(FilterModel::CytomicSvf, 0));
    rig.param(idResonance2).value = 0.7f;
    rig.param(idOversample).value = 1.f;
    rig.param(lfoDepthBase[0] + depthF2Cutoff).value = 30.f;
}

struct IdentityCase
{
    const char *name;
    void (*setup)(EngineRig &);
    void (*edits)(EngineRig &, size_t call, uint32_t frames);
};

const IdentityCase cases[] = {
    {"DefaultPatch", [](EngineRig &) {}, nullptr},
    {"IdentityPatch", [](EngineRig &rig) { setFilter(rig, 0, FilterModel::None); }, nullptr},
    {"LfosSweepCutoffResonanceAndPan", lfosSweep, nullptr},
    {"HostEdits", hostEditsSetup, hostEdits},
    {"FeedbackNoiseAndOversampling", switchesOn, nullptr},
    {"LowPassSecondOversampled", lowPassSecondOversampled, nullptr},
};

uint64_t fnv1a(const float *x, size_t n, uint64_t h)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(x);
    for (size_t i = 0; i < n * sizeof(float); ++i)
        h = (h ^ bytes[i]) * 0x100000001b3ull;
    return h;
}

std::vector<uint64_t> renderHashes(const IdentityCase &c)
{
    EngineRig rig;
    c.setup(rig);
    const auto inL = noise(totalFrames, 0.7f, 11), inR = noise(totalFrames, 0.7f, 29);
    std::vector<float> outL(totalFrames), outR(totalFrames);
    size_t call = 0;
    for (size_t i = 0; i < totalFrames; ++call)
    {
        const auto n = static_cast<uint32_t>(
            std::min<size_t>(callFrames[call % std::size(callFrames)], totalFrames - i));
        if (c.edits)
            c.edits(rig, call, n);
        rig.process(const_cast<float *>(&inL[i]), const_cast<float *>(&inR[i]), &outL[i],
                    &outR[i], n);
        i += n;
    }
    std::vector<uint64_t> hashes;
    for (size_t b = 0; b < bitIdentityBlocks; ++b)
    {
        uint64_t h = 0xcbf29ce484222325ull;
        h = fnv1a(&outL[b * bitIdentityBlockFrames], bitIdentityBlockFrames, h);
        h = fnv1a(&outR[b * bitIdentityBlockFrames], bitIdentityBlockFrames, h);
        hashes.push_back(h);
    }
    return hashes;
}

class BitIdentity : public ::testing::TestWithParam<size_t>
{
};
INSTANTIATE_TEST_SUITE_P(Engine, BitIdentity, ::testing::Range<size_t>(0, std::size(cases)),
                         [](const auto &info) { return std::string(cases[info.param].name); });

TEST_P(BitIdentity, OutputMatchesTheRecordedReference)
{
    ASSERT_LT(GetParam(), quorvel::plenna::test::bitIdentityCases)
        << "no reference recorded for this case";
    const auto hashes = renderHashes(cases[GetParam()]);
    const auto &expected = quorvel::plenna::test::bitIdentityReference[GetParam()];
    for (size_t b = 0; b < bitIdentityBlocks; ++b)
        ASSERT_EQ(hashes[b], expected[b]) << "first differing block " << b << " (frames from "
                                          << b * bitIdentityBlockFrames << ")";
}

TEST(BitIdentityReference, RecordWhenAsked)
{
    const char *path = std::getenv("PLENNA_RECORD_BIT_IDENTITY");
    if (!path)
        GTEST_SKIP() << "set PLENNA_RECORD_BIT_IDENTITY to record the reference table";
    FILE *f = std::fopen(path, "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "/*\n * Plenna - a stereo dual-filter audio effect.\n"
                    " * SPDX-License-Identifier: GPL-3.0-or-later\n */\n"
                    "// Recorded by engine_bit_identity.cpp; do not edit by hand.\n"
                    "#pragma once\n\n#include <cstddef>\n#include <cstdint>\n\n"
                    "namespace quorvel::plenna::test\n{\n");
    std::fprintf(f, "inline constexpr size_t bitIdentityBlockFrames{%zu};\n",
                 bitIdentityBlockFrames);
    std::fprintf(f, "inline constexpr size_t bitIdentityBlocks{%zu};\n", bitIdentityBlocks);
    std::fprintf(f, "inline constexpr size_t bitIdentityCases{%zu};\n\n", std::size(cases));
    std::fprintf(f, "/** Per case, FNV-1a of each block's left then right output bits. */\n"
                    "inline constexpr uint64_t "
                    "bitIdentityReference[bitIdentityCases][bitIdentityBlocks] = {\n");
    for (const auto &c : cases)
    {
        std::fprintf(f, "    // %s\n    {", c.name);
        const auto hashes = renderHashes(c);
        for (size_t b = 0; b < hashes.size(); ++b)
            std::fprintf(f, "%s0x%016llxull,", b % 4 == 0 ? "\n        " : " ",
                         static_cast<unsigned long long>(hashes[b]));
        std::fprintf(f, "\n    },\n");
    }
    std::fprintf(f, "};\n} // namespace quorvel::plenna::test\n");
    std::fclose(f);
}
} // namespace
