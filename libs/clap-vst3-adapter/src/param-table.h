/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstdint>
#include <vector>

#include <clap/ext/params.h>

namespace clapvst3
{
/**
 * The plug-in's parameter infos, cached so that the audio thread can convert
 * between VST3's normalised values and CLAP's plain values without calling the
 * plug-in. Loaded on the main thread while the plug-in is inactive (CLAP only
 * lets ranges and the parameter list change then); read from any thread after.
 */
class ParamTable
{
  public:
    /** Main thread: reads every parameter info of the plug-in. */
    void load(const clap_plugin_t *plugin, const clap_plugin_params_t *params);

    uint32_t size() const { return uint32_t(infos.size()); }
    const clap_param_info_t *byIndex(uint32_t index) const;
    /** Any thread, no allocation: binary search over the ids. */
    const clap_param_info_t *byId(clap_id id) const;
    /** The index of an info that byIndex or byId answered. */
    uint32_t indexOf(const clap_param_info_t &info) const { return uint32_t(&info - infos.data()); }

    /** Number of steps VST3 shows: max - min for stepped parameters, 0 for continuous ones. */
    static int32_t stepCount(const clap_param_info_t &info);
    /** Plain (CLAP) value to [0, 1]; values outside the range are clamped. */
    static double toNormalized(const clap_param_info_t &info, double plain);
    /** [0, 1] to the plain (CLAP) value; stepped parameters land on the nearest step. */
    static double toPlain(const clap_param_info_t &info, double normalized);

  private:
    std::vector<clap_param_info_t> infos;
    std::vector<std::pair<clap_id, uint32_t>> idToIndex; // sorted by id
};
} // namespace clapvst3
