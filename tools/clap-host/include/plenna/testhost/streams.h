/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <clap/clap.h>

namespace plenna::testhost
{

/**
 * How a memory stream misbehaves, to test a plug-in's stream handling as a
 * real host may: short transfers, a stream that stops moving bytes, errors.
 */
struct StreamKnobs
{
    /** At most this many bytes per call (a short read or write). */
    uint64_t maxChunk{UINT64_MAX};
    /** After this many bytes in total, every call moves 0 bytes. */
    uint64_t stallAfter{UINT64_MAX};
    /** After this many bytes in total, every call answers -1. */
    uint64_t failAfter{UINT64_MAX};
};

/** An output stream into memory, for state save. */
class MemoryOStream
{
  public:
    explicit MemoryOStream(StreamKnobs knobs = {});
    MemoryOStream(const MemoryOStream &) = delete;
    MemoryOStream &operator=(const MemoryOStream &) = delete;

    const std::vector<uint8_t> &bytes() const noexcept { return _bytes; }
    /** Write calls made so far, including those that moved nothing. */
    uint64_t calls() const noexcept { return _calls; }
    const clap_ostream *clap() const noexcept { return &_stream; }

  private:
    StreamKnobs _knobs;
    std::vector<uint8_t> _bytes;
    uint64_t _calls{0};
    clap_ostream _stream;
};

/** An input stream over a copy of the given bytes, for state load. */
class MemoryIStream
{
  public:
    explicit MemoryIStream(std::vector<uint8_t> bytes, StreamKnobs knobs = {});
    MemoryIStream(const MemoryIStream &) = delete;
    MemoryIStream &operator=(const MemoryIStream &) = delete;

    /** The text and, as a plug-in's state carries it, one NUL byte after it. */
    static std::vector<uint8_t> textWithNul(const std::string &text);

    uint64_t position() const noexcept { return _position; }
    uint64_t calls() const noexcept { return _calls; }
    const clap_istream *clap() const noexcept { return &_stream; }

  private:
    StreamKnobs _knobs;
    std::vector<uint8_t> _bytes;
    uint64_t _position{0};
    uint64_t _calls{0};
    clap_istream _stream;
};

} // namespace plenna::testhost
