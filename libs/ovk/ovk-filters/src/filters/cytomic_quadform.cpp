/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/filters/cytomic_quadform.h"
#include "ovk/filters/design_helpers.h"
#include "ovk/filters/kernel_helpers.h"

#include <algorithm>
#include <cmath>

namespace ovk::filters::cytomic_quadform
{
// Runs the state-variable core and designs its coefficients. makeCoefficients turns note,
// resonance and an extra gain into three core gains, a1, a1·g and a1·g², and three output mixes
// m0..m2, placed in C3..C5. CytomicQuad loads the core state from the unit, steps it once and
// stores it back. With lowPassOnly it returns the low output and never touches the mix
// coefficients. Otherwise it advances C3..C5 and returns m0·input + m1·band + m2·low.
template <bool lowPassOnly> __m128 CytomicQuad(QuadFilterUnitState *__restrict f, __m128 in)
{
    auto run = SvfRun::load(*f);
    const auto out = run.tick(in);
    run.store(*f);
    if constexpr (lowPassOnly)
    {
        return out.low;
    }
    else
    {
        using detail::advance;
        __m128 m0 = advance(f, 3);
        __m128 m1 = advance(f, 4);
        __m128 m2 = advance(f, 5);
        return m0 * in + m1 * out.band + m2 * out.low;
    }
}

template __m128 CytomicQuad<true>(QuadFilterUnitState *__restrict, __m128);
template __m128 CytomicQuad<false>(QuadFilterUnitState *__restrict, __m128);

namespace
{
enum Mode : FilterSubType
{
    LowPass = 0,
    HighPass,
    BandPass,
    Notch,
    Peak,
    AllPass,
    Bell,
    LowShelf,
    HighShelf
};
} // namespace

void makeCoefficients(BasicCoefficientMaker &maker, float note, float resonance, FilterSubType subType,
                      float extra, float sampleRateInv)
{
    float f = detail::BasicTuningProvider::twoToThe(note / 12.f) * 440.f * sampleRateInv;
    float g;
    // Above 0.499 of the rate, g is pinned to a large constant instead of climbing toward tan's
    // pole at π/2. A negative f gives g = 0.
    if (f < 0.f)
        g = 0.f;
    else if (f > 0.499f)
        g = 318.31845f;
    else
        g = detail::tanApprox((float)M_PI * f);

    // k = 2 − 2·resonance falls from 2 at no resonance to 0.02 near full resonance. For example,
    // resonance 0.5 gives k = 1.
    double k;
    if (resonance < 0.f)
        k = 2.0;
    else if (resonance > 0.99f)
        k = 0.019999980926513672;
    else
        k = 2.0 - 2.0 * resonance;

    const double A = (double)extra + 1.0;
    // This is the shared normalizer 1/(g² + g·k + 1). Bell replaces it because its damping
    // differs.
    double a1 = 1.0 / ((g + k) * g + 1.0);
    double m0 = 0, m1 = 0, m2 = 0;
    switch (subType)
    {
    case LowPass:
        break;
    case HighPass:
        m0 = 1;
        m1 = -k;
        m2 = -1;
        break;
    case BandPass:
        m1 = 1;
        break;
    case Notch:
        m0 = 1;
        m1 = -k;
        break;
    case Peak:
        m0 = 1;
        m1 = -k;
        m2 = -2;
        break;
    case AllPass:
        m0 = 1;
        m1 = -2 * k;
        break;
    case Bell:
    {
        // Bell divides the damping by A, held at 0.001 or more. Above A = 1.999 the boost term
        // stays at its value at that point.
        double Ab = std::max(A, 0.001);
        a1 = 1.0 / ((k / Ab + g) * g + 1.0);
        m0 = 1;
        m1 = (k / Ab) * (Ab > 1.999 ? 2.9960008 : Ab * Ab - 1.0);
        break;
    }
    case LowShelf:
    {
        // The shelves clamp A to 0.001..1.999, so an extra value between about −1 and +1 stays
        // within range.
        double As = std::clamp(A, 0.001, 1.999);
        m0 = 1;
        m1 = k * (As - 1.0);
        m2 = As * As - 1.0;
        break;
    }
    case HighShelf:
    {
        double As = std::clamp(A, 0.001, 1.999);
        m0 = As * As;
        m1 = k * As * (1.0 - As);
        m2 = 1.0 - As * As;
        break;
    }
    // Unknown sub-types leave every mix at zero, like LowPass. LowPass is served by the
    // low-pass-only kernel, which never reads those mixes.
    default:
        break;
    }

    const float C[numCoefficients] = {(float)a1,
                                      (float)(a1 * g),
                                      (float)(a1 * g * g),
                                      (float)m0,
                                      (float)m1,
                                      (float)m2,
                                      0.f,
                                      0.f};
    maker.FromDirect(C);
}
} // namespace ovk::filters::cytomic_quadform
