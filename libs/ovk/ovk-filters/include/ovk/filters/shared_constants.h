/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <bit>
#include <cstdint>
#include <xmmintrin.h>

// Four-lane constants of the OB-Xd and tri-pole kernels. They are compile-time
// constants: nothing to build, safe to read from any thread.

namespace ovk::filters::detail
{
inline constexpr __m128 splat(float v) { return __m128{v, v, v, v}; }
} // namespace ovk::filters::detail

namespace ovk::filters::OBXDFilter
{
inline constexpr __m128 zero = detail::splat(0.f);
inline constexpr __m128 nine_two_zero = detail::splat(0.00920833f);
inline constexpr __m128 zero_zero_five = detail::splat(0.05f);
inline constexpr __m128 eight_seven_six = detail::splat(0.0876f);
inline constexpr __m128 one_zero_three = detail::splat(0.0103592f);
inline constexpr __m128 one_eight_five = detail::splat(0.185f);
inline constexpr __m128 zero_four_five = detail::splat(0.45f);
inline constexpr __m128 zero_five = detail::splat(0.5f);
inline constexpr __m128 one = detail::splat(1.f);
inline constexpr __m128 one_three_five = detail::splat(1.035f);
inline constexpr __m128 two = detail::splat(2.f);
inline constexpr __m128 three = detail::splat(3.f);
inline constexpr __m128 gainAdjustment2Pole = detail::splat(0.74f);
inline constexpr __m128 gainAdjustment4Pole = detail::splat(0.6f);
} // namespace ovk::filters::OBXDFilter

namespace ovk::basic_blocks::mechanics
{
/** Every bit but each lane's sign bit: and-ing with it gives the absolute value. */
inline constexpr __m128 m128_mask_absval =
    ovk::filters::detail::splat(std::bit_cast<float>(uint32_t{0x7fffffff}));
} // namespace ovk::basic_blocks::mechanics
