/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// The command-line renderer end to end, with the tiny gain plug-in, whose
// "patch" is the text "gain=<value>".

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "plenna/testhost/wav.h"

namespace
{
using namespace plenna::testhost;
namespace fs = std::filesystem;

// Each test gets a scratch directory with two patch files: half.plenx asks for a gain of 0.5, and
// loud.plenx asks for a gain of 9, which the failure cases expect the plug-in to refuse. TearDown
// removes the directory.
class Cli : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The process id in the name gives each test process its own directory under the system
        // temporary path.
        dir = fs::temp_directory_path() / ("plenna-cli-test-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        std::ofstream(dir / "half.plenx") << "gain=0.5";
        std::ofstream(dir / "loud.plenx") << "gain=9";
    }
    void TearDown() override { fs::remove_all(dir); }

    /** The program's exit status, its output silenced. */
    int run(const std::string &args)
    {
        // Standard output and standard error both go to stdout.txt and overwrite it on every run,
        // so the file only ever holds the most recent run's text.
        const std::string command =
            std::string(PLENNA_CLAP_HOST_PATH) + " " + args + " > " + (dir / "stdout.txt").string() + " 2>&1";
        const int status = std::system(command.c_str());
        // std::system returns a wait status. A run ended by a signal maps to -1, which matches no
        // expected status.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string path(const char *name) const { return (dir / name).string(); }
    // This is the prefix for every run that loads the tiny gain plug-in; the missing plug-in case
    // builds its own --plugin argument instead.
    std::string plugin() const { return std::string("--plugin ") + TINY_PLUGIN_PATH; }

    fs::path dir;
};

TEST_F(Cli, RendersAFileThroughThePatch)
{
    AudioData in;
    in.sampleRate = 44100;
    // The input is a ramp: left is i/1000 and right is its negation, so every frame and both
    // channels hold distinct values and a swap or shift would show.
    in.channels = {std::vector<float>(1000), std::vector<float>(1000)};
    for (size_t i = 0; i < 1000; ++i)
        in.channels[0][i] = static_cast<float>(i) / 1000.0f, in.channels[1][i] = -in.channels[0][i];
    ASSERT_TRUE(writeWav(path("in.wav"), in, WavFormat::Float32));

    // A block of 7 does not divide 1000 (142 blocks of 7 leave 6 frames), so the last block is a
    // short one and all 1000 frames must still come out.
    ASSERT_EQ(run(plugin() + " --patch " + path("half.plenx") + " --in " + path("in.wav") + " --out " +
                  path("out.wav") + " --block 7"),
              0);
    const auto out = readWav(path("out.wav"));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->sampleRate, 44100u);
    ASSERT_EQ(out->frames(), 1000u);
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < 1000; ++i)
            ASSERT_EQ(out->channels[c][i], in.channels[c][i] * 0.5f);
    std::ifstream printed(dir / "stdout.txt");
    const std::string text{std::istreambuf_iterator<char>(printed), std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find("org.plenna.test.tiny-gain"), std::string::npos) << "prints the descriptor";
}

// Usage errors are expected to exit with 2 and failures at load or render time with 1. Only the
// first case succeeds and writes noise.wav.
TEST_F(Cli, RendersNoiseAndReportsFailures)
{
    struct Case
    {
        const char *name;
        std::string args;
        int status;
    };
    const std::string out = " --out " + path("noise.wav");
    const Case cases[] = {
        {"noise", plugin() + " --patch " + path("half.plenx") + " --noise 0.1 --rate 96000" + out, 0},
        {"no arguments", "", 2},
        {"input and noise", plugin() + " --patch " + path("half.plenx") + " --noise 1 --in x.wav" + out, 2},
        {"bad block size", plugin() + " --patch " + path("half.plenx") + " --noise 1 --block 0" + out, 2},
        {"unknown option", plugin() + " --patch " + path("half.plenx") + " --noise 1 --speed 2" + out, 2},
        {"missing plug-in", "--plugin /nonexistent.clap --patch " + path("half.plenx") + " --noise 1" + out, 1},
        {"patch the plug-in refuses", plugin() + " --patch " + path("loud.plenx") + " --noise 1" + out, 1},
        {"missing patch", plugin() + " --patch " + path("none.plenx") + " --noise 1" + out, 1},
        {"missing input", plugin() + " --patch " + path("half.plenx") + " --in " + path("none.wav") + out, 1},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.args), c.status);
    }
    // Every failing case also names noise.wav, so this read-back sees the first case's file only
    // if none of them replaced it with a different rate or length.
    const auto noise = readWav(path("noise.wav"));
    ASSERT_TRUE(noise);
    EXPECT_EQ(noise->sampleRate, 96000u);
    // 9600 frames is 0.1 s at 96000 Hz. Only channel 0 is checked against the 0.25 bound, which
    // applies after the patch's 0.5 gain.
    EXPECT_EQ(noise->frames(), 9600u);
    for (float s : noise->channels[0])
        ASSERT_LE(std::abs(s), 0.25f);
}

} // namespace
