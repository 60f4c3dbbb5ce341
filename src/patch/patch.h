/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ovk/basic_blocks/params/param_metadata.h"
#include "ovk/filtersplusplus/filter_config_enums.h"
#include "ovk/plugininfra/patch-support/patch_base.h"
#include "param.h"

namespace quorvel::plenna
{
/**
 * The complete sound state: 88 parameters in five nodes, each filter's model
 * settings and the patch name.
 *
 * Every owner (engine, editor, state loader) builds its own instance and keeps it for
 * its whole life; a patch is never copied or moved, since its parameter list and id
 * index point into its own nodes. No lock: one thread at a time, as the owner arranges.
 */
struct Patch : ovk::plugininfra::patch_support::PatchBase<Patch, Param>
{
    using md_t = ovk::basic_blocks::params::ParamMetaData;

    /** FLOAT, automatable. */
    static md_t floatMd();
    /** INT, automatable and stepped. */
    static md_t intMd();

    struct FilterNode
    {
        explicit FilterNode(int index);
        FilterNode(const FilterNode &other) = default;
        FilterNode &operator=(const FilterNode &) = delete;

        /** "Filter " followed by index + 1. */
        static std::string groupName(int index);

        /** Semitones from 440 Hz, -60..70. */
        Param cutoff;
        Param resonance;
        Param morph;
        Param pan;
        Param active;

        ovk::filtersplusplus::FilterModel filterModel{ovk::filtersplusplus::FilterModel::None};
        ovk::filtersplusplus::ModelConfig filterConfig;
    };

    struct RoutingNode
    {
        RoutingNode();

        Param feedback;
        Param feedbackPower;
        Param mix;
        /** The engine's routing mode, 0..3. */
        Param mode;
        Param retrigger;
        Param preGain;
        Param postGain;
        Param noiseLevel;
        Param noisePower;
        /** Stepped and not automatable. */
        Param oversample;
        Param filterBlendSerial;
        Param filterBlendParallel;
    };

    /** The fourteen modulation depths of one step LFO. */
    struct MorphTargetMixin
    {
        MorphTargetMixin(std::string groupName, int idBase);

        /** Semitones, -36..36. */
        Param toF1Cutoff;
        Param toF2Cutoff;
        Param toF1Resonance;
        Param toF2Resonance;
        Param toF1Morph;
        Param toF2Morph;
        Param toF1Pan;
        Param toF2Pan;
        Param toFeedback;
        Param toMix;
        Param toNoise;
        Param toPreGain;
        Param toPostGain;
        Param toFilterBlend;
    };

    struct StepLFONode : MorphTargetMixin
    {
        static constexpr int numSteps{16};

        explicit StepLFONode(int index);

        /** "Step LFO " followed by index + 1. */
        static std::string gn(int index);

        /** log2 of the rate in Hz, -1..5. */
        Param rate;
        Param smooth;
        Param stepCount;
        std::array<Param, numSteps> stepValues;
    };

    Patch();
    Patch(const Patch &) = delete;
    Patch &operator=(const Patch &) = delete;

    /** True when a goes before b in host order (groups, then names, "Main" first). */
    static bool hostOrderLess(const Param *a, const Param *b);

    /** Appends the "filter_models" element to the "patch" element. */
    void additionalToStateImpl(TiXmlElement &patchElement);
    /** Reads "filter_models" back and converts version 2 settings. */
    void additionalFromStateImpl(TiXmlElement *patchElement, uint32_t version);
    /** The per-value conversion: every version's values are taken as they are. */
    float migrateParamValueFromVersion(Param *p, float value, uint32_t version);
    /** The whole-patch conversion after reading (only version 1 changes anything). */
    void migratePatchFromVersion(uint32_t version);

    std::array<FilterNode, 2> filterNodes;
    RoutingNode routingNode;
    std::array<StepLFONode, 2> stepLfoNodes;
    /** NUL-terminated; at most 255 bytes of text, the rest zero. */
    char name[256]{};

  private:
    void resetFilterModels();
};
} // namespace quorvel::plenna
