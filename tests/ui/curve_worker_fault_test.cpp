/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// The curve worker when its plot runs out of memory: linked with an operator new
// that can be told to fail, so it has an executable of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ovk/filtersplusplus/filter_payload.h"
#include "ovk/filtersplusplus/models.h"
#include "failing-allocation.h"
#include "ui/filter-curve-worker.h"

using namespace quorvel::plenna::ui;
namespace fpp = ovk::filtersplusplus;
using namespace std::chrono_literals;

namespace
{
/** Waits, with a deadline generous enough for instrumented builds, until `serial` results are out. */
bool waitForSerial(const CurveWorker &worker, uint32_t serial)
{
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (worker.resultSerial() < serial && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    return worker.resultSerial() >= serial;
}

size_t countLines(const std::string &log, const std::string &text)
{
    size_t n = 0;
    for (auto p = log.find(text); p != std::string::npos; p = log.find(text, p + 1))
        ++n;
    return n;
}
} // namespace

TEST(CurveWorkerFaults, APlotOutOfMemoryDrawsNoCurveLogsOneLineAndLaterRequestsAreServed)
{
    const auto model = fpp::FilterModel::CytomicSvf;
    const auto config = fpp::details::FilterPayload::availableModelConfigurations(model, true).at(0);
    CurveWorker worker;

    testing::internal::CaptureStdout();
    {
        // The plot's sample buffers are tens of kilobytes; nothing else the worker
        // asks for comes near.
        plenna_test::FailingAllocation failing(16 * 1024);
        worker.request({0.f, 0.5f, 0.f, model, config});
        ASSERT_TRUE(waitForSerial(worker, 1));
        EXPECT_EQ(failing.failures(), 1);
    }
    const auto log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(countLines(log, "Response curve not drawn: std::bad_alloc"), 1u) << log;
    EXPECT_EQ(countLines(log, "\n"), 1u) << log;
    worker.readResult([](const CurveResult &r) {
        EXPECT_TRUE(r.logFrequencies.empty());
        EXPECT_TRUE(r.magnitudes.empty());
    });

    worker.request({12.f, 0.5f, 0.f, model, config});
    ASSERT_TRUE(waitForSerial(worker, 2));
    ovk::filters::FilterPlotter plotter(14);
    const auto expected = computeResponse(plotter, {12.f, 0.5f, 0.f, model, config});
    ASSERT_FALSE(expected.magnitudes.empty());
    worker.readResult([&](const CurveResult &r) { EXPECT_EQ(r.magnitudes, expected.magnitudes); });
}
