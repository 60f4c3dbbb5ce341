/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "event-lists.h"

#include <algorithm>

namespace clapvst3
{
// Both vectors are sized once here, so the add methods never allocate; they stop adding at
// capacity. The host reads events through order, which gives them in sorted order.
InputEvents::InputEvents(uint32_t capacity) : events(capacity), order(capacity)
{
    clapList.ctx = this;
    clapList.size = [](const clap_input_events_t *list)
    { return static_cast<const InputEvents *>(list->ctx)->listed; };
    clapList.get = [](const clap_input_events_t *list, uint32_t index) -> const clap_event_header_t *
    {
        auto self = static_cast<const InputEvents *>(list->ctx);
        // An index at or past listed gives null.
        if (index >= self->listed)
            return nullptr;
        return &self->events[self->order[index]].header;
    };
}

// Copied events get time 0, which puts them at the start of this block; copying stops when
// capacity is reached.
void InputEvents::addEarlier(const InputEvents &earlier)
{
    for (uint32_t i = 0; i < earlier.count && count < events.size(); ++i)
    {
        events[count] = earlier.events[i];
        events[count].header.time = 0;
        order[listed++] = count++;
    }
}

void InputEvents::addValue(const clap_param_info_t &info, double plain)
{
    // When full, the value is dropped silently.
    if (count >= events.size())
        return;
    auto &e = events[count].param;
    e = {};
    e.header = {sizeof(e), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    e.param_id = info.id;
    e.cookie = info.cookie;
    // -1 in the note, port, channel and key fields leaves the value unbound to any particular
    // note. Time is 0 here; addParamChanges overwrites it with the point's offset.
    e.note_id = -1;
    e.port_index = -1;
    e.channel = -1;
    e.key = -1;
    e.value = plain;
    order[listed++] = count++;
}

void InputEvents::addHostEvents(Steinberg::Vst::IParameterChanges *changes, Steinberg::Vst::IEventList *notes,
                                int32_t noteBuses, const ParamTable &params, uint32_t frames,
                                KnownValues *reported)
{
    // Host offsets are clamped into the block. Example: with 256 frames, lastFrame is 255, an
    // offset of 300 becomes 255 and -5 becomes 0. With 0 frames, everything lands on 0.
    const int32_t lastFrame = frames > 0 ? int32_t(frames - 1) : 0;
    if (changes)
        addParamChanges(changes, params, lastFrame, reported);
    if (notes && noteBuses > 0)
        addNotes(notes, noteBuses, lastFrame);
    // Sorting indices (not events) keeps equal times in host order without a stable sort,
    // which may allocate.
    std::sort(order.begin(), order.begin() + listed,
              [this](uint32_t a, uint32_t b)
              {
                  const uint32_t ta = events[a].header.time, tb = events[b].header.time;
                  // Ties fall back to insertion index, so events at the same time keep the order
                  // they were added in: parameter changes before notes.
                  return ta != tb ? ta < tb : a < b;
              });
}

void InputEvents::addParamChanges(Steinberg::Vst::IParameterChanges *changes, const ParamTable &params,
                                  int32_t lastFrame, KnownValues *reported)
{
    const int32_t queues = changes->getParameterCount();
    for (int32_t q = 0; q < queues; ++q)
    {
        auto queue = changes->getParameterData(q);
        const auto *info = queue ? params.byId(queue->getParameterId()) : nullptr;
        // Queues for parameters missing from the table are skipped entirely.
        if (!info)
            continue;
        const int32_t points = queue->getPointCount();
        bool anyPoint = false;
        Steinberg::Vst::ParamValue last = 0;
        for (int32_t p = 0; p < points && count < events.size(); ++p)
        {
            int32_t offset = 0;
            Steinberg::Vst::ParamValue normalized = 0;
            // An unreadable point is skipped, and last keeps the previous value.
            if (queue->getPoint(p, offset, normalized) != Steinberg::kResultOk)
                continue;
            anyPoint = true;
            last = normalized;
            addValue(*info, ParamTable::toPlain(*info, normalized));
            // The loop condition guarantees addValue added an event, so count - 1 is the event
            // just added.
            events[count - 1].header.time = uint32_t(std::clamp(offset, 0, lastFrame));
        }
        // Hosts pass what the plug-in reported on to process too, also after automation
        // points of their own in the same block: what counts is where the block leaves
        // the parameter. Ending anywhere else, the host changed it.
        if (reported && anyPoint && !reported->same(params.indexOf(*info), last))
            reported->forget(params.indexOf(*info));
    }
}

void InputEvents::addNotes(Steinberg::Vst::IEventList *notes, int32_t noteBuses, int32_t lastFrame)
{
    using Steinberg::Vst::Event;
    const int32_t n = notes->getEventCount();
    for (int32_t i = 0; i < n && count < events.size(); ++i)
    {
        Event v{};
        // Events on buses outside 0..noteBuses-1, and events the list cannot return, are skipped.
        if (notes->getEvent(i, v) != Steinberg::kResultOk || v.busIndex < 0 || v.busIndex >= noteBuses)
            continue;
        // Only note-on and note-off are translated; every other VST3 event type is ignored.
        if (v.type != Event::kNoteOnEvent && v.type != Event::kNoteOffEvent)
            continue;
        const bool on = v.type == Event::kNoteOnEvent;
        auto &e = events[count].note;
        e = {};
        e.header = {sizeof(e), uint32_t(std::clamp(v.sampleOffset, 0, lastFrame)), CLAP_CORE_EVENT_SPACE_ID,
                    uint16_t(on ? CLAP_EVENT_NOTE_ON : CLAP_EVENT_NOTE_OFF), 0};
        e.note_id = on ? v.noteOn.noteId : v.noteOff.noteId;
        e.port_index = int16_t(v.busIndex);
        e.channel = on ? v.noteOn.channel : v.noteOff.channel;
        e.key = on ? v.noteOn.pitch : v.noteOff.pitch;
        e.velocity = on ? v.noteOn.velocity : v.noteOff.velocity;
        order[listed++] = count++;
    }
}

// Only core-space parameter values and gesture boundaries enter the ring. Any other event, or a
// push onto a full ring, returns false, so the plug-in sees its push refused.
OutputEvents::OutputEvents(EditRing &r) : ring(r)
{
    clapList.ctx = this;
    clapList.try_push = [](const clap_output_events_t *list, const clap_event_header_t *event)
    {
        auto self = static_cast<const OutputEvents *>(list->ctx);
        if (!event || event->space_id != CLAP_CORE_EVENT_SPACE_ID)
            return false;
        switch (event->type)
        {
        case CLAP_EVENT_PARAM_VALUE:
        {
            auto v = reinterpret_cast<const clap_event_param_value_t *>(event);
            return self->ring.push({Edit::Kind::Value, v->param_id, v->value});
        }
        case CLAP_EVENT_PARAM_GESTURE_BEGIN:
        case CLAP_EVENT_PARAM_GESTURE_END:
        {
            auto g = reinterpret_cast<const clap_event_param_gesture_t *>(event);
            const auto kind =
                event->type == CLAP_EVENT_PARAM_GESTURE_BEGIN ? Edit::Kind::Begin : Edit::Kind::End;
            return self->ring.push({kind, g->param_id, 0});
        }
        default:
            return false;
        }
    };
}
} // namespace clapvst3
