/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstdint>
#include "ovk/filters/BasicTuningProvider.h"
#include "ovk/filters/QuadFilterUnitState.h"

namespace ovk::filters
{
/**
 * Designs one lane's kernel coefficients once per control block and glides
 * each new design in over the block through per-sample increments. Owned by a
 * payload (audio thread) or by a plot worker; never allocates.
 *
 * Notes are semitones relative to 440 Hz; resonance is nominally 0..1; the
 * extra value is the filter's Morph (0..1, or -1..1 for some configurations).
 */
template <typename TuningProvider> struct FilterCoefficientMaker
{
    float coefficients[numCoefficients]{};
    float coefficientDeltas[numCoefficients]{};
    float targetCoefficients[numCoefficients]{};
    /** Set after a reset: the next design is taken at once instead of glided to. */
    bool firstRun{true};
    /** Rate the filter runs at, in Hz. */
    float sampleRate{48000.f};
    float sampleRateInv{1.f / 48000.f};
    /** Samples per control block. */
    int32_t blockSize{32};
    float blockSizeInv{1.f / 32.f};

    /** Back to the first-run state with all coefficients cleared; keeps rate and block. */
    void reset();

    /** Takes K as the new design: at once on the first run, else glided towards. */
    void FromDirect(const float (&K)[numCoefficients]);

    /** The per-type design; FilterType None or unknown types design nothing. */
    void designCoefficients(FilterType type, FilterSubType subType, float note, float resonance,
                            float extra);

    void Coeff_SVF(float note, float resonance, bool is24);
    void Coeff_LP12(float note, float resonance, int subtype);
    void Coeff_HP12(float note, float resonance, int subtype);
    void Coeff_BP12(float note, float resonance, int subtype);
    void Coeff_LP24(float note, float resonance, int subtype);
    void Coeff_HP24(float note, float resonance, int subtype);
    void Coeff_BP24(float note, float resonance, int subtype);
    void Coeff_Notch(float note, float resonance, int subtype);
    /** flags: 0/1 positive 50/100 % mix, 2/3 negative, 4/5/6 variable mix (see comb). */
    void Coeff_COMB(float note, float resonance, int flags, float extra);

    /** Biquad (a0 given as its inverse) to the normalized-lattice kernel's coefficients. */
    void ToNormalizedLattice(double a0inv, double a1, double a2, double b0, double b1, double b2,
                             double gain);
    /** Biquad (a0 given as its inverse) to the coupled-form kernel's coefficients. */
    void ToCoupledForm(double a0inv, double a1, double a2, double b0, double b1, double b2,
                       double gain);
};

/** The one maker the library instantiates. */
using BasicCoefficientMaker = FilterCoefficientMaker<detail::BasicTuningProvider>;

extern template struct FilterCoefficientMaker<detail::BasicTuningProvider>;
} // namespace ovk::filters
