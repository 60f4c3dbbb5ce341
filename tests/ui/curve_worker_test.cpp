/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "ovk/filtersplusplus/filter_payload.h"
#include "ovk/filtersplusplus/models.h"
#include "ui/filter-curve-worker.h"

using namespace quorvel::plenna::ui;
namespace fpp = ovk::filtersplusplus;
using namespace std::chrono_literals;

namespace
{
const ovk::filters::FilterPlotParameters editorPlot{96000.f, 20.f, 20000.f, 0.70710677f, 1.f / 36.f};

/** The plotter's own answer for a configuration, frequencies turned to log10. */
CurveResult plotDirectly(fpp::FilterModel model, fpp::ModelConfig config, float cutoff, float res, float extra)
{
    ovk::filters::FilterPlotter plotter(14);
    auto entry = fpp::modelConfigurations(model)->at(config);
    auto [f, d] = plotter.plotFilterMagnitudeResponse(entry.first, entry.second, cutoff, res, extra, editorPlot);
    for (auto &x : f)
        x = x > 0.f ? std::log10(x) : 0.f;
    return {f, d};
}

fpp::ModelConfig firstConfig(fpp::FilterModel model)
{
    return fpp::details::FilterPayload::availableModelConfigurations(model, true).at(0);
}

/** Waits (at most half a minute, for a loaded machine) until the worker has published a result equal to `want`. */
bool publishes(const CurveWorker &worker, const CurveResult &want)
{
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline)
    {
        bool equal = false;
        if (worker.resultSerial() > 0)
            worker.readResult([&](const CurveResult &r) { equal = r.magnitudes == want.magnitudes; });
        if (equal)
            return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}
} // namespace

TEST(CurveResponse, NoneIsAFlatLineAcrossTheWholeWidth)
{
    ovk::filters::FilterPlotter plotter(14);
    auto r = computeResponse(plotter, {12.f, 0.9f, 0.3f, fpp::FilterModel::None, {}});
    EXPECT_EQ(r.logFrequencies, (std::vector<float>{0.5f, 5.f}));
    EXPECT_EQ(r.magnitudes, (std::vector<float>{0.f, 0.f}));
}

TEST(CurveResponse, ConfigurationsWithoutAKernelGiveNothingToDraw)
{
    ovk::filters::FilterPlotter plotter(14);
    // A configuration the model lacks, and a number that is no model.
    for (auto [model, config] : {std::pair{fpp::FilterModel::KestroClassic, fpp::ModelConfig(fpp::Passband::Bell)},
                                 std::pair{(fpp::FilterModel)77, fpp::ModelConfig(fpp::Passband::LowPass)}})
    {
        auto r = computeResponse(plotter, {0.f, 0.5f, 0.f, model, config});
        EXPECT_TRUE(r.logFrequencies.empty());
        EXPECT_TRUE(r.magnitudes.empty());
    }
}

TEST(CurveResponse, MatchesThePlotterWithTheMorphMappedAsTheEngineMapsIt)
{
    struct Case
    {
        fpp::FilterModel model;
        fpp::ModelConfig config;
        float morph, extraExpected;
    };
    const Case cases[] = {
        {fpp::FilterModel::CytomicSvf, {fpp::Passband::Bell}, 0.75f, 0.5f},
        {fpp::FilterModel::CytomicSvf, {fpp::Passband::LowShelf}, 0.f, -1.f},
        {fpp::FilterModel::Comb, {fpp::Passband::Unsupported, fpp::Slope::CombBipolarVariableMix}, 0.25f, -0.5f},
        {fpp::FilterModel::Comb, {fpp::Passband::Unsupported, fpp::Slope::CombPositiveVariableMix}, 0.25f, 0.25f},
        {fpp::FilterModel::Obxd4Pole, {fpp::Passband::LowPass, fpp::Slope::Morph}, 0.6f, 0.6f},
    };
    ovk::filters::FilterPlotter plotter(14);
    for (const auto &c : cases)
    {
        SCOPED_TRACE(fpp::toString(c.model) + " " + c.config.toString());
        ASSERT_TRUE(fpp::modelConfigurations(c.model)->count(c.config));
        auto got = computeResponse(plotter, {5.f, 0.6f, c.morph, c.model, c.config});
        auto want = plotDirectly(c.model, c.config, 5.f, 0.6f, c.extraExpected);
        EXPECT_EQ(got.logFrequencies, want.logFrequencies);
        EXPECT_EQ(got.magnitudes, want.magnitudes);
        EXPECT_EQ(got.logFrequencies[0], 0.f) << "the 0 Hz point has no logarithm";
    }
}

