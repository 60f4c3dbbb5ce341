/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "plenna/testhost/events.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plenna::testhost
{

namespace
{
// Rounds up to whole 64-bit words, so 20 bytes take 3 words (24 bytes). Every stored event then
// starts on an 8-byte boundary.
size_t wordsFor(size_t bytes)
{
    return (bytes + sizeof(uint64_t) - 1) / sizeof(uint64_t);
}
} // namespace

void EventStore::add(const clap_event_header &event)
{
    // Copies the event's declared size, but never less than a header. The caller's header must
    // therefore begin an object at least that large.
    const size_t bytes = std::max<size_t>(event.size, sizeof(clap_event_header));
    // Offsets are kept in words, not pointers, so they stay valid when _words reallocates.
    const size_t offset = _words.size();
    _words.resize(offset + wordsFor(bytes));
    std::memcpy(_words.data() + offset, &event, bytes);
    _offsets.push_back(offset);
}

void EventStore::clear() noexcept
{
    _words.clear();
    _offsets.clear();
}

void EventStore::reserve(uint32_t events)
{
    _offsets.reserve(events);
    // Sizes the reservation as if every event were a transport event. Larger events still fit,
    // because the vector reallocates.
    _words.reserve(static_cast<size_t>(events) * wordsFor(sizeof(clap_event_transport)));
}

const clap_event_header *EventStore::get(uint32_t index) const noexcept
{
    if (index >= _offsets.size())
        return nullptr;
    // The pointer is valid only until the next add, which may reallocate _words.
    return reinterpret_cast<const clap_event_header *>(_words.data() + _offsets[index]);
}

InputEvents::InputEvents()
{
    // The C callbacks find this object through ctx, so the list handed out by clap() works only
    // while the object stays at this address.
    _list.ctx = this;
    _list.size = [](const clap_input_events *list) noexcept -> uint32_t {
        return static_cast<const InputEvents *>(list->ctx)->size();
    };
    _list.get = [](const clap_input_events *list, uint32_t index) noexcept -> const clap_event_header * {
        return static_cast<const InputEvents *>(list->ctx)->get(index);
    };
}

void InputEvents::add(const clap_event_header &event)
{
    _store.add(event);
    const auto index = _store.size() - 1;
    // upper_bound puts a new event after every stored event with the same time, so equal times
    // keep insertion order. Adding times 5, 2, 5 gives the order of store indices 1, 0, 2.
    const auto place = std::upper_bound(_order.begin(), _order.end(), event.time,
                                        [&](uint32_t time, uint32_t other) { return time < _store.get(other)->time; });
    _order.insert(place, index);
}

void InputEvents::clear() noexcept
{
    _store.clear();
    _order.clear();
}

const clap_event_header *InputEvents::get(uint32_t index) const noexcept
{
    // Here index counts in time order, not insertion order; it is null past the end.
    return index < _order.size() ? _store.get(_order[index]) : nullptr;
}

void InputEvents::addParamValue(uint32_t time, clap_id paramId, double value, void *cookie)
{
    clap_event_param_value ev{};
    ev.header = {sizeof(ev), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    ev.param_id = paramId;
    ev.cookie = cookie;
    // In CLAP, -1 for note id, port, channel and key is a wildcard, so the value applies to the
    // whole parameter.
    ev.note_id = -1;
    ev.port_index = -1;
    ev.channel = -1;
    ev.key = -1;
    ev.value = value;
    add(ev.header);
}

void InputEvents::addParamGesture(uint32_t time, clap_id paramId, bool begin)
{
    clap_event_param_gesture ev{};
    // Cast because the header's type field is 16-bit and the ternary yields the wider enum type.
    ev.header = {sizeof(ev), time, CLAP_CORE_EVENT_SPACE_ID,
                 static_cast<uint16_t>(begin ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END), 0};
    ev.param_id = paramId;
    add(ev.header);
}

void InputEvents::addNoteOn(uint32_t time, int16_t key, double velocity)
{
    clap_event_note ev{};
    ev.header = {sizeof(ev), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_NOTE_ON, 0};
    ev.note_id = -1;
    // Notes target port 0 and channel 0 and carry no note id.
    ev.port_index = 0;
    ev.channel = 0;
    ev.key = key;
    ev.velocity = velocity;
    add(ev.header);
}

OutputEvents::OutputEvents()
{
    _list.ctx = this;
    // Refuses a null event or any push once _capacity events are stored. An allocation failure
    // becomes false, because the callback is noexcept and must not throw into the plug-in.
    _list.try_push = [](const clap_output_events *list, const clap_event_header *event) noexcept -> bool {
        auto self = static_cast<OutputEvents *>(list->ctx);
        if (!event || self->_store.size() >= self->_capacity)
            return false;
        try
        {
            self->_store.add(*event);
            return true;
        }
        catch (...)
        {
            return false;
        }
    };
}

// Only flags, tempo and time signature are set; song, bar and loop positions stay zero. A time of
// 0 puts the event at the block's first frame.
clap_event_transport makeTransport(uint32_t flags, double tempo, uint16_t tsigNum, uint16_t tsigDenom)
{
    clap_event_transport t{};
    t.header = {sizeof(t), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0};
    t.flags = flags;
    t.tempo = tempo;
    t.tsig_num = tsigNum;
    t.tsig_denom = tsigDenom;
    return t;
}

clap_beattime toBeatTime(double beats) noexcept
{
    // Rounds to the nearest fixed-point tick, e.g. 1.5 beats becomes llround(1.5 ×
    // CLAP_BEATTIME_FACTOR).
    return static_cast<clap_beattime>(std::llround(beats * static_cast<double>(CLAP_BEATTIME_FACTOR)));
}

clap_sectime toSecTime(double seconds) noexcept
{
    return static_cast<clap_sectime>(std::llround(seconds * static_cast<double>(CLAP_SECTIME_FACTOR)));
}

} // namespace plenna::testhost
