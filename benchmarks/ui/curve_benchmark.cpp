/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// What a filter panel's response curve costs: the worker thread's CPU while a
// knob is dragged without pause and while the editor sits untouched, and the
// editor thread's time to draw a curve into its cached image (and to blit it).
//
//   ui_curve_benchmark [seconds per drag, default 3]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include <sys/resource.h>

#include "ovk/filtersplusplus/filter_payload.h"
#include "ui/filter-curve-drawing.h"
#include "ui/filter-curve-worker.h"

using namespace quorvel::plenna::ui;
namespace fpp = ovk::filtersplusplus;
using clock_type = std::chrono::steady_clock;

namespace
{
// {2, 500000000} becomes 2.5 s.
double seconds(const timespec &t) { return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec; }

// User plus system CPU of every thread in the process, in microseconds: 1.2 s user and 0.3 s
// system give 1.5.
double processCpu()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (double)u.ru_utime.tv_sec + (double)u.ru_stime.tv_sec +
           1e-6 * (double)(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// CPU of the calling thread alone; measure subtracts it from the process total to isolate the
// worker.
double thisThreadCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return seconds(t);
}

struct Load
{
    // The worker's CPU as a percentage of one core over the measured wall time.
    double workerCpuPercent;
    // Finished plots per wall second, taken from the worker's result serial.
    double plotsPerSecond;
};

/**
 * Runs a worker for `duration` while the calling thread (the editor's stand-in)
 * sends a request every `interval` (none when zero), sweeping the cutoff; the
 * worker's CPU is the process's minus this thread's.
 */
Load measure(fpp::FilterModel model, std::chrono::milliseconds duration, std::chrono::microseconds interval)
{
    // The model's last configuration.
    auto config = fpp::details::FilterPayload::availableModelConfigurations(model, true).back();
    // Built before the baseline readings, so CPU spent constructing it on this thread is not
    // counted.
    CurveWorker worker;
    const double cpu0 = processCpu(), own0 = thisThreadCpu();
    const auto start = clock_type::now();
    float cutoff = -50.f;
    while (clock_type::now() - start < duration)
    {
        // A zero interval is the idle case: sleep through the whole duration once and send no
        // request.
        if (interval.count() == 0)
        {
            std::this_thread::sleep_for(duration);
            break;
        }
        worker.request({cutoff, 0.6f, 0.5f, model, config});
        // Sweeps from -50 up in 0.1 steps and wraps after passing 60, so consecutive requests
        // carry different cutoffs.
        cutoff = cutoff > 60.f ? -50.f : cutoff + 0.1f;
        // The interval paces the requests: 1000 µs allows at most 1000 a second.
        std::this_thread::sleep_for(interval);
    }
    const double wall = std::chrono::duration<double>(clock_type::now() - start).count();
    // Process CPU also includes this thread's loop; removing this thread's share leaves the other
    // threads, which are counted as the worker.
    const double workerCpu = (processCpu() - cpu0) - (thisThreadCpu() - own0);
    // 0.15 s of worker CPU over 3 s of wall time gives 5 %.
    return {100.0 * workerCpu / wall, (double)worker.resultSerial() / wall};
}

CurveResult sampleResponse()
{
    ovk::filters::FilterPlotter plotter(14);
    auto config = fpp::details::FilterPayload::availableModelConfigurations(fpp::FilterModel::VintageLadder, true);
    return computeResponse(plotter, {10.f, 0.7f, 0.f, fpp::FilterModel::VintageLadder, config.front()});
}

/** Mean milliseconds per call of f over `count` calls. */
template <typename F> double meanMs(int count, F &&f)
{
    const auto start = clock_type::now();
    for (int i = 0; i < count; ++i)
        f();
    // count must be nonzero.
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count() / count;
}
} // namespace

int main(int argc, char **argv)
{
    // Seconds become milliseconds: "1.5" gives 1500; a non-numeric argument reads as 0 and ends
    // each loop at once.
    const auto drag = std::chrono::milliseconds(argc > 1 ? (int)(1000.0 * std::atof(argv[1])) : 3000);

    std::printf("Curve worker while a knob is dragged (one request per ms, the model's last configuration):\n");
    std::printf("%-18s %12s %10s %10s\n", "model", "worker CPU", "plots/s", "ms/plot");
    for (auto model : {fpp::FilterModel::KestroClassic, fpp::FilterModel::KestroLadder,
                       fpp::FilterModel::CytomicSvf, fpp::FilterModel::K35, fpp::FilterModel::DiodeLadder,
                       fpp::FilterModel::Obxd4Pole, fpp::FilterModel::Obxd2Pole, fpp::FilterModel::ObxdXpander,
                       fpp::FilterModel::VintageLadder, fpp::FilterModel::CutoffWarp,
                       fpp::FilterModel::ResonanceWarp, fpp::FilterModel::TriPole, fpp::FilterModel::Comb,
                       fpp::FilterModel::SampleAndHold})
    {
        auto load = measure(model, drag, std::chrono::microseconds(1000));
        std::printf("%-18s %11.1f%% %10.1f %10.2f\n", fpp::toString(model).c_str(), load.workerCpuPercent,
                    load.plotsPerSecond, 10.0 * load.workerCpuPercent / load.plotsPerSecond);
    }

    auto idle = measure(fpp::FilterModel::VintageLadder, drag, std::chrono::microseconds(0));
    std::printf("\nCurve worker while the editor is untouched: %.3f%% CPU, %.1f plots/s\n", idle.workerCpuPercent,
                idle.plotsPerSecond);

    const auto response = sampleResponse();
    const curve_display::Palette palette{juce::Colour(0xff202020), juce::Colour(0xff606060),
                                         juce::Colour(0xff3080ff), juce::Colours::white};
    const juce::Font font(10.f);
    std::printf("\nCurve paint, 416 x 176 logical pixels, %zu points (ms per paint):\n", response.magnitudes.size());
    std::printf("%-6s %-8s %12s %12s\n", "zoom", "mode", "re-render", "blit only");
    for (float zoom : {1.f, 1.5f})
    {
        // The logical size scaled to pixels: zoom 1.5 gives 624 × 264.
        const int w = (int)std::lround(416.f * zoom), h = (int)std::lround(176.f * zoom);
        // Both images are made once per zoom and reused for every mode.
        juce::Image cached(juce::Image::ARGB, w, h, true);
        juce::Image screen(juce::Image::ARGB, w, h, true);
        for (int mode = 0; mode < 3; ++mode)
        {
            // The Graphics is created inside the lambda, so its setup is timed too; drawing stays
            // in logical coordinates under the scale transform.
            double render = meanMs(200, [&] {
                juce::Graphics g(cached);
                g.fillAll(juce::Colours::black);
                g.addTransform(juce::AffineTransform::scale(zoom));
                curve_display::drawResponse(g, 416.f, 176.f, palette, response.logFrequencies, response.magnitudes,
                                            mode, font);
            });
            double blit = meanMs(200, [&] {
                juce::Graphics g(screen);
                // The blit copies the cached image onto the screen image at its full pixel size.
                g.drawImage(cached, juce::Rectangle<float>(0.f, 0.f, (float)w, (float)h));
            });
            static const char *names[] = {"Full", "Reduced", "Minimal"};
            // Zoom is printed as a percentage: 1.5 shows as 150.
            std::printf("%-6.0f %-8s %12.3f %12.3f\n", zoom * 100.f, names[mode], render, blit);
        }
    }
    return 0;
}
