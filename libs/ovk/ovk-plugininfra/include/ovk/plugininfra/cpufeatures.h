/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstdint>
#include <string>
#include <xmmintrin.h>

namespace ovk::plugininfra::cpufeatures
{
/**
 * Scoped floating-point mode for audio code: every SSE exception masked, flush to
 * zero and denormals are zero on, rounding to nearest. Denormals would otherwise
 * make the filters' decaying recursive states crawl.
 *
 * MXCSR is per thread, so the guard changes only the thread that makes it, and
 * only for its lifetime: the destructor writes back the whole register as found
 * (control bits and status flags). Guards nest.
 */
class FPUStateGuard
{
  public:
    static constexpr uint32_t exceptionMasks = 0x1F80;
    static constexpr uint32_t flushToZero = 0x8000;
    static constexpr uint32_t denormalsAreZero = 0x0040;
    static constexpr uint32_t roundingControl = 0x6000;

    FPUStateGuard() noexcept : savedMxcsr(_mm_getcsr())
    {
        _mm_setcsr(savedMxcsr | exceptionMasks | flushToZero | denormalsAreZero);
        _mm_setcsr(_mm_getcsr() & ~roundingControl);
    }
    ~FPUStateGuard() { _mm_setcsr(savedMxcsr); }

    FPUStateGuard(const FPUStateGuard &) = delete;
    FPUStateGuard &operator=(const FPUStateGuard &) = delete;

  private:
    uint32_t savedMxcsr;
};

/** Answers fixed by the x86-64 build target. */
constexpr bool isArm() { return false; }
constexpr bool isX86() { return true; }
constexpr bool hasSSE2() { return true; }

/** Whether the processor offers AVX (CPUID leaf 1, ECX bit 28). Any thread. */
bool hasAVX();

/**
 * The processor's name from the first "model name" or "Model" line of
 * /proc/cpuinfo (the text after its first colon), or "Unknown CPU". Any thread.
 */
std::string brand();
} // namespace ovk::plugininfra::cpufeatures
