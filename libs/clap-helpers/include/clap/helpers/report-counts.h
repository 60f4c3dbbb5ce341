/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace clap::helpers
{
/**
 * How often one plug-in has seen each kind of report. A host that breaks a rule in
 * every block (a process call without start_processing, say) would otherwise put a
 * line into its log hundreds of times a second, for as long as it plays; counted,
 * a kind is logged on its 1st, 2nd, 4th, 8th ... occurrence.
 *
 * A kind is identified by an address that stays the same for it (its format text).
 * Any thread, the audio thread included: lock-free, no allocation. Kinds beyond the
 * table's room share one count.
 */
class ReportCounts
{
  public:
    /** Counts one more report of `kind`; answers how many there have been, this one included. */
    uint64_t count(const void *kind) noexcept;

    /** Whether the report that brought the count to `n` (1 or more) is logged. */
    static constexpr bool logged(uint64_t n) noexcept { return (n & (n - 1)) == 0; }

  private:
    static constexpr size_t slotCount{128};
    struct Slot
    {
        std::atomic<const void *> kind{nullptr};
        std::atomic<uint64_t> count{0};
    };
    std::array<Slot, slotCount> _slots{};
    std::atomic<uint64_t> _overflow{0};
};
} // namespace clap::helpers
