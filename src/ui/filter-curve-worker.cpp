/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ui/filter-curve-worker.h"

#include <cmath>

#include "ovk/filtersplusplus/models.h"
#include "ovk/plugininfra/log.h"

namespace quorvel::plenna::ui
{
namespace fpp = ovk::filtersplusplus;

std::atomic<int> CurveWorker::unjoined{0};

namespace
{
/** The models whose engine maps the 0..1 Morph knob onto -1..1 before designing. */
bool morphIsBipolar(const CurveRequest &r)
{
    auto pt = r.config.pt;
    if (r.model == fpp::FilterModel::CytomicSvf)
        return pt == fpp::Passband::LowShelf || pt == fpp::Passband::Bell || pt == fpp::Passband::HighShelf;
    return r.model == fpp::FilterModel::Comb && r.config.st == fpp::Slope::CombBipolarVariableMix;
}
} // namespace

CurveResult computeResponse(ovk::filters::FilterPlotter &plotter, const CurveRequest &r)
{
    if (r.model == fpp::FilterModel::None)
        return {{0.5f, 5.f}, {0.f, 0.f}};

    const auto *table = fpp::modelConfigurations(r.model);
    if (!table)
        return {};
    auto entry = table->find(r.config);
    if (entry == table->end())
        return {};

    const float extra = morphIsBipolar(r) ? 2.f * r.morph - 1.f : r.morph;
    const ovk::filters::FilterPlotParameters settings{96000.f, 20.f, 20000.f, 0.70710677f, 1.f / 36.f};
    auto [freqs, dbs] = plotter.plotFilterMagnitudeResponse(entry->second.first, entry->second.second, r.cutoff,
                                                            r.resonance, extra, settings);
    for (auto &f : freqs)
        f = f > 0.f ? std::log10(f) : 0.f;
    return {std::move(freqs), std::move(dbs)};
}

CurveWorker::CurveWorker()
{
    // Started last, once everything the thread touches exists.
    worker = std::thread([this] { run(); });
    ++unjoined;
}

CurveWorker::~CurveWorker()
{
    {
        std::lock_guard<std::mutex> lock(dataLock);
        keepRunning = false;
    }
    wake.notify_one();
    worker.join();
    --unjoined;
}

void CurveWorker::request(const CurveRequest &setting)
{
    {
        std::lock_guard<std::mutex> lock(dataLock);
        pending = setting;
        ++requestSerial;
    }
    wake.notify_one();
}

uint32_t CurveWorker::resultSerial() const
{
    std::lock_guard<std::mutex> lock(resultLock);
    return publishedSerial;
}

bool CurveWorker::publishedNewest() const
{
    uint32_t requested = 0;
    {
        std::lock_guard<std::mutex> lock(dataLock);
        requested = requestSerial;
    }
    std::lock_guard<std::mutex> lock(resultLock);
    return publishedRequest == requested;
}

CurveResult CurveWorker::plotCaught(const CurveRequest &setting)
{
    // An exception leaving this thread would end the host with the user's project;
    // a failed plot only costs this one curve.
    try
    {
        return computeResponse(plotter, setting);
    }
    catch (const std::exception &e)
    {
        PLENNA_LOG("Response curve not drawn: {}", e.what());
    }
    catch (...)
    {
        PLENNA_LOG("Response curve not drawn: unknown exception");
    }
    return {};
}

void CurveWorker::run()
{
    using clock = std::chrono::steady_clock;
    uint32_t taken = 0;
    auto t0 = clock::now();
    for (;;)
    {
        CurveRequest setting;
        {
            std::unique_lock<std::mutex> lock(dataLock);
            if (requestSerial == taken)
            {
                wake.wait(lock, [&] { return requestSerial != taken || !keepRunning; });
                t0 = clock::now();
            }
            // The throttle gives way only to a stop; requests arriving meanwhile
            // just replace the pending setting.
            wake.wait_until(lock, t0 + framePeriod, [&] { return !keepRunning; });
            if (!keepRunning)
                break;
            // Taken after the throttle, so the plot is of the newest setting.
            setting = pending;
            taken = requestSerial;
        }

        CurveResult result = plotCaught(setting);
        {
            std::lock_guard<std::mutex> lock(resultLock);
            published = std::move(result);
            ++publishedSerial;
            publishedRequest = taken;
        }
        t0 = clock::now();
    }
}
} // namespace quorvel::plenna::ui
