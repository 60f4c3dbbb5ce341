/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// Renders a WAV file through a CLAP plug-in with a given patch, as a host
// would: load the library, create the first plug-in, restore the patch
// through the state extension, then process block by block with a playing
// transport.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "plenna/testhost/plugin-instance.h"
#include "plenna/testhost/plugin-library.h"
#include "plenna/testhost/wav.h"

namespace
{
using namespace plenna::testhost;

// Filled in by parse; block is the largest frame count handed to each process call, and rate is
// used only when generating noise.
struct Options
{
    std::string plugin;
    std::string patch;
    std::string in;
    // Zero means no noise was asked for, which parse can rely on because it rejects --noise values
    // of zero or below.
    double noiseSeconds{0};
    std::string out;
    uint32_t rate{48000};
    uint32_t block{256};
};

constexpr const char *usage =
    "usage: plenna-clap-host --plugin PATH --patch FILE.plenx (--in IN.wav | --noise SECONDS) --out OUT.wav\n"
    "                        [--rate 48000] [--block 256]\n"
    "--rate applies to --noise; an input file is rendered at its own rate.\n";

// Answers a value only when the whole text parses and is finite: "12abc" stops with used 2 of 5
// and is refused, while "abc" or an out-of-range number makes stod throw, which the catch turns
// into nothing.
std::optional<double> number(const std::string &text)
{
    try
    {
        size_t used = 0;
        double value = std::stod(text, &used);
        if (used == text.size() && std::isfinite(value))
            return value;
    }
    catch (const std::exception &)
    {
    }
    return std::nullopt;
}

// Every option takes the following argument as its value, so a trailing option with no value
// fails. A repeated option keeps its last value. Error messages go to `error`.
std::optional<Options> parse(int argc, char **argv, std::string &error)
{
    Options o;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
        {
            error = arg + " needs a value";
            return std::nullopt;
        }
        const std::string value = argv[++i];
        if (arg == "--plugin")
            o.plugin = value;
        else if (arg == "--patch")
            o.patch = value;
        else if (arg == "--in")
            o.in = value;
        else if (arg == "--out")
            o.out = value;
        else if (arg == "--noise" || arg == "--rate" || arg == "--block")
        {
            auto n = number(value);
            // Rate and block must be whole numbers in (0, 1e6], and noise must be in (0, 3600]
            // seconds, where fractions are allowed: --block 256.5 is refused, --noise 0.5 is
            // accepted.
            if (!n || *n <= 0 || (arg != "--noise" && (*n != std::floor(*n) || *n > 1e6)) ||
                (arg == "--noise" && *n > 3600))
            {
                error = "bad value for " + arg + ": " + value;
                return std::nullopt;
            }
            if (arg == "--noise")
                o.noiseSeconds = *n;
            else
                (arg == "--rate" ? o.rate : o.block) = static_cast<uint32_t>(*n);
        }
        else
        {
            error = "unknown option " + arg;
            return std::nullopt;
        }
    }
    // The equality is true when both --in and --noise are given or neither is: --in alone gives
    // false == true, which passes.
    if (o.plugin.empty() || o.patch.empty() || o.out.empty() || (o.in.empty() == (o.noiseSeconds == 0)))
    {
        error = "--plugin, --patch, --out and exactly one of --in and --noise are needed";
        return std::nullopt;
    }
    return o;
}

// Null strings print as "(null)". The feature loop stops at a null list or at the list's null
// terminator.
void printDescriptor(const clap_plugin_descriptor &d)
{
    auto text = [](const char *s) { return s ? s : "(null)"; };
    std::cout << "id:          " << text(d.id) << "\n"
              << "name:        " << text(d.name) << "\n"
              << "vendor:      " << text(d.vendor) << "\n"
              << "url:         " << text(d.url) << "\n"
              << "version:     " << text(d.version) << "\n"
              << "description: " << text(d.description) << "\n"
              << "clap:        " << d.clap_version.major << "." << d.clap_version.minor << "."
              << d.clap_version.revision << "\n"
              << "features:   ";
    for (auto f = d.features; f && *f; ++f)
        std::cout << " \"" << *f << "\"";
    std::cout << std::endl;
}

/** Stereo input: the file's first two channels (a mono file on both), or white noise. */
std::optional<AudioData> input(const Options &o, std::string &error)
{
    if (!o.in.empty())
    {
        auto audio = readWav(o.in, &error);
        if (!audio)
            return std::nullopt;
        // A mono file is copied onto both sides; resize then drops any channels beyond the second.
        if (audio->channels.size() == 1)
            audio->channels.push_back(audio->channels.front());
        audio->channels.resize(2);
        return audio;
    }
    AudioData noise;
    noise.sampleRate = o.rate;
    // Rounded to whole frames: 1.5 s at 48000 Hz gives 72000 frames.
    const auto frames = static_cast<size_t>(std::llround(o.noiseSeconds * o.rate));
    // A fixed seed makes each render with the same options get identical noise.
    std::mt19937 generator(20261214);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    // Two channels of zeros are built, then filled one after the other from the same generator, so
    // left and right carry different noise.
    for (auto &channel : noise.channels = std::vector<std::vector<float>>(2, std::vector<float>(frames)))
        std::generate(channel.begin(), channel.end(), [&] { return uniform(generator); });
    return noise;
}

