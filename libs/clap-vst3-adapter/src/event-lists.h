/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstdint>
#include <vector>

#include <clap/events.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include "edit-ring.h"
#include "known-values.h"
#include "param-table.h"

namespace clapvst3
{
/**
 * The CLAP input event list of one process or flush call, built from the
 * host's parameter queues and note events. Storage is reserved up front, so filling it on the
 * audio thread allocates nothing; points beyond the capacity are dropped.
 */
class InputEvents
{
  public:
    explicit InputEvents(uint32_t capacity = 16384);

    /** Empties the list. */
    void start() { count = 0; }
    /** Adds a parameter value at time 0 (a value the host set outside process). */
    void addValue(const clap_param_info_t &info, double plain);
    /**
     * Adds the events of `earlier` (a list that never reached the plug-in) at time 0, in
     * the order they were added there, which keeps each parameter's and each key's order.
     */
    void addEarlier(const InputEvents &earlier);
    /**
     * Adds every point of `changes` as a plain parameter value (unknown ids skipped)
     * and every note-on and note-off of `notes` whose bus index is below `noteBuses`,
     * then orders the whole list by sample offset, events of one time keeping the
     * order they were added in. Either source may be null. Offsets are clamped into
     * [0, frames - 1]. With `reported` (the values the plug-in last reported to the host),
     * a parameter the host sends any other value of is forgotten there: the host changed it.
     */
    void addHostEvents(Steinberg::Vst::IParameterChanges *changes, Steinberg::Vst::IEventList *notes,
                       int32_t noteBuses, const ParamTable &params, uint32_t frames,
                       KnownValues *reported = nullptr);

    const clap_input_events_t *list() const { return &clapList; }
    uint32_t size() const { return count; }

  private:
    union AnyEvent
    {
        clap_event_header_t header;
        clap_event_param_value_t param;
        clap_event_note_t note;
    };
    void addParamChanges(Steinberg::Vst::IParameterChanges *changes, const ParamTable &params,
                         int32_t lastFrame, KnownValues *reported);
    void addNotes(Steinberg::Vst::IEventList *notes, int32_t noteBuses, int32_t lastFrame);

    std::vector<AnyEvent> events;
    std::vector<uint32_t> order;
    uint32_t count{0};
    clap_input_events_t clapList{};
};

/**
 * The CLAP output event list: forwards parameter values and gestures to the
 * edit ring (any other event is dropped, as VST3 has nowhere to put it).
 */
class OutputEvents
{
  public:
    explicit OutputEvents(EditRing &ring);
    const clap_output_events_t *list() const { return &clapList; }

  private:
    EditRing &ring;
    clap_output_events_t clapList{};
};
} // namespace clapvst3
