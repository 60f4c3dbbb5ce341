/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// The latency as hosts see it: one constant, the oversampled path's delay, which the
// path without oversampling is delayed to match.
#include "plugin-clap.h"

namespace quorvel::plenna::clapimpl
{
void Plenna::alignOutputLatency(const clap_process_t *process, bool oversampled) noexcept
{
    // The engine wrote no output where the host handed no usable buffers.
    if (!stereoBuffersUsable(process->audio_inputs, process->audio_inputs_count) ||
        !stereoBuffersUsable(process->audio_outputs, process->audio_outputs_count))
        return;
    const auto &out = process->audio_outputs[0];
    outputDelay.run(out.data32[0], out.data32[1], process->frames_count, !oversampled);
}
} // namespace quorvel::plenna::clapimpl