/** A playing 4/4 transport at 120 bpm, positioned at the given frame. */
clap_event_transport transportAt(size_t frame, uint32_t rate)
{
    constexpr double tempo = 120.0;
    auto t = makeTransport(CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE |
                               CLAP_TRANSPORT_HAS_SECONDS_TIMELINE | CLAP_TRANSPORT_HAS_TIME_SIGNATURE |
                               CLAP_TRANSPORT_IS_PLAYING,
                           tempo);
    // Worked example: frame 120000 at 48000 Hz is 2.5 s, which is 5 beats at 120 bpm; floor(5 / 4)
    // gives bar 1, which starts at beat 4.
    const double seconds = static_cast<double>(frame) / rate;
    const double beats = seconds * tempo / 60.0;
    const double bar = std::floor(beats / 4.0);
    t.song_pos_beats = toBeatTime(beats);
    t.song_pos_seconds = toSecTime(seconds);
    t.bar_start = toBeatTime(bar * 4.0);
    t.bar_number = static_cast<int32_t>(bar);
    return t;
}

// Drives only plug-in 0 of the factory. Answers 0 on success and 1 on any failure, after reporting
// it on stderr.
int render(const Options &o)
{
    std::string error;
    auto library = PluginLibrary::open(o.plugin, &error);
    if (!library)
    {
        std::cerr << error << std::endl;
        return 1;
    }
    auto factory = library->pluginFactory();
    if (!factory || factory->get_plugin_count(factory) == 0)
    {
        std::cerr << o.plugin << " offers no plug-in" << std::endl;
        return 1;
    }
    const clap_plugin_descriptor *descriptor = factory->get_plugin_descriptor(factory, 0);
    if (!descriptor || !descriptor->id)
    {
        std::cerr << o.plugin << " has no descriptor for plug-in 0" << std::endl;
        return 1;
    }
    printDescriptor(*descriptor);

    std::ifstream patchFile(o.patch, std::ios::binary);
    if (!patchFile)
    {
        std::cerr << "cannot read " << o.patch << std::endl;
        return 1;
    }
    const std::string patchText{std::istreambuf_iterator<char>(patchFile), std::istreambuf_iterator<char>()};

    auto audioIn = input(o, error);
    if (!audioIn)
    {
        std::cerr << error << std::endl;
        return 1;
    }

    // The inner scope destroys the plug-in, which its destructor stops and deactivates, before
    // render returns.
    int status = 0;
    {
        TestHost host;
        auto plugin = PluginInstance::create(host, factory, descriptor->id, &error);
        if (!plugin || !plugin->init())
        {
            std::cerr << (plugin ? "the plug-in's init failed" : error) << std::endl;
            return 1;
        }
        if (!plugin->loadState(MemoryIStream::textWithNul(patchText)))
        {
            std::cerr << "the plug-in refused the patch " << o.patch << std::endl;
            return 1;
        }
        // Serves any main-thread callback the plug-in requested while loading the patch, before it
        // is activated.
        plugin->runMainThreadCallback();

        const uint32_t rate = audioIn->sampleRate;
        // Activates at the input's own rate, so --rate has no effect on a file. Blocks are allowed
        // to be anywhere from 1 to o.block frames.
        if (!plugin->activate(rate, 1, o.block) || !plugin->startProcessing())
        {
            std::cerr << "the plug-in did not start processing" << std::endl;
            return 1;
        }
        const size_t frames = audioIn->frames();
        AudioData audioOut;
        audioOut.sampleRate = rate;
        audioOut.channels.assign(2, std::vector<float>(frames));
        InputEvents in;
        OutputEvents out;
        // No parameter events are ever added, so every process call sees an empty input list.
        for (size_t pos = 0; pos < frames; pos += o.block)
        {
            // The last block may be short: 1000 frames in blocks of 256 are processed as 256, 256,
            // 256 and 232.
            const auto n = static_cast<uint32_t>(std::min<size_t>(o.block, frames - pos));
            const auto transport = transportAt(pos, rate);
            // Output events are never read; clearing them each block keeps them from piling up.
            out.clear();
            const auto result =
                plugin->process(&audioIn->channels[0][pos], &audioIn->channels[1][pos], &audioOut.channels[0][pos],
                                &audioOut.channels[1][pos], n, in, out, &transport);
            // Only an outright error stops the render; any other status carries on with the next
            // block.
            if (result == CLAP_PROCESS_ERROR)
            {
                std::cerr << "process failed at frame " << pos << std::endl;
                status = 1;
                break;
            }
            // Runs any callback the plug-in requested during the block, as a host's main thread
            // would between audio callbacks.
            plugin->runMainThreadCallback();
        }
        if (status == 0)
        {
            if (!writeWav(o.out, audioOut, WavFormat::Float32, &error))
            {
                std::cerr << error << std::endl;
                status = 1;
            }
            else
            {
                // Once any sample is NaN or infinite the peak becomes infinity, and std::max keeps
                // it there for the rest of the samples.
                float peak = 0;
                for (const auto &channel : audioOut.channels)
                    for (float s : channel)
                        peak = std::isfinite(s) ? std::max(peak, std::fabs(s)) : INFINITY;
                std::cout << "rendered " << frames << " frames at " << rate << " Hz to " << o.out << " (peak " << peak
                          << ")" << std::endl;
            }
        }
    }
    return status;
}
} // namespace

// Exits 2 on a usage error and 1 when rendering fails or throws.
int main(int argc, char **argv)
{
    std::string error;
    auto options = parse(argc, argv, error);
    if (!options)
    {
        std::cerr << error << "\n" << usage;
        return 2;
    }
    try
    {
        return render(*options);
    }
    catch (const std::exception &e)
    {
        std::cerr << "plenna-clap-host: " << e.what() << std::endl;
        return 1;
    }
}
