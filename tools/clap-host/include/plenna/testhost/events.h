/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <clap/clap.h>

namespace plenna::testhost
{

/**
 * Copies of whole events (header included), in the order they were added.
 * Storage is one flat buffer: after reserve(), adding allocates nothing
 * until the reserved room is used up.
 */
class EventStore
{
  public:
    void add(const clap_event_header &event);
    void clear() noexcept;
    /** Room for this many events of up to the size of a transport event. */
    void reserve(uint32_t events);
    uint32_t size() const noexcept { return static_cast<uint32_t>(_offsets.size()); }
    /** Valid until the next add or clear. */
    const clap_event_header *get(uint32_t index) const noexcept;

    /** The events of one type in the core space, in list order. */
    template <typename T> std::vector<T> ofType(uint16_t type) const
    {
        std::vector<T> found;
        for (uint32_t i = 0; i < size(); ++i)
        {
            auto header = get(i);
            if (header->space_id == CLAP_CORE_EVENT_SPACE_ID && header->type == type && header->size >= sizeof(T))
                found.push_back(*reinterpret_cast<const T *>(header));
        }
        return found;
    }

  private:
    // 8-byte words, so that the doubles inside events can be read in place.
    std::vector<uint64_t> _words;
    std::vector<std::size_t> _offsets;
};

/** The input event list of one process or flush call; kept sorted by time. */
class InputEvents
{
  public:
    InputEvents();
    InputEvents(const InputEvents &) = delete;
    InputEvents &operator=(const InputEvents &) = delete;

    /** Inserts after every event of the same or an earlier time. */
    void add(const clap_event_header &event);
    void addParamValue(uint32_t time, clap_id paramId, double value, void *cookie = nullptr);
    void addParamGesture(uint32_t time, clap_id paramId, bool begin);
    void addNoteOn(uint32_t time, int16_t key, double velocity);
    void clear() noexcept;
    uint32_t size() const noexcept { return _store.size(); }
    /** The event at that place in time order. */
    const clap_event_header *get(uint32_t index) const noexcept;

    const clap_input_events *clap() const noexcept { return &_list; }

  private:
    EventStore _store;
    std::vector<uint32_t> _order; // store indexes, sorted by time
    clap_input_events _list;
};

/** Collects what the plug-in pushes; can be told to refuse after a count. */
class OutputEvents
{
  public:
    OutputEvents();
    OutputEvents(const OutputEvents &) = delete;
    OutputEvents &operator=(const OutputEvents &) = delete;

    const EventStore &events() const noexcept { return _store; }
    void clear() noexcept { _store.clear(); }
    /** Pre-allocates, so that pushes on the audio thread allocate nothing. */
    void reserve(uint32_t events) { _store.reserve(events); }
    /** try_push answers false once this many events are held (a full host queue). */
    void setCapacity(uint32_t capacity) noexcept { _capacity = capacity; }

    const clap_output_events *clap() const noexcept { return &_list; }

  private:
    EventStore _store;
    uint32_t _capacity{UINT32_MAX};
    clap_output_events _list;
};

/** A transport record with the given flags and everything else zero. */
clap_event_transport makeTransport(uint32_t flags, double tempo = 120.0, uint16_t tsigNum = 4, uint16_t tsigDenom = 4);

/** Beats and seconds in the ABI's 31-bit fixed point. */
clap_beattime toBeatTime(double beats) noexcept;
clap_sectime toSecTime(double seconds) noexcept;

} // namespace plenna::testhost
