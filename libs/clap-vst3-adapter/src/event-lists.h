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
    void start() { count = listed = 0; }
    /** Adds a parameter value at time 0 (a value the host set outside process). */
    void addValue(const clap_param_info_t &info, double plain);
    /**
     * Adds the events of `earlier` (a list that never reached the plug-in, and had none
     * removed) at time 0, in the order they were added there, which keeps each
     * parameter's and each key's order.
     */
    void addEarlier(const InputEvents &earlier);
    /**
     * Adds every point of `changes` as a plain parameter value (unknown ids skipped)
     * and every note-on and note-off of `notes` whose bus index is below `noteBuses`,
     * then orders the whole list by sample offset, events of one time keeping the
     * order they were added in. Either source may be null. Offsets are clamped into
     * [0, frames - 1]. With `reported` (the values the plug-in last reported to the host),
     * a parameter whose queue ends on any other value is forgotten there: the host changed it.
     */
    void addHostEvents(Steinberg::Vst::IParameterChanges *changes, Steinberg::Vst::IEventList *notes,
                       int32_t noteBuses, const ParamTable &params, uint32_t frames,
                       KnownValues *reported = nullptr);

    /**
     * Takes out of the list the parameter values stored at [from, to) (see `stored`) for
     * which `remove(const clap_event_param_value_t &)` answers true. The last change
     * before the list is handed over: nothing is added after it until `start`.
     */
    template <typename Remove> void removeStored(uint32_t from, uint32_t to, Remove &&remove)
    {
        if (from == to)
            return;
        uint32_t kept = 0;
        for (uint32_t i = 0; i < listed; ++i)
        {
            const uint32_t at = order[i];
            if (at >= from && at < to && events[at].header.type == CLAP_EVENT_PARAM_VALUE &&
                remove(events[at].param))
                continue;
            order[kept++] = at;
        }
        listed = kept;
    }

    const clap_input_events_t *list() const { return &clapList; }
    /** Events in the list. */
    uint32_t size() const { return listed; }
    /** Events stored since `start`, removed ones included: where the next one goes. */
    uint32_t stored() const { return count; }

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
    // The list: indices into `events`, in the order the plug-in gets them.
    std::vector<uint32_t> order;
    // Events stored, and of them listed (all but those removed).
    uint32_t count{0}, listed{0};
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
