/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/filters/tables.h"
#include "ovk/filtersplusplus/models.h"
#include "tuning_tables.h"

namespace ovk::filters
{
void initializeTables()
{
    // Each accessor builds its table under the language's one-time
    // initialisation guard; the sinc table is a plain global built at load.
    detail::tuningTables();
    using filtersplusplus::FilterModel;
    for (auto m : {FilterModel::KestroClassic, FilterModel::KestroLadder, FilterModel::CytomicSvf,
                   FilterModel::K35, FilterModel::DiodeLadder, FilterModel::Obxd4Pole,
                   FilterModel::Obxd2Pole, FilterModel::ObxdXpander, FilterModel::VintageLadder,
                   FilterModel::CutoffWarp, FilterModel::ResonanceWarp, FilterModel::TriPole,
                   FilterModel::Comb, FilterModel::SampleAndHold})
        filtersplusplus::modelConfigurations(m);
}
} // namespace ovk::filters
