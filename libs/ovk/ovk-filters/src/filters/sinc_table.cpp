/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/filters/sinc_table.h"

#include <cmath>

namespace ovk::filters::utilities
{
SincTable::SincTable()
{
    // The cutoff is a float constant widened to double; the taps depend on that rounding.
    const double cutoff = (double)0.455f;
    for (int j = 0; j < rows; ++j)
    {
        for (int k = 0; k < taps; ++k)
        {
            double x = (double)(6 - k) + (double)j * 0.00390625 - 1.0;
            double window = 0.42 - 0.5 * std::cos(2.0 * M_PI * (x - 6.0) / 12.0) +
                            0.08 * std::cos(4.0 * M_PI * (x - 6.0) / 12.0);
            double arg = M_PI * cutoff * x;
            double sincPart = (cutoff * x == 0.0) ? 1.0 : std::sin(arg) / arg;
            sinctable[j][k] = (float)((cutoff * window) * sincPart);
        }
    }
}

const SincTable globalSincTable;
} // namespace ovk::filters::utilities
