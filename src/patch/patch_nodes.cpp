/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "patch.h"

// The parameter table: every description is built here, in code, as a chain of
// builders. Ids are stored in patch files and used by host automation: never change them.

namespace quorvel::plenna
{
namespace
{
using md_t = Patch::md_t;

// Filter n's ids are 500 + 100n + offset; for example, filter 2's cutoff is 600 and its pan is
// 604.
constexpr uint32_t filterIdBase{500};
constexpr uint32_t filterIdStride{100};
// Step LFO n's ids start at 5000 + 200n. Rate, smooth and steps take offsets 0 to 2, depths start
// at offset 20, and step values at offset 100.
constexpr uint32_t stepLfoIdBase{5000};
constexpr uint32_t stepLfoIdStride{200};
constexpr uint32_t stepLfoDepthOffset{20};
// Step 16 of step LFO 2 is 5000 + 200 + 100 + 15 = 5315.
constexpr uint32_t stepLfoStepOffset{100};

/** The level whose cube is +18 dB: the top of both gains. */
constexpr float gainMaximum{1.9952623f};

// The description is copied and tagged with group, name and id. The Param constructor then starts
// the value at the description's default.
Param param(const md_t &md, const std::string &group, const std::string &name, uint32_t id)
{
    return Param(md.withGroupName(group).withName(name).withID(id));
}

md_t activeSwitch()
{
    // Defaulting to 1 means a filter is active unless a patch turns it off.
    return md_t().withType(md_t::BOOL).withRange(0.f, 1.f).withFlags(33).asOnOffBool().withDefault(
        1.f);
}

md_t gain()
{
    // The cubic decibel description tops out at 0 dB. `maxVal` is then raised so the top becomes
    // +18 dB, while the default 1 stays at unity.
    auto md = Patch::floatMd().asCubicDecibelUpTo(0.f);
    md.maxVal = gainMaximum;
    return md.withDefault(1.f);
}

// For example, ("Filter ", 0) gives "Filter 1".
std::string numbered(const char *word, int index) { return word + std::to_string(index + 1); }
} // namespace

md_t Patch::floatMd() { return md_t().withType(md_t::FLOAT).withFlags(32); }

md_t Patch::intMd() { return md_t().withType(md_t::INT).withFlags(33); }

std::string Patch::FilterNode::groupName(int index) { return numbered("Filter ", index); }

// Ids do not follow member order: active takes offset 3 and pan offset 4, so filter 1 is cutoff
// 500, resonance 501, morph 502, active 503 and pan 504. The cutoff shows as 440 Hz times 2 to the
// power v/12, so v = 12 reads as 880 Hz.
Patch::FilterNode::FilterNode(int index)
    : cutoff(param(floatMd()
                       .withType(md_t::FLOAT)
                       .withRange(-60.f, 70.f)
                       .withDefault(0.f)
                       .withPowerOfTwoFormatting(440.f, 1.f / 12.f, 0.f, 0.f, "Hz"),
                   groupName(index), numbered("Cutoff ", index),
                   filterIdBase + filterIdStride * index + 0)),
      resonance(param(floatMd().asPercent(), groupName(index), numbered("Resonance ", index),
                      filterIdBase + filterIdStride * index + 1)),
      morph(param(floatMd().asPercent(), groupName(index), numbered("Morph ", index),
                  filterIdBase + filterIdStride * index + 2)),
      pan(param(floatMd().asPan(), groupName(index), numbered("Pan ", index),
                filterIdBase + filterIdStride * index + 4)),
      active(param(activeSwitch(), groupName(index), numbered("Active ", index),
                   filterIdBase + filterIdStride * index + 3))
{
}

// Members are built in declaration order, which this list follows. Mix, mode, the two gains, noise
// level and retrigger keep small ids (2, 3, 5, 6, 7, 9), and the rest sit at 1000 and up.
Patch::RoutingNode::RoutingNode()
    : feedback(param(floatMd().asCubicDecibelUpTo(0.f).withDefault(0.f), "Routing", "Feedback",
                     1000)),
      feedbackPower(param(intMd().asOnOffBool(), "Routing", "Feedback Power", 1001)),
      mix(param(floatMd().asPercent().withDefault(1.f), "Routing", "Mix", 2)),
      mode(param(intMd().withRange(0.f, 3.f).withDefault(0.f).withValueLabels(
                     {{0, "Serial"}, {1, "Par"}, {2, "Par / FB 1"}, {3, "Par / FB Each"}}),
                 "Routing", "Mode", 3)),
      retrigger(param(intMd().withRange(0.f, 3.f).withDefault(0.f).withValueLabels(
                          {{0, "Each Bar"}, {1, "2 Bars"}, {2, "4 Bars"}, {3, "On Start"}}),
                      "Routing", "Retrigger", 9)),
      preGain(param(gain(), "Routing", "Pre Gain", 5)),
      postGain(param(gain(), "Routing", "Post Gain", 6)),
      noiseLevel(param(floatMd().asCubicDecibelUpTo(0.f).withDefault(0.f), "Routing",
                       "Noise Level", 7)),
      noisePower(param(intMd().asOnOffBool(), "Routing", "Noise Power", 1008)),
      oversample(param(md_t().withType(md_t::BOOL).withRange(0.f, 1.f).withFlags(1).asOnOffBool(),
                       "Routing", "Oversample", 1009)),
      filterBlendSerial(param(floatMd()
                                  .asPercent()
                                  .withDefault(1.f)
                                  .withLabelAtMax("F1 + F2")
                                  .withLabelAtMin("F1"),
                              "Routing", "Filter Blend Serial", 1010)),
      filterBlendParallel(param(floatMd()
                                    .asPercentBipolar()
                                    .withDefault(0.f)
                                    .withLabelAtDefault("F1 + F2")
                                    .withLabelAtMax("F2")
                                    .withLabelAtMin("F1"),
                                "Routing", "Filter Blend Parallel", 1011))
{
}

// Filter 1 targets take offsets 0 to 3 and filter 2 targets take 5 to 8. The remaining depths use
// 10 to 15, and offsets 4 and 9 are assigned to nothing here.
Patch::MorphTargetMixin::MorphTargetMixin(std::string gn, int idBase)
    : toF1Cutoff(param(floatMd().asSemitoneRange(-36.f, 36.f).withDefault(0.f), gn, "To F1 CO",
                       idBase + 0)),
      toF2Cutoff(param(floatMd().asSemitoneRange(-36.f, 36.f).withDefault(0.f), gn, "To F2 CO",
                       idBase + 5)),
      toF1Resonance(param(floatMd().asPercentBipolar(), gn, "To F1 Res", idBase + 1)),
      toF2Resonance(param(floatMd().asPercentBipolar(), gn, "To F2 Res", idBase + 6)),
      toF1Morph(param(floatMd().asPercentBipolar(), gn, "To F1 Morph", idBase + 2)),
      toF2Morph(param(floatMd().asPercentBipolar(), gn, "To F2 Morph", idBase + 7)),
      toF1Pan(param(floatMd().asPercentBipolar(), gn, "To F1 Pan", idBase + 3)),
      toF2Pan(param(floatMd().asPercentBipolar(), gn, "To F2 Pan", idBase + 8)),
      toFeedback(param(floatMd().asPercentBipolar(), gn, "To FB", idBase + 10)),
      toMix(param(floatMd().asPercentBipolar(), gn, "To Mix", idBase + 11)),
      toNoise(param(floatMd().asPercentBipolar(), gn, "To Noise", idBase + 12)),
      toPreGain(param(floatMd().asPercentBipolar(), gn, "To PreGain", idBase + 13)),
      toPostGain(param(floatMd().asPercentBipolar(), gn, "To PostGain", idBase + 14)),
      toFilterBlend(param(floatMd().asPercentBipolar(), gn, "To Filter Blend", idBase + 15))
{
}

std::string Patch::StepLFONode::gn(int index) { return numbered("Step LFO ", index); }

// The base depths are built first, at id base + 20; for step LFO 1, "To Filter Blend" is 5035.
// Rate is log2 of Hz, so the defaults 2 and 3 show as 4 Hz and 8 Hz.
Patch::StepLFONode::StepLFONode(int index)
    : MorphTargetMixin(gn(index), stepLfoIdBase + stepLfoIdStride * index + stepLfoDepthOffset),
      rate(param(floatMd()
                     .withType(md_t::FLOAT)
                     .withRange(-1.f, 5.f)
                     .withTempoSync()
                     .withTempoSyncFactor(-1.f)
                     .withPowerOfTwoFormatting(1.f, 1.f, 0.f, 0.f, "Hz")
                     .withDefault(index == 0 ? 2.f : 3.f),
                 gn(index), "Rate", stepLfoIdBase + stepLfoIdStride * index + 0)),
      smooth(param(floatMd().withRange(-2.f, 2.f).withLinearFormatting("", 1.f, 0.f).withDefault(0.f),
                   gn(index), "Smooth", stepLfoIdBase + stepLfoIdStride * index + 1)),
      stepCount(param(intMd().withRange(1.f, 16.f).withDefault(16.f), gn(index), "Steps",
                      stepLfoIdBase + stepLfoIdStride * index + 2))
{
    // Each step is default-built and then assigned, which gives the names "Step 1.1" to "Step
    // 1.16" for step LFO 1.
    for (int i = 0; i < numSteps; ++i)
    {
        stepValues[i] = param(floatMd().asPercentBipolar(), gn(index),
                              "Step " + std::to_string(index + 1) + "." + std::to_string(i + 1),
                              stepLfoIdBase + stepLfoIdStride * index + stepLfoStepOffset + i);
    }
    // Only the rate is marked, so editor edits to it apply at once instead of gliding.
    rate.skipGlide = true;
}
} // namespace quorvel::plenna
