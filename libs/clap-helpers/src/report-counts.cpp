/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "clap/helpers/report-counts.h"

namespace clap::helpers
{
uint64_t ReportCounts::count(const void *kind) noexcept
{
    // Open addressing from a hash of the address; a slot once claimed keeps its kind.
    const auto hash = (reinterpret_cast<uintptr_t>(kind) >> 3) * 0x9E3779B97F4A7C15ull;
    const auto start = static_cast<size_t>(hash >> 57);
    for (size_t i = 0; i < slotCount; ++i)
    {
        auto &slot = _slots[(start + i) % slotCount];
        const void *held = slot.kind.load(std::memory_order_acquire);
        if (!held && slot.kind.compare_exchange_strong(held, kind, std::memory_order_acq_rel))
            held = kind;
        if (held == kind)
            return slot.count.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    return _overflow.fetch_add(1, std::memory_order_relaxed) + 1;
}
} // namespace clap::helpers
