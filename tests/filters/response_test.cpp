/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <gtest/gtest.h>

#include "filter_test_support.h"

using namespace plenna_test;

namespace
{
// The shape picks which relations among the five measured gains the switch below checks.
enum struct Shape
{
    LowPass,
    HighPass,
    BandPass,
    Notch,
    AllPass,
    Peak,
    Bell,
    LowShelf,
    HighShelf
};

// The resonance and extra value go to the rig as parameters alongside the cutoff note. The slope
// feeds only the skirt depth.
struct ResponseCase
{
    FilterModel model;
    ModelConfig config;
    Shape shape;
    /** Nominal slope in dB per octave, for the skirts. */
    double slope;
    float resonance;
    float extra;
};

constexpr double cutoffHz = 1000.0;

// Band-pass slopes are half the matching low-pass figures (6 for 12, 12 for 24). Bell and shelves
// use an extra value of 0.5, and band-pass, notch, peak, all-pass and bell use a resonance of 0.5.
const ResponseCase cases[] = {
    // Kestro Classic: standard (state-variable), clean (lattice), driven (coupled form).
    {FilterModel::KestroClassic, {Passband::LowPass, Slope::Slope12, DriveMode::Standard}, Shape::LowPass, 12, 0.f, 0.f},
    {FilterModel::KestroClassic, {Passband::LowPass, Slope::Slope24, DriveMode::Standard}, Shape::LowPass, 24, 0.f, 0.f},
    {FilterModel::KestroClassic, {Passband::LowPass, Slope::Slope12, DriveMode::Clean}, Shape::LowPass, 12, 0.f, 0.f},
    {FilterModel::KestroClassic, {Passband::LowPass, Slope::Slope24, DriveMode::Clean}, Shape::LowPass, 24, 0.f, 0.f},
    {FilterModel::KestroClassic, {Passband::LowPass, Slope::Slope12, DriveMode::Driven}, Shape::LowPass, 12, 0.f, 0.f},
    {FilterModel::KestroClassic, {Passband::LowPass, Slope::Slope24, DriveMode::Driven}, Shape::LowPass, 24, 0.f, 0.f},
    {FilterModel::KestroClassic, {Passband::HighPass, Slope::Slope12, DriveMode::Standard}, Shape::HighPass, 12, 0.f, 0.f},
    {FilterModel::KestroClassic, {Passband::HighPass, Slope::Slope24, DriveMode::Standard}, Shape::HighPass, 24, 0.f, 0.f},
    {FilterModel::KestroClassic, {Passband::HighPass, Slope::Slope12, DriveMode::Clean}, Shape::HighPass, 12, 0.f, 0.f},
    {FilterModel::KestroClassic, {Passband::HighPass, Slope::Slope24, DriveMode::Clean}, Shape::HighPass, 24, 0.f, 0.f},
    {FilterModel::KestroClassic, {Passband::HighPass, Slope::Slope12, DriveMode::Driven}, Shape::HighPass, 12, 0.f, 0.f},
    {FilterModel::KestroClassic, {Passband::HighPass, Slope::Slope24, DriveMode::Driven}, Shape::HighPass, 24, 0.f, 0.f},
    {FilterModel::KestroClassic, {Passband::BandPass, Slope::Slope12, DriveMode::Standard}, Shape::BandPass, 6, 0.5f, 0.f},
    {FilterModel::KestroClassic, {Passband::BandPass, Slope::Slope24, DriveMode::Standard}, Shape::BandPass, 12, 0.5f, 0.f},
    {FilterModel::KestroClassic, {Passband::BandPass, Slope::Slope12, DriveMode::Clean}, Shape::BandPass, 6, 0.5f, 0.f},
    {FilterModel::KestroClassic, {Passband::BandPass, Slope::Slope24, DriveMode::Clean}, Shape::BandPass, 12, 0.5f, 0.f},
    {FilterModel::KestroClassic, {Passband::BandPass, Slope::Slope12, DriveMode::Driven}, Shape::BandPass, 6, 0.5f, 0.f},
    {FilterModel::KestroClassic, {Passband::BandPass, Slope::Slope24, DriveMode::Driven}, Shape::BandPass, 12, 0.5f, 0.f},
    {FilterModel::KestroClassic, {Passband::Notch, Slope::Slope12, DriveMode::Standard}, Shape::Notch, 0, 0.5f, 0.f},
    {FilterModel::KestroClassic, {Passband::Notch, Slope::Slope12, DriveMode::NotchMild}, Shape::Notch, 0, 0.5f, 0.f},
    {FilterModel::KestroClassic, {Passband::Notch, Slope::Slope24, DriveMode::Standard}, Shape::Notch, 0, 0.5f, 0.f},
    {FilterModel::KestroClassic, {Passband::Notch, Slope::Slope24, DriveMode::NotchMild}, Shape::Notch, 0, 0.5f, 0.f},
    {FilterModel::KestroClassic, {Passband::AllPass}, Shape::AllPass, 0, 0.5f, 0.f},
    {FilterModel::KestroLadder, {Passband::LowPass, Slope::Slope6}, Shape::LowPass, 6, 0.f, 0.f},
    {FilterModel::KestroLadder, {Passband::LowPass, Slope::Slope12}, Shape::LowPass, 12, 0.f, 0.f},
    {FilterModel::KestroLadder, {Passband::LowPass, Slope::Slope18}, Shape::LowPass, 18, 0.f, 0.f},
    {FilterModel::KestroLadder, {Passband::LowPass, Slope::Slope24}, Shape::LowPass, 24, 0.f, 0.f},
    {FilterModel::CytomicSvf, {Passband::LowPass}, Shape::LowPass, 12, 0.f, 0.f},
    {FilterModel::CytomicSvf, {Passband::HighPass}, Shape::HighPass, 12, 0.f, 0.f},
    {FilterModel::CytomicSvf, {Passband::BandPass}, Shape::BandPass, 6, 0.5f, 0.f},
    {FilterModel::CytomicSvf, {Passband::Notch}, Shape::Notch, 0, 0.5f, 0.f},
    {FilterModel::CytomicSvf, {Passband::Peak}, Shape::Peak, 0, 0.5f, 0.f},
    {FilterModel::CytomicSvf, {Passband::AllPass}, Shape::AllPass, 0, 0.5f, 0.f},
    {FilterModel::CytomicSvf, {Passband::Bell}, Shape::Bell, 0, 0.5f, 0.5f},
    {FilterModel::CytomicSvf, {Passband::LowShelf}, Shape::LowShelf, 0, 0.f, 0.5f},
    {FilterModel::CytomicSvf, {Passband::HighShelf}, Shape::HighShelf, 0, 0.f, 0.5f},
};

class KernelResponse : public ::testing::TestWithParam<double>
{
};
} // namespace

