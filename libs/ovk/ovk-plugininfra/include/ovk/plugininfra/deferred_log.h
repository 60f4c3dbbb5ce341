/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

// Diagnostic lines of the plug-in's own code from a thread that must not write a
// stream (the audio thread: a stream allocates and locks). The line is recorded as
// plain data and written later on the main thread, with the same text and format as
// PLENNA_LOG: the trimmed source path, ":", the line number of the logging
// statement, a blank and the message.

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>

#include "ovk/cpputils/ring_buffer.h"

namespace ovk::plugininfra
{
/**
 * One recorded line: a format with at most one "{}" and its argument. Every text is
 * borrowed: the file and format are literals, and a text argument must live until
 * the line is printed.
 */
struct DeferredLine
{
    const char *file{nullptr};
    int line{0};
    const char *format{nullptr};
    const char *text{nullptr};
    int64_t number{0};

    static DeferredLine at(const char *file, int line, const char *format) noexcept
    {
        return {file, line, format, nullptr, 0};
    }
    static DeferredLine at(const char *file, int line, const char *format, const char *text) noexcept
    {
        return {file, line, format, text ? text : "", 0};
    }
    static DeferredLine at(const char *file, int line, const char *format,
                           std::integral auto number) noexcept
    {
        return {file, line, format, nullptr, static_cast<int64_t>(number)};
    }
};

/**
 * A fixed-size lock-free queue of recorded lines: one thread at a time records
 * (never waiting, locking or allocating; a line that finds the queue full is
 * counted and dropped), the main thread prints.
 */
class DeferredLog
{
  public:
    static constexpr size_t capacity{256};

    /** Recording side: answers false when the line was dropped. */
    bool add(const DeferredLine &line) noexcept
    {
        if (lines.push(line))
            return true;
        dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }

    /**
     * Main thread: writes every recorded line to standard output, then, if lines
     * were dropped since the last print, one line that says how many. A line that
     * cannot be written (no memory) is lost; nothing is thrown.
     */
    void print() noexcept;

  private:
    cpputils::SimpleRingBuffer<DeferredLine, capacity> lines;
    std::atomic<uint64_t> dropped{0};
};
} // namespace ovk::plugininfra

/** Records a diagnostic line in `log` (a DeferredLog) for the main thread to print. */
#define PLENNA_LOG_DEFERRED(log, ...)                                                              \
    (log).add(::ovk::plugininfra::DeferredLine::at(__FILE__, __LINE__, __VA_ARGS__))
