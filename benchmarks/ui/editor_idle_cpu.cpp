/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// CPU time of an open editor that nobody touches: the editor in a desktop window,
// JUCE's messages pumped every 20 ms as the GUI shim does from its host timer, and
// the engine fed silence in real time so that meter and LFO displays keep arriving.
// Run under a display (xvfb-run -a ...). Prints the main thread's share of one core.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/engine.h"
#include "ui/plugin-editor.h"

// Last: Xlib defines macros that clash with names above.
#include <X11/Xlib.h>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace
{
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return (double)u.ru_utime.tv_sec + (double)u.ru_stime.tv_sec +
           ((double)u.ru_utime.tv_usec + (double)u.ru_stime.tv_usec) * 1e-6;
}

/** One 20 ms host period of silence through the engine, on the calling thread. */
void processSilence(quorvel::plenna::Engine &engine, uint64_t &blockPos)
{
    constexpr uint32_t frames = 960;
    static std::vector<float> l(frames), r(frames);
    float *chans[2]{l.data(), r.data()};
    clap_audio_buffer_t in{}, out{};
    in.data32 = out.data32 = chans;
    in.channel_count = out.channel_count = 2;
    clap_input_events_t noEvents{};
    noEvents.size = [](const clap_input_events_t *) -> uint32_t { return 0; };
    noEvents.get = [](const clap_input_events_t *, uint32_t) -> const clap_event_header_t * { return nullptr; };
    clap_output_events_t sink{};
    sink.try_push = [](const clap_output_events_t *, const clap_event_header_t *) { return true; };
    clap_process_t p{};
    p.frames_count = frames;
    p.audio_inputs = &in;
    p.audio_outputs = &out;
    p.audio_inputs_count = p.audio_outputs_count = 1;
    p.in_events = &noEvents;
    p.out_events = &sink;
    engine.process(&p, blockPos, [](const clap_event_header_t *) {});
}
} // namespace

int main(int argc, char **argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    juce::ScopedJuceInitialiser_GUI gui;

    auto engine = std::make_unique<quorvel::plenna::Engine>();
    engine->setSampleRate(48000.0);
    clap_host_t host{};
    host.get_extension = [](const clap_host_t *, const char *) -> const void * { return nullptr; };
    host.request_callback = [](const clap_host_t *) {};
    engine->clapHost = &host;

    auto editor = std::make_unique<quorvel::plenna::ui::PluginEditor>(engine->audioToUi,
                                                                       engine->mainToAudio,
                                                                       engine->names, &host);
    editor->addToDesktop(juce::ComponentPeer::windowIsTemporary);
    editor->setVisible(true);

    std::atomic<bool> running{true};
    std::thread audio([&] {
        uint64_t blockPos = 0;
        auto next = std::chrono::steady_clock::now();
        while (running)
        {
            processSilence(*engine, blockPos);
            next += std::chrono::milliseconds(20);
            std::this_thread::sleep_until(next);
        }
    });

    auto pumpFor = [](double s) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(s);
        auto next = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() < end)
        {
            while (juce::dispatchNextMessageOnSystemQueue(true))
            {
            }
            next += std::chrono::milliseconds(20);
            std::this_thread::sleep_until(next);
        }
    };
    pumpFor(1.0); // first paint and the full refresh
    const double start = cpuSeconds();
    pumpFor(seconds);
    const double used = cpuSeconds() - start;

    running = false;
    audio.join();
    editor.reset();
    std::printf("editor idle: %.2f %% of one core on the main thread over %.1f s\n",
                100.0 * used / seconds, seconds);
    return 0;
}