// Each configuration, measured with sines at 1/32, 1/4, 1, 4 and 16 times a
// 1 kHz cutoff: the passband it promises, at two host rates.
TEST_P(KernelResponse, EveryConfigurationKeepsItsPassbandPromise)
{
    const double sampleRate = GetParam();
    for (const auto &c : cases)
    {
        SCOPED_TRACE(describe(c.model, c.config));
        // Each frequency gets a freshly built rig, so no filter state carries from one measurement
        // to the next.
        auto gainAt = [&](double hz) {
            FilterRig rig(c.model, c.config, sampleRate);
            EXPECT_TRUE(rig.ready);
            return toDb(measureGain(rig, {noteOf(cutoffHz), c.resonance, c.extra}, hz, sampleRate));
        };
        // The probes are 31.25, 250, 1000, 4000 and 16000 Hz, all below the 22.05 kHz Nyquist
        // limit of the lower rate.
        const double dc = gainAt(cutoffHz / 32), below = gainAt(cutoffHz / 4), at = gainAt(cutoffHz),
                     above = gainAt(cutoffHz * 4), top = gainAt(cutoffHz * 16);
        SCOPED_TRACE(::testing::Message() << "measured dB at 1/32, 1/4, 1, 4, 16 x cutoff: " << dc << " " << below
                                          << " " << at << " " << above << " " << top);
        // Two octaves of the nominal slope, with slack for the prewarping and
        // the gentler start of each skirt; low-Q band-passes reach only half.
        const double skirt = c.shape == Shape::BandPass ? c.slope : 1.75 * c.slope - 1.5;
        // With extra 0.5 this passes (1.5)^2 = 2.25 to toDb.
        const double promisedBell = toDb((1.0 + c.extra) * (1.0 + c.extra));

        switch (c.shape)
        {
        // A low-pass must be flat low down and inside (-30, 1) dB at the cutoff. It must fall at
        // least a skirt from 31.25 Hz to 4 kHz and keep falling to 16 kHz.
        case Shape::LowPass:
            EXPECT_NEAR(dc, 0.0, 1.0);
            EXPECT_LT(at, 1.0);
            EXPECT_GT(at, -30.0);
            EXPECT_LT(above - dc, -skirt);
            EXPECT_LT(top, above);
            break;
        case Shape::HighPass:
            EXPECT_NEAR(top, 0.0, 1.0);
            EXPECT_LT(at, 1.0);
            EXPECT_GT(at, -30.0);
            EXPECT_LT(below - top, -skirt);
            EXPECT_LT(dc, below);
            break;
        // The centre must rise at least a skirt above both 250 Hz and 4 kHz, and the gain must
        // keep dropping further out on each side.
        case Shape::BandPass:
            EXPECT_GT(at - below, skirt);
            EXPECT_GT(at - above, skirt);
            EXPECT_LT(dc, below);
            EXPECT_LT(top, above);
            break;
        case Shape::Notch:
            EXPECT_LT(at, -30.0);
            EXPECT_NEAR(dc, 0.0, 1.0);
            EXPECT_NEAR(top, 0.0, 1.0);
            break;
        case Shape::AllPass:
            for (double g : {dc, below, at, above, top})
                EXPECT_NEAR(g, 0.0, 0.5);
            break;
        // A peak stays flat at both ends but rises more than 3 dB at the cutoff.
        case Shape::Peak:
            EXPECT_NEAR(dc, 0.0, 1.0);
            EXPECT_NEAR(top, 0.0, 1.0);
            EXPECT_GT(at, 3.0);
            break;
        // A bell reaches the promised gain at the cutoff and returns to 0 dB at both ends, each
        // within 0.5 dB.
        case Shape::Bell:
            EXPECT_NEAR(at, promisedBell, 0.5);
            EXPECT_NEAR(dc, 0.0, 0.5);
            EXPECT_NEAR(top, 0.0, 0.5);
            break;
        case Shape::LowShelf:
            EXPECT_NEAR(dc, promisedBell, 0.5);
            EXPECT_NEAR(top, 0.0, 0.5);
            break;
        case Shape::HighShelf:
            EXPECT_NEAR(dc, 0.0, 0.5);
            EXPECT_NEAR(top, promisedBell, 0.5);
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TwoRates, KernelResponse, ::testing::Values(44100.0, 96000.0));
