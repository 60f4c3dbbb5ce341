/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/filters/BasicTuningProvider.h"
#include "tuning_tables.h"

#include <cmath>

namespace ovk::filters::detail
{
const TuningTables &tuningTables()
{
    static const TuningTables tables;
    return tables;
}

TuningTables::TuningTables()
{
    for (int i = 0; i < coarseSize; ++i)
        coarse[i] = (float)std::pow(2.0, (double)(i - 15));
    for (int k = 0; k < fineSize; ++k)
        fine[k] = (float)std::pow(2.0, (double)k / 1000.0);
}

float BasicTuningProvider::twoToThe(float x)
{
    const auto &t = tuningTables();
    float y = x + 15.f;
    // The negated test also sends NaN to the bottom.
    if (!(y >= 0.f))
        return t.coarse[0];
    // 2^17 is the tables' top: coarse[31] times fine[1000].
    if (y >= (float)TuningTables::coarseSize)
        return t.coarse[TuningTables::coarseSize - 1] * t.fine[TuningTables::fineSize - 1];

    int i = (int)y;
    float frac = (y - (float)i) * 1000.f;
    int j = (int)frac;
    float w = frac - (float)j;
    return ((1.f - w) * t.fine[j] + w * t.fine[j + 1]) * t.coarse[i];
}

void BasicTuningProvider::note_to_omega_ignoring_tuning(float note, float &sinOut, float &cosOut,
                                                        float sampleRate)
{
    float f = twoToThe(note / 12.f) * 440.f / sampleRate;
    if (f < 0.5f)
    {
        float w = 2.f * (float)M_PI * f;
        sinOut = std::sin(w);
        cosOut = std::cos(w);
    }
    else
    {
        // The single-precision values at pi.
        sinOut = -8.742278e-8f;
        cosOut = -1.f;
    }
}
} // namespace ovk::filters::detail
