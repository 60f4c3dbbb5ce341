/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "plenna/testhost/streams.h"

#include <algorithm>
#include <cstring>

namespace plenna::testhost
{
namespace
{
/** Bytes the knobs let through now, or -1 for an error. */
int64_t allowed(const StreamKnobs &knobs, uint64_t done, uint64_t wanted)
{
    // Failing takes priority over stalling. With maxChunk 4, stallAfter 10 and 8 bytes done, a
    // 100-byte request gets min(100, 4, 2, …) = 2; the next call, at 10 bytes done, gets 0.
    if (done >= knobs.failAfter)
        return -1;
    if (done >= knobs.stallAfter)
        return 0;
    uint64_t n = std::min({wanted, knobs.maxChunk, knobs.stallAfter - done, knobs.failAfter - done});
    return static_cast<int64_t>(n);
}
} // namespace

MemoryOStream::MemoryOStream(StreamKnobs knobs) : _knobs(knobs)
{
    _stream.ctx = this;
    _stream.write = [](const clap_ostream *stream, const void *buffer, uint64_t size) noexcept -> int64_t {
        auto self = static_cast<MemoryOStream *>(stream->ctx);
        // Every call is counted, including refused, stalled and failing ones.
        ++self->_calls;
        if (!buffer && size > 0)
            return -1;
        // Bytes already written serve as the running total against which the stall and fail limits
        // apply.
        auto n = allowed(self->_knobs, self->_bytes.size(), size);
        if (n <= 0)
            return n;
        try
        {
            auto bytes = static_cast<const uint8_t *>(buffer);
            self->_bytes.insert(self->_bytes.end(), bytes, bytes + n);
        }
        catch (...)
        {
            // An allocation failure is reported as a stream error, since the callback is noexcept.
            return -1;
        }
        return n;
    };
}

MemoryIStream::MemoryIStream(std::vector<uint8_t> bytes, StreamKnobs knobs) : _knobs(knobs), _bytes(std::move(bytes))
{
    _stream.ctx = this;
    _stream.read = [](const clap_istream *stream, void *buffer, uint64_t size) noexcept -> int64_t {
        auto self = static_cast<MemoryIStream *>(stream->ctx);
        ++self->_calls;
        if (!buffer && size > 0)
            return -1;
        // At the end of the data, left is 0, so the read returns 0 as end of stream, unless the
        // fail limit has already been reached.
        const uint64_t left = self->_bytes.size() - self->_position;
        auto n = allowed(self->_knobs, self->_position, std::min(size, left));
        if (n <= 0)
            return n;
        std::memcpy(buffer, self->_bytes.data() + self->_position, static_cast<size_t>(n));
        // The position advances only by the bytes actually copied, so short reads resume where
        // they stopped.
        self->_position += static_cast<uint64_t>(n);
        return n;
    };
}

std::vector<uint8_t> MemoryIStream::textWithNul(const std::string &text)
{
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

} // namespace plenna::testhost
