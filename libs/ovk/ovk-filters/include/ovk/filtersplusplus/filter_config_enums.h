/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstdint>
#include <cstddef>
#include <string>
#include <tuple>

// The numbers of models and configuration parts are stored in patch files and
// sent in messages: they must never change.
namespace ovk::filtersplusplus
{
enum struct FilterModel : int32_t
{
    None = 0,
    KestroClassic = 16,
    KestroLadder = 24,
    CytomicSvf = 32,
    K35 = 48,
    DiodeLadder = 53,
    Obxd4Pole = 64,
    Obxd2Pole = 69,
    ObxdXpander = 71,
    VintageLadder = 80,
    CutoffWarp = 96,
    ResonanceWarp = 101,
    TriPole = 112,
    Comb = 128,
    SampleAndHold = 133,
};

enum struct Passband : int32_t
{
    Unsupported = 0,
    LowPass = 4,
    HighPass = 8,
    BandPass = 12,
    Notch = 16,
    Peak = 20,
    AllPass = 24,
    LowLowLow = 48,
    LowHighLow = 50,
    HighLowHigh = 53,
    HighHighHigh = 55,
    LowShelf = 80,
    Bell = 96,
    HighShelf = 112,
    Phaser = 128,
    NotchLowPass = 146,
    PhaserLowPass = 148,
};

enum struct Slope : int32_t
{
    Unsupported = 0,
    Slope6 = 6,
    Slope6And12 = 7,
    Slope6And18 = 8,
    Slope12 = 18,
    Slope12And6 = 19,
    Slope18 = 24,
    Slope18And6 = 25,
    Slope24 = 36,
    Morph = 64,
    CombNegativeVariableMix = 80,
    CombNegativeMix100 = 81,
    CombNegativeMix50 = 82,
    CombPositiveMix50 = 83,
    CombPositiveMix100 = 84,
    CombPositiveVariableMix = 85,
    CombBipolarVariableMix = 86,
};

enum struct DriveMode : int32_t
{
    Unsupported = 0,
    Standard = 16,
    Clean = 18,
    Driven = 20,
    NotchMild = 24,
    K35None = 48,
    K35Mild = 50,
    K35Moderate = 52,
    K35Heavy = 54,
    K35Extreme = 56,
    K35Continuous = 57,
    Tanh = 64,
    SoftClip = 66,
    Ojd = 68,
    Pushed = 80,
};

enum struct FilterSubModel : int32_t
{
    Unsupported = 0,
    Legacy24 = 16,
    RungeKutta = 32,
    RungeKuttaCompensated = 34,
    Huovilainen = 36,
    HuovilainenCompensated = 38,
    First = 49,
    Second = 50,
    Third = 51,
    OneStage = 96,
    TwoStage = 97,
    ThreeStage = 98,
    FourStage = 99,
};

/** One configuration of a model; a part of 0 does not apply to it. */
struct ModelConfig
{
    Passband pt{Passband::Unsupported};
    Slope st{Slope::Unsupported};
    DriveMode dt{DriveMode::Unsupported};
    FilterSubModel mt{FilterSubModel::Unsupported};

    ModelConfig() = default;
    ModelConfig(Passband p, Slope s = Slope::Unsupported, DriveMode d = DriveMode::Unsupported,
                FilterSubModel m = FilterSubModel::Unsupported)
        : pt(p), st(s), dt(d), mt(m)
    {
    }

    /** The texts of the non-zero parts in pt, st, dt, mt order, joined by one space. */
    std::string toString() const;

    bool operator==(const ModelConfig &o) const = default;
    bool operator<(const ModelConfig &o) const
    {
        auto key = [](const ModelConfig &c) {
            return std::tuple<int32_t, int32_t, int32_t, int32_t>(
                (int32_t)c.pt, (int32_t)c.st, (int32_t)c.dt, (int32_t)c.mt);
        };
        return key(*this) < key(o);
    }
};

/** The hash the configuration tables are keyed by; bits shifted out of 32 are lost. */
struct ModelConfigHash
{
    size_t operator()(const ModelConfig &c) const
    {
        uint32_t h = (uint32_t)c.pt | ((uint32_t)c.st << 7) | ((uint32_t)c.dt << 18) |
                     ((uint32_t)c.mt << 25);
        return (size_t)h;
    }
};

/** Display texts; numbers outside an enumeration give its error text. */
std::string toString(const FilterModel &m);
std::string toString(const Passband &p);
std::string toString(const Slope &s);
std::string toString(const DriveMode &d);
std::string toString(const FilterSubModel &m);
} // namespace ovk::filtersplusplus
