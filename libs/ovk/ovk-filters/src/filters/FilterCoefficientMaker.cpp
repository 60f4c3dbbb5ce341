/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/filters/FilterCoefficientMaker.h"
#include "ovk/filters/cutoff_warp.h"
#include "ovk/filters/cytomic_quadform.h"
#include "ovk/filters/diode_ladder.h"
#include "ovk/filters/k35.h"
#include "ovk/filters/obxd.h"
#include "ovk/filters/resonance_warp.h"
#include "ovk/filters/tri_pole.h"
#include "ovk/filters/vintage_ladder.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace ovk::filters
{
namespace
{
using Tuning = detail::BasicTuningProvider;

/** Note range of the biquad, notch and all-pass designs. */
constexpr float minBiquadNote = -55.f;
// Notes are semitones from 440 Hz, so the range runs from about 18.4 Hz to 33.5 kHz. Above half
// the sample rate, note_to_omega_ignoring_tuning returns the values at pi.
constexpr float maxBiquadNote = 75.f;

// Chooses the numerator that designBiquad builds; every response shares the same denominator.
enum struct BiquadResponse
{
    LowPass,
    HighPass,
    BandPass
};

/** The "Driven" (coupled-form) variant; every other sub-type gets the "Clean" lattice. */
constexpr int drivenSubtype = 1;

/**
 * The biquad family behind Coeff_LP12 .. Coeff_BP24. The single-precision
 * steps and the resonance shaping are part of each variant's sound.
 */
template <typename Maker>
void designBiquad(Maker &m, BiquadResponse response, bool is24, float n, float r, int subtype)
{
    // Sub-type 1 takes the driven path. designCoefficients sends sub-type 0 to the SVF, and every
    // other sub-type designs the clean lattice.
    const bool driven = subtype == drivenSubtype;

    // Output gain falls as resonance rises: at r = 1 the clean variant keeps 0.75, driven low- and
    // high-pass keep 0.5, and driven band-pass keeps 1.0.
    float gain;
    if (response == BiquadResponse::BandPass)
        gain = driven ? 2.f * (1.f - 0.5f * r * r) : 1.f - 0.25f * r * r;
    else
        gain = driven ? 1.f - 0.5f * r * r : 1.f - 0.25f * r * r;

    n = std::clamp(n, minBiquadNote, maxBiquadNote);
    float s, c;
    Tuning::note_to_omega_ignoring_tuning(n, s, c, m.sampleRate);

    // The driven variant loses resonance towards the top of its range.
    float rr = r;
    // From note 58 up, resonance is scaled by 1 - (n - 58) * 0.05. At n = 68 it is halved, and
    // with n clamped to 75 the factor bottoms out at 0.15.
    if (driven)
    {
        float d = (n - 58.f) * 0.05f;
        if (d > 0.f)
            rr = (1.f - d > 0.f) ? r * (1.f - d) : 0.f;
    }

    // F is the damping that scales alpha, and it falls as resonance rises. For a clean 12 dB
    // design with r = 0.5, E = 0.75 and F = 2.5 - 2.45 * 0.75 = 0.6625.
    float F;
    if (!is24)
    {
        float E = 1.f - (1.f - rr) * (1.f - rr);
        F = driven ? 1.f - 1.05f * std::clamp(E, 0.001f, 1.f) : 2.5f - 2.45f * std::clamp(E, 0.f, 1.f);
    }
    else
    {
        // The 24 dB mapping uses resonance directly instead of E. The clean branch reads r, which
        // equals rr whenever the path is not driven.
        F = driven ? 1.f - 1.05f * std::clamp(rr, 0.001f, 1.f) : 2.5f - 2.3f * std::clamp(r, 0.f, 1.f);
    }

    float alpha = s * F;
    // Every path except the clean low-pass caps alpha just below sqrt(1 - c^2), which is |sin w|,
    // so for positive s the effective F stays below 1.
    const bool unlimited = response == BiquadResponse::LowPass && !driven;
    if (!unlimited)
        alpha = std::min(alpha, std::sqrt(1.f - c * c) - 0.0001f);

    // Standard second-order denominator 1 + alpha, -2c, 1 - alpha; the converters divide the other
    // five terms by a0 through a0inv.
    const float a0inv = 1.f / (1.f + alpha);
    const float a1 = -2.f * c;
    const float a2 = 1.f - alpha;

    float b0, b1, b2;
    switch (response)
    {
    // At DC the numerator sums to 2(1 - c), the same as the denominator, so the low-pass has unit
    // gain at DC before the gain factor is applied.
    case BiquadResponse::LowPass:
        b1 = 1.f - c;
        b0 = b2 = 0.5f * b1;
        break;
    // At Nyquist (z = -1) the numerator and denominator both give 2(1 + c), so the high-pass has
    // unit gain there.
    case BiquadResponse::HighPass:
        b1 = -(1.f + c);
        b0 = b2 = 0.5f * (1.f + c);
        break;
    case BiquadResponse::BandPass:
    default:
        // alpha / F is s unless the cap above lowered alpha, so b0 is normally s / 2 whatever the
        // damping.
        b0 = 0.5f * alpha / F;
        b1 = 0.f;
        b2 = -b0;
        break;
    }
    b0 *= gain;
    b1 *= gain;
    b2 *= gain;

    // The driven output gain rises with the note as 10^(0.0275n) / 64: 0.0156 at n = 0 and about
    // 0.197 at n = 40. The clean lattice uses a fixed 1/1024.
    if (driven)
        m.ToCoupledForm(a0inv, a1, a2, b0, b1, b2, std::pow(10.f, 0.0275f * n) * 0.015625f);
    else
        m.ToNormalizedLattice(a0inv, a1, a2, b0, b1, b2, 1.0 / 1024.0);
}

/** 1 - (1 - r)^2: the resonance curve of the notch and all-pass designs. */
inline float notchEmphasis(float r) { return 1.f - (1.f - r) * (1.f - r); }

// The numerator is the denominator reversed (1 - alpha, -2c, 1 + alpha), which makes the magnitude
// one at every frequency. Resonance narrows the phase turn as F falls from 2.5 to 0.01.
template <typename Maker> void designAllPass(Maker &m, float n, float r)
{
    n = std::clamp(n, minBiquadNote, maxBiquadNote);
    float s, c;
    Tuning::note_to_omega_ignoring_tuning(n, s, c, m.sampleRate);
    float F = 2.5f - 2.49f * std::clamp(notchEmphasis(r), 0.f, 1.f);
    float alpha = s * F;
    m.ToNormalizedLattice(1.f / (1.f + alpha), -2.f * c, 1.f - alpha, 1.f - alpha, -2.f * c,
                          1.f + alpha, 0.005);
}

/** Four-stage ladder: input gain, one-pole gain and feedback, limited to stay stable. */
template <typename Maker> void designLadder(Maker &m, float n, float r)
{
    // w is the note's frequency in cycles per sample: 440 Hz at 48 kHz gives 0.00917.
    double w = (double)(Tuning::twoToThe(n / 12.f) * 440.f) * (double)m.sampleRateInv;
    // Feedback rises linearly to 2.15 at r = 1; any r above 1 also gives 2.15, and any r below 0
    // gives 0.
    float kr = r < 0.f ? 0.f : (r > 1.f ? 2.15f : 2.15f * r);
    float g, k;
    if (w < 0.0)
    {
        g = 0.f;
        k = kr;
    }
    else if (w > 0.187)
    {
        g = 0.69116735f;
        k = std::min(2.1909735f, kr);
    }
    else
    {
        // One-pole gain from the frequency. The feedback cap 0.5 / g^4 tightens as g grows: at w =
        // 0.01, g = 0.0609 and the cap is about 36 350.
        g = (float)(1.0 - std::exp(-2.0 * M_PI * w));
        k = std::min(0.5f / (g * g * g * g), kr);
    }
    // Slot 0 is the input gain 3 / (3 - k): 1 at k = 0 and about 3.53 at k = 2.15.
    const float C[numCoefficients] = {3.f / (3.f - k), g, k, 0.f, 0.f, 0.f, 0.f, 0.f};
    m.FromDirect(C);
}

/** Phase increment per sample at the note's frequency, and the feedback amount. */
template <typename Maker> void designSampleAndHold(Maker &m, float n, float r)
{
    // At n = 0 and 48 kHz the product is about 109.09, so the increment is about 0.00917 per
    // sample; every 12 notes up doubles it.
    float increment = 1.f / (Tuning::twoToThe(-n / 12.f) * 0.0022727272f * m.sampleRate);
    const float C[numCoefficients] = {increment, r, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f};
    m.FromDirect(C);
}
} // namespace

// Clears every array and arms firstRun, so the next design is applied at once with no glide.
template <typename TP> void FilterCoefficientMaker<TP>::reset()
{
    firstRun = true;
    std::fill(std::begin(coefficients), std::end(coefficients), 0.f);
    std::fill(std::begin(coefficientDeltas), std::end(coefficientDeltas), 0.f);
    std::fill(std::begin(targetCoefficients), std::end(targetCoefficients), 0.f);
}

template <typename TP> void FilterCoefficientMaker<TP>::FromDirect(const float (&K)[numCoefficients])
{
    if (firstRun)
    {
        for (int k = 0; k < numCoefficients; ++k)
        {
            coefficientDeltas[k] = 0.f;
            coefficients[k] = K[k];
            targetCoefficients[k] = K[k];
        }
        firstRun = false;
        return;
    }
    // Each block moves a fifth of the remaining way, which smooths stepped modulation.
    for (int k = 0; k < numCoefficients; ++k)
    {
        // Deltas are measured from where the kernel left the coefficients, not from the old
        // target. Example: coefficient and target at 0, a design of 1 and blockSize 512 give a
        // target of 0.2 and a delta of 0.2 / 512, about 0.00039.
        targetCoefficients[k] = 0.8f * targetCoefficients[k] + 0.2f * K[k];
        coefficientDeltas[k] = (targetCoefficients[k] - coefficients[k]) * blockSizeInv;
    }
}

template <typename TP> void FilterCoefficientMaker<TP>::Coeff_SVF(float note, float resonance, bool is24)
{
    float f = TP::twoToThe(note / 12.f) * 440.f;
    // Half the normalised frequency: 440 Hz at 48 kHz gives w = 0.00458.
    double w = (double)f * 0.5 * (double)sampleRateInv;
    // Above w = 0.11 the two-half-step integrator would go unstable; hold the frequency factor.
    double F1 = w < 0.11 ? 2.0 * std::sin(M_PI * w) : 0.6774758404905827;
    // The held 0.6775 equals 2 sin(pi * 0.11), so F1 is continuous at the limit. Resonance enters
    // as its square root: r = 0.25 gives q = 0.5.
    double q = std::sqrt((double)std::clamp(resonance, 0.f, 1.f));
    const double a = is24 ? 0.1 : 0.15;
    const double b = is24 ? 2.1 : 2.15;

    // Slot 1 takes the smallest of three damping bounds. At r = 0 that is 2 - 1.52 F1; for a 12 dB
    // design with q = 0.5 and F1 = 0.1 it is 0.135 * 0.01 + 2 - 1.075 = 0.926.
    const float C[numCoefficients] = {
        (float)F1,
        (float)std::min({2.0, 2.0 - 1.52 * F1, 0.9 * a * F1 * F1 + 2.0 - b * q}),
        (float)(0.1 * q * F1),
        (float)(1.0 - 0.65 * q),
        0.f,
        0.f,
        0.f,
        0.f};
    FromDirect(C);
}

// The six wrappers differ only in response and is24, and is24 changes only the
// resonance-to-damping mapping.
template <typename TP> void FilterCoefficientMaker<TP>::Coeff_LP12(float note, float resonance, int subtype)
{
    designBiquad(*this, BiquadResponse::LowPass, false, note, resonance, subtype);
}

template <typename TP> void FilterCoefficientMaker<TP>::Coeff_HP12(float note, float resonance, int subtype)
{
    designBiquad(*this, BiquadResponse::HighPass, false, note, resonance, subtype);
}

template <typename TP> void FilterCoefficientMaker<TP>::Coeff_BP12(float note, float resonance, int subtype)
{
    designBiquad(*this, BiquadResponse::BandPass, false, note, resonance, subtype);
}

template <typename TP> void FilterCoefficientMaker<TP>::Coeff_LP24(float note, float resonance, int subtype)
{
    designBiquad(*this, BiquadResponse::LowPass, true, note, resonance, subtype);
}

template <typename TP> void FilterCoefficientMaker<TP>::Coeff_HP24(float note, float resonance, int subtype)
{
    designBiquad(*this, BiquadResponse::HighPass, true, note, resonance, subtype);
}

template <typename TP> void FilterCoefficientMaker<TP>::Coeff_BP24(float note, float resonance, int subtype)
{
    designBiquad(*this, BiquadResponse::BandPass, true, note, resonance, subtype);
}

template <typename TP> void FilterCoefficientMaker<TP>::Coeff_Notch(float note, float resonance, int subtype)
{
    constexpr int mildSubtype = 1;
    note = std::clamp(note, minBiquadNote, maxBiquadNote);
    float s, c;
    TP::note_to_omega_ignoring_tuning(note, s, c, sampleRate);
    float E = std::clamp(notchEmphasis(resonance), 0.f, 1.f);
    // E runs from 0 at r = 0 to 1 at r = 1. Both variants end at F = 0.01; the mild one starts
    // from 1 instead of 2.5.
    float F = subtype == mildSubtype ? 1.f - 0.99f * E : 2.5f - 2.49f * E;
    float alpha = s * F;
    // The numerator 1, -2c, 1 puts a zero pair on the unit circle at the note's angle, removing
    // that frequency; the fixed gain 0.005 goes to slot 7.
    ToNormalizedLattice(1.f / (1.f + alpha), -2.f * c, 1.f - alpha, 1.f, -2.f * c, 1.f, 0.005);
}

template <typename TP>
void FilterCoefficientMaker<TP>::Coeff_COMB(float note, float resonance, int flags, float extra)
{
    constexpr float minDelay = 12.f, maxDelay = 4084.f;
    // The delay in samples falls as the note rises: n = 0 at 48 kHz gives about 109.1 and n = -36
    // about 872.7, before clamping to 12..4084.
    float delay = 0.0022727272f * TP::twoToThe(-note / 12.f) * sampleRate;
    delay = std::clamp(delay, minDelay, maxDelay);

    // Flags 0 to 3 use bit 0 for the fixed mix and bit 1 for the sign. Flags 4, 5 and 6 take the
    // mix from extra, with feedback forced positive, forced negative, or following extra's sign.
    const bool variableMix = flags == 4 || flags == 5 || flags == 6;
    float feedback = std::clamp(resonance, 0.f, 1.f);
    bool negative;
    if (flags == 4)
        negative = false;
    else if (flags == 5)
        negative = true;
    else if (flags == 6)
        negative = extra < 0.f;
    else
        negative = (flags & 2) != 0;
    if (negative)
        feedback = -feedback;

    float dry;
    if (variableMix)
        dry = std::clamp(1.f - std::fabs(extra), 0.f, 1.f);
    else
        dry = (flags & 1) ? 0.f : 0.5f;

    const float C[numCoefficients] = {delay, feedback, dry, 1.f - dry, 0.f, 0.f, 0.f, 0.f};
    FromDirect(C);
}

template <typename TP>
void FilterCoefficientMaker<TP>::ToNormalizedLattice(double a0inv, double a1, double a2, double b0,
                                                     double b1, double b2, double gain)
{
    a1 *= a0inv;
    a2 *= a0inv;
    b0 *= a0inv;
    b1 *= a0inv;
    b2 *= a0inv;

    // Reflection coefficients of the denominator: normalised a1 = -1 and a2 = 0.5 give k1 = -0.667
    // and k2 = 0.5, so q1 = 0.745 and q2 = 0.866.
    double k1 = a1 / (1.0 + a2);
    double k2 = a2;
    // A pole pair right on the unit circle (a design at or above Nyquist, where
    // alpha vanishes in single precision) gives a reflection of exactly +-1;
    // the floor keeps the tap division finite there.
    constexpr double minReflectionComplement = 1e-9;
    double q1 = std::max(std::sqrt(std::fabs(1.0 - k1 * k1)), minReflectionComplement);
    double q2 = std::max(std::sqrt(std::fabs(1.0 - k2 * k2)), minReflectionComplement);
    // Taps t3, t2 and t1 are solved from b2 back to b0 through the q scaling; slot 7 carries the
    // gain unchanged.
    double t3 = b2;
    double t2 = (b1 - a1 * t3) / q2;
    double t1 = (b0 - k1 * t2 * q2 - k2 * t3) / (q1 * q2);

    const float C[numCoefficients] = {(float)k1, (float)k2, (float)q1, (float)q2,
                                      (float)t1, (float)t2, (float)t3, (float)gain};
    FromDirect(C);
}

template <typename TP>
void FilterCoefficientMaker<TP>::ToCoupledForm(double a0inv, double a1, double a2, double b0,
                                               double b1, double b2, double gain)
{
    a1 *= a0inv;
    a2 *= a0inv;
    b0 *= a0inv;
    b1 *= a0inv;
    b2 *= a0inv;

    // A floor on the imaginary part keeps the tap gain below finite for real poles.
    constexpr double minImaginary = 9.5367431640625e-7;
    // The poles are re ± j im: a1 = -1.6 and a2 = 0.8 give disc = -0.64, re = 0.8 and im = 0.4, a
    // radius of sqrt(0.8).
    double re = -0.5 * a1;
    double disc = a1 * a1 - 4.0 * a2;
    double im = disc < 0.0 ? std::max(0.5 * std::sqrt(-disc), minImaginary) : minImaginary;

    // Splitting b0 off the transfer function leaves the numerator b1 - a1 b0, b2 - a2 b0. Slots 4
    // and 5 hold that remainder in the pole pair's terms, and slot 6 holds b0.
    const float C[numCoefficients] = {(float)re,
                                      (float)im,
                                      1.f,
                                      0.f,
                                      (float)(b1 - a1 * b0),
                                      (float)((b2 - a2 * b0 + re * (b1 - a1 * b0)) / im),
                                      (float)b0,
                                      (float)gain};
    FromDirect(C);
}

template <typename TP>
void FilterCoefficientMaker<TP>::designCoefficients(FilterType type, FilterSubType sub, float n,
                                                    float r, float e)
{
    // Sub-type 0 of the six biquad types designs the state-variable filter; any other sub-type
    // goes to the biquad family.
    switch (type)
    {
    case FilterType::LowPass12:
        sub == 0 ? Coeff_SVF(n, r, false) : Coeff_LP12(n, r, sub);
        break;
    case FilterType::LowPass24:
        sub == 0 ? Coeff_SVF(n, r, true) : Coeff_LP24(n, r, sub);
        break;
    case FilterType::HighPass12:
        sub == 0 ? Coeff_SVF(n, r, false) : Coeff_HP12(n, r, sub);
        break;
    case FilterType::HighPass24:
        sub == 0 ? Coeff_SVF(n, r, true) : Coeff_HP24(n, r, sub);
        break;
    case FilterType::BandPass12:
        sub == 0 ? Coeff_SVF(n, r, false) : Coeff_BP12(n, r, sub);
        break;
    case FilterType::BandPass24:
        sub == 0 ? Coeff_SVF(n, r, false) : Coeff_BP24(n, r, sub);
        break;
    case FilterType::LowPassLadder:
        designLadder(*this, n, r);
        break;
    case FilterType::Notch12:
    case FilterType::Notch24:
        Coeff_Notch(n, r, sub);
        break;
    case FilterType::AllPass:
        designAllPass(*this, n, r);
        break;
    case FilterType::CombPositive:
        Coeff_COMB(n, r, sub, e);
        break;
    case FilterType::CombNegative:
        // Adding 2 sets bit 1, so sub-types 0 and 1 become the negative-feedback flags 2 and 3.
        Coeff_COMB(n, r, sub + 2, e);
        break;
    case FilterType::SampleAndHold:
        designSampleAndHold(*this, n, r);
        break;
    case FilterType::VintageLadder:
        VintageLadder::makeCoefficients(*this, sub, n, r);
        break;
    case FilterType::ObxdLowPass2Pole:
        // mode packs sub-type and response into one number, 4 * sub plus 0 for low, 1 for band, 2
        // for high and 3 for notch: sub-type 1 band-pass is 5.
        OBXDFilter::makeCoefficients(*this, OBXDFilter::TWO_POLE, n, r, 4 * sub + 0, sampleRateInv, false, 0.f);
        break;
    case FilterType::ObxdBandPass2Pole:
        OBXDFilter::makeCoefficients(*this, OBXDFilter::TWO_POLE, n, r, 4 * sub + 1, sampleRateInv, false, 0.f);
        break;
    case FilterType::ObxdHighPass2Pole:
        OBXDFilter::makeCoefficients(*this, OBXDFilter::TWO_POLE, n, r, 4 * sub + 2, sampleRateInv, false, 0.f);
        break;
    case FilterType::ObxdNotch2Pole:
        OBXDFilter::makeCoefficients(*this, OBXDFilter::TWO_POLE, n, r, 4 * sub + 3, sampleRateInv, false, 0.f);
        break;
    case FilterType::Obxd4Pole:
    {
        // Sub-type 4 is the legacy 24 dB mode and 5 the morph; both design like their neighbours.
        const int mode = sub == 5 ? 0 : (sub == 4 ? 3 : sub);
        // Only sub-type 5 sets the morph flag, and any of these sub-types passes extra through.
        OBXDFilter::makeCoefficients(*this, OBXDFilter::FOUR_POLE, n, r, mode, sampleRateInv, sub == 5, e);
        break;
    }
    case FilterType::ObxdXpander:
        OBXDFilter::makeCoefficients(*this, OBXDFilter::XPANDER, n, r, 0, sampleRateInv, false, e);
        break;
    case FilterType::K35LowPass:
    case FilterType::K35HighPass:
    {
        constexpr FilterSubType continuousSubtype = 5;
        // Sub-type 5 scales extra, so extra = 0.5 gives 2. Any other sub-type gives its own number
        // as the saturation.
        const float saturation = sub == continuousSubtype ? 4.f * e : (float)sub;
        K35Filter::makeCoefficients(*this, n, r, type == FilterType::K35LowPass, saturation, sampleRate,
                                    sampleRateInv);
        break;
    }
    case FilterType::DiodeLadder:
        DiodeLadderFilter::makeCoefficients(*this, n, r);
        break;
    case FilterType::CutoffWarpLowPass:
    case FilterType::CutoffWarpHighPass:
    case FilterType::CutoffWarpNotch:
    case FilterType::CutoffWarpBandPass:
    case FilterType::CutoffWarpAllPass:
        CutoffWarp::makeCoefficients(*this, type, sub, n, r);
        break;
    case FilterType::ResonanceWarpLowPass:
    case FilterType::ResonanceWarpHighPass:
    case FilterType::ResonanceWarpNotch:
    case FilterType::ResonanceWarpBandPass:
    case FilterType::ResonanceWarpAllPass:
        ResonanceWarp::makeCoefficients(*this, type, n, r);
        break;
    case FilterType::TriPole:
        TriPoleFilter::makeCoefficients(*this, n, r);
        break;
    case FilterType::CytomicSvf:
        cytomic_quadform::makeCoefficients(*this, n, r, sub, e, sampleRateInv);
        break;
    // Types without a case, None included, design nothing and leave the coefficients as they were.
    default:
        break;
    }
}

// The member templates are defined only in this file, so this explicit instantiation is what
// builds them for BasicTuningProvider.
template struct FilterCoefficientMaker<detail::BasicTuningProvider>;
} // namespace ovk::filters
