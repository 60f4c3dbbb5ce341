/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <string_view>

namespace quorvel::plenna::ui
{
/**
 * Copies a patch name (at most 255 bytes) into process-wide storage for a
 * SET_PATCH_NAME record and answers the stable text. The engine may copy the text
 * long after the editor that sent it has closed, and the ring can hold up to its
 * capacity of queued names; a slot is reused only after as many further names as
 * the ring holds records, so a queued name is never rewritten. Slots are made on
 * first use. Main thread only (the ring's producer).
 */
const char *keepNameForEngine(std::string_view name);
} // namespace quorvel::plenna::ui
