/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "ovk/filters/plotter.h"
#include "ovk/filtersplusplus/filter_config_enums.h"

namespace quorvel::plenna::ui
{
/** A filter's setting as one response is plotted from it. */
struct CurveRequest
{
    /** Semitones relative to 440 Hz. */
    float cutoff{0.f};
    /** 0 to 1. */
    float resonance{0.f};
    /** The Morph parameter as the patch holds it; mapped for the plot where the engine maps it. */
    float morph{0.f};
    ovk::filtersplusplus::FilterModel model{ovk::filtersplusplus::FilterModel::None};
    ovk::filtersplusplus::ModelConfig config{};
};

/** One response: log10 of each point's frequency in Hz and its level in dB, equally long. */
struct CurveResult
{
    std::vector<float> logFrequencies;
    std::vector<float> magnitudes;
};

/**
 * The response the curve shows for a setting: a flat 0 dB line for None, nothing
 * for a configuration the model does not have, else the plotter's measurement at
 * the editor's plot settings. Allocates; never on the audio thread.
 */
CurveResult computeResponse(ovk::filters::FilterPlotter &plotter, const CurveRequest &request);

/**
 * The thread that plots one response curve. The editor thread hands it settings
 * with `request`; the worker plots the newest setting at most once per frame
 * period (requests that arrive meanwhile are merged, so a knob drag never queues
 * stale plots) and publishes each result under a lock of its own. The editor
 * thread polls `resultSerial` and reads the result with `readResult`; the two
 * locks are never held together.
 *
 * The thread runs from construction to destruction; the destructor stops it and
 * joins (a joinable thread destroyed without a join would end the host process).
 * A plot that throws (out of memory, say) is logged and published as an empty
 * result, and the worker goes on serving requests.
 */
class CurveWorker
{
  public:
    /** Shortest time from the end of one plot (or from a wake-up) to the start of the next. */
    static constexpr std::chrono::microseconds framePeriod{16667};

    CurveWorker();
    ~CurveWorker();
    CurveWorker(const CurveWorker &) = delete;
    CurveWorker &operator=(const CurveWorker &) = delete;

    /** Editor thread: replaces the pending setting and wakes the worker. */
    void request(const CurveRequest &setting);

    /** Editor thread: how many results have been published so far. */
    uint32_t resultSerial() const;
    /** Editor thread: whether the published result is of the newest setting requested. */
    bool publishedNewest() const;

    /** Editor thread: calls f(const CurveResult &) with the published result, under the result lock. */
    template <typename F> void readResult(F &&f) const
    {
        std::lock_guard<std::mutex> lock(resultLock);
        f(published);
    }

    /** Curve workers started in this process and not yet joined, for shutdown checks. */
    static int unjoinedCount() { return unjoined.load(); }

  private:
    void run();
    /** The response for a setting; an empty one (no curve) when plotting throws. Worker thread. */
    CurveResult plotCaught(const CurveRequest &setting);

    std::thread worker;
    mutable std::mutex dataLock;
    mutable std::mutex resultLock;
    std::condition_variable wake;
    /** Written under dataLock, so a stop cannot slip between the worker's test and its wait. */
    bool keepRunning{true};
    uint32_t requestSerial{0};
    CurveRequest pending;
    uint32_t publishedSerial{0};
    /** The request whose setting the published result is of (requestSerial's count then). */
    uint32_t publishedRequest{0};
    CurveResult published;
    /** Used by the worker thread only. */
    ovk::filters::FilterPlotter plotter{14};

    static std::atomic<int> unjoined;
};
} // namespace quorvel::plenna::ui
