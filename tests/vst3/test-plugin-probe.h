/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

// What the small CLAP test plug-in saw, read by the adapter tests through a
// factory of its own ("get_factory" with testProbeFactoryId), since the module
// exports nothing but the CLAP and VST3 entries.

#include <atomic>
#include <cstdint>

namespace plenna_tests
{
inline constexpr char testPluginId[] = "org.plenna-tests.gain";
inline constexpr char testProbeFactoryId[] = "org.plenna-tests.probe";
inline constexpr uint32_t gainParamId = 10; // continuous 0..2, default 1
inline constexpr uint32_t modeParamId = 20; // stepped enum 0..3 ("A".."D"), default 1
inline constexpr uint32_t qualityParamId = 30; // stepped 0..1, default 0, cannot be automated

struct TestPluginProbe
{
    std::atomic<int> timerCalls{0}, fdCalls{0}, mainThreadCalls{0}, flushCalls{0}, processCalls{0};
    std::atomic<int> activeTimers{0}, activeFds{0};
    // Set by a test: the next process or flush reports an edit of the gain to 0.25
    // (gesture begin, value, gesture end).
    std::atomic<bool> emitEdit{false};
    // Set by a test: the next process or flush sets the gain to this without telling the
    // host (as an editor moves on before the host hears of it).
    std::atomic<double> quietGain{-1};
    // Set by a test: the next timer, or process call, asks the host for a main-thread callback.
    std::atomic<bool> requestCallbackOnTimer{false}, requestCallbackOnProcess{false};
    // Set by a test: the next main-thread callback asks the host to rescan values.
    std::atomic<bool> rescanOnMainThread{false};
    // Set by a test: each timer (up to this many) tells the host the state changed.
    std::atomic<int> dirtyMarksOnTimer{0};
    // Set by a test: the next main-thread callback tells the host the state changed.
    std::atomic<bool> markDirtyOnMainThread{false};
    // Set by a test: state loads tell the host the state changed.
    std::atomic<bool> markDirtyOnLoad{false};
    // Set by a test: a flush waits (at most 20 s) until the test clears it, with inFlush up meanwhile.
    std::atomic<bool> holdFlush{false}, inFlush{false};
    int pipeWrite{-1}; // write a byte here to wake the plug-in's registered descriptor

    // Notes from the note port ("Notes", 4 MIDI channels by the plugin-info-as-vst3 extension).
    std::atomic<int> notesOn{0}, notesOff{0}, lastKey{-1}, lastChannel{-1}, lastNoteTime{-1};

    std::atomic<bool> sawTransport{false};
    std::atomic<uint32_t> transportFlags{0};
    std::atomic<uint16_t> tsigNum{0}, tsigDenom{0};
    std::atomic<double> tempo{0};
};
} // namespace plenna_tests