TEST(CurveWorker, ABurstOfRequestsIsPlottedAtMostSixtyTimesASecondEndingOnTheNewest)
{
    CurveWorker worker;
    const fpp::ModelConfig lp(fpp::Passband::LowPass);
    ASSERT_TRUE(fpp::modelConfigurations(fpp::FilterModel::CytomicSvf)->count(lp));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 200; ++i)
        worker.request({-30.f + 0.25f * (float)i, 0.4f, 0.f, fpp::FilterModel::CytomicSvf, lp});
    const auto burst = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    auto want = plotDirectly(fpp::FilterModel::CytomicSvf, lp, -30.f + 0.25f * 199.f, 0.4f, 0.f);
    ASSERT_TRUE(publishes(worker, want));
    // One frame's wait gathers the burst: one plot, or one more per frame the burst took.
    EXPECT_LE(worker.resultSerial(), (uint32_t)(burst * 60.0) + 1);
    // Nothing further is plotted once the newest is.
    const auto plotted = worker.resultSerial();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(worker.resultSerial(), plotted);
}

TEST(CurveWorker, AContinuousStreamOfRequestsIsPlottedAtMostSixtyTimesASecond)
{
    CurveWorker worker;
    const auto start = std::chrono::steady_clock::now();
    float cutoff = -40.f;
    // A knob dragged for half a second, one value per millisecond, and on for as long as
    // a loaded machine needs for a second plot.
    while (std::chrono::steady_clock::now() - start < 500ms ||
           (worker.resultSerial() < 2 && std::chrono::steady_clock::now() - start < 30s))
    {
        worker.request({cutoff, 0.5f, 0.f, fpp::FilterModel::KestroLadder,
                        firstConfig(fpp::FilterModel::KestroLadder)});
        cutoff += 0.05f;
        std::this_thread::sleep_for(1ms);
    }
    const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto plots = worker.resultSerial();
    EXPECT_LE(plots, (uint32_t)(elapsed * 60.0) + 1);
    EXPECT_GE(plots, 2u) << "the curve must follow a drag, not wait for its end";
}

TEST(CurveWorker, DestructionStopsTheThreadAlsoWhilePlotting)
{
    // One plot's time on this build (instrumented builds are far slower).
    ovk::filters::FilterPlotter plotter(14);
    const CurveRequest tripole{0.f, 0.5f, 0.f, fpp::FilterModel::TriPole, firstConfig(fpp::FilterModel::TriPole)};
    const auto t0 = std::chrono::steady_clock::now();
    computeResponse(plotter, tripole);
    const auto onePlot = std::chrono::steady_clock::now() - t0;

    const int before = CurveWorker::unjoinedCount();
    for (auto wait : {0ms, 20ms, 200ms})
    {
        auto worker = std::make_unique<CurveWorker>();
        EXPECT_EQ(CurveWorker::unjoinedCount(), before + 1);
        worker->request(tripole);
        std::this_thread::sleep_for(wait);
        const auto t = std::chrono::steady_clock::now();
        worker.reset();
        // A plot in flight is finished, nothing after it; the second's margin is for a loaded machine.
        EXPECT_LT(std::chrono::steady_clock::now() - t, 3 * onePlot + 1s) << "waits for one plot at most";
        EXPECT_EQ(CurveWorker::unjoinedCount(), before);
    }
}
