/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <clap/events.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

namespace clapvst3
{
/**
 * The CLAP transport for a VST3 process context (audio thread, no allocation).
 * Beats are quarter notes. The time-signature fields always hold a usable
 * signature: without a valid one from the host they say 4/4 and the
 * has-time-signature flag stays clear.
 */
clap_event_transport_t transportFromContext(const Steinberg::Vst::ProcessContext &context);
} // namespace clapvst3
