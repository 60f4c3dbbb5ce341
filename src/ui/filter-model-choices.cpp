/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ui/filter-model-choices.h"

#include <algorithm>
#include <set>

#include "ovk/filtersplusplus/filter_payload.h"

namespace quorvel::plenna::ui::model_choices
{
namespace fpp = ovk::filtersplusplus;
using fpp::DriveMode;
using fpp::FilterSubModel;
using fpp::Passband;
using fpp::Slope;

int modelPosition(FilterModel model)
{
    // A linear search over the 15 listed models.
    auto it = std::find(modelOrder.begin(), modelOrder.end(), model);
    return it == modelOrder.end() ? -1 : (int)(it - modelOrder.begin());
}

// An overshoot wraps straight to the other end rather than by the remainder. With count 15, 13 + 5
// gives 0, not 3. With current -1, a delta of +1 gives 0 and -1 gives 14.
int jogWrap(int current, int delta, int count)
{
    if (count <= 0)
        return 0;
    int p = current + delta;
    if (p < 0)
        return count - 1;
    if (p >= count)
        return 0;
    return p;
}

std::vector<ModelConfig> sortedConfigurations(FilterModel model)
{
    return fpp::details::FilterPayload::availableModelConfigurations(model, true);
}

ModelConfig firstConfiguration(FilterModel model)
{
    auto all = sortedConfigurations(model);
    // A model with no configurations gives a value-initialized ModelConfig.
    return all.empty() ? ModelConfig{} : all.front();
}

bool morphKnobEnabled(FilterModel model, const ModelConfig &c)
{
    switch (model)
    {
    case FilterModel::CytomicSvf:
        return c.pt == Passband::LowShelf || c.pt == Passband::Bell || c.pt == Passband::HighShelf;
    case FilterModel::K35:
        return c.dt == DriveMode::K35Continuous;
    case FilterModel::Obxd4Pole:
        return c.st == Slope::Morph;
    case FilterModel::Comb:
        return c.st == Slope::CombNegativeVariableMix || c.st == Slope::CombPositiveVariableMix ||
               c.st == Slope::CombBipolarVariableMix;
    default:
        return false;
    }
}

int32_t partValue(const ModelConfig &c, Part part)
{
    switch (part)
    {
    case PassbandPart:
        return (int32_t)c.pt;
    case SlopePart:
        return (int32_t)c.st;
    case DrivePart:
        return (int32_t)c.dt;
    case SubModelPart:
        return (int32_t)c.mt;
    }
    // Reached only for a Part value outside the four enumerators.
    return 0;
}

// c is a copy, so the caller's configuration is unchanged.
ModelConfig withPart(ModelConfig c, Part part, int32_t v)
{
    switch (part)
    {
    case PassbandPart:
        c.pt = (Passband)v;
        break;
    case SlopePart:
        c.st = (Slope)v;
        break;
    case DrivePart:
        c.dt = (DriveMode)v;
        break;
    case SubModelPart:
        c.mt = (FilterSubModel)v;
        break;
    }
    return c;
}

std::string partText(Part part, int32_t v)
{
    switch (part)
    {
    case PassbandPart:
        return fpp::toString((Passband)v);
    case SlopePart:
        return fpp::toString((Slope)v);
    case DrivePart:
        return fpp::toString((DriveMode)v);
    case SubModelPart:
        return fpp::toString((FilterSubModel)v);
    }
    return {};
}

bool partUsed(FilterModel model, Part part)
{
    auto all = sortedConfigurations(model);
    // Each call rebuilds the sorted list. A part whose value is 0 in every configuration counts as
    // unused.
    return std::any_of(all.begin(), all.end(), [part](const auto &c) { return partValue(c, part) != 0; });
}

namespace
{
template <typename X> std::vector<std::pair<int32_t, bool>> widen(const std::vector<std::pair<X, bool>> &in)
{
    std::vector<std::pair<int32_t, bool>> out;
    out.reserve(in.size());
    for (auto &[v, on] : in)
        out.emplace_back((int32_t)v, on);
    return out;
}
} // namespace

std::vector<std::pair<int32_t, bool>> partChoices(FilterModel model, const ModelConfig &c, Part part)
{
    switch (part)
    {
    case PassbandPart:
    {
        // Passbands do not depend on earlier parts. Every distinct supported one is listed as
        // available, and the set makes them ascending and unique.
        std::set<int32_t> bands;
        for (auto &conf : sortedConfigurations(model))
            if (conf.pt != Passband::Unsupported)
                bands.insert((int32_t)conf.pt);
        std::vector<std::pair<int32_t, bool>> out;
        for (auto b : bands)
            out.emplace_back(b, true);
        return out;
    }
    case SlopePart:
        // Later parts are asked of vavpc with the current values of the parts before them: slope
        // with passband, drive with passband and slope, sub model with all three.
        return widen(fpp::details::vavpc<Slope>(model, c.pt));
    case DrivePart:
        return widen(fpp::details::vavpc<DriveMode>(model, c.pt, c.st));
    case SubModelPart:
        return widen(fpp::details::vavpc<FilterSubModel>(model, c.pt, c.st, c.dt));
    }
    return {};
}

bool noChoiceInPart(FilterModel model, const ModelConfig &c, Part part)
{
    std::vector<int32_t> available;
    for (auto &[v, on] : partChoices(model, c, part))
        if (on)
            available.push_back(v);
    // A part whose only available value is 0, for example a single drive value of 0, offers no
    // real choice.
    return available.empty() || (available.size() == 1 && available.front() == 0);
}

ModelConfig resolveStructuredChoice(FilterModel model, const ModelConfig &current, Part part, int32_t value)
{
    const ModelConfig candidate = withPart(current, part, value);
    auto sorted = sortedConfigurations(model);
    // The exact configuration wins when the model has it.
    if (std::find(sorted.begin(), sorted.end(), candidate) != sorted.end())
        return candidate;

    auto unsorted = fpp::details::FilterPayload::availableModelConfigurations(model, false);
    // Agreement on passband, slope and drive mode, then on fewer of them.
    for (int prefix = 3; prefix >= 1; --prefix)
    {
        // Part casts 0, 1, 2 are passband, slope and drive, in the enum's order. A changed sub
        // model (part 3) is therefore never matched on once the exact match fails.
        auto agrees = [&](const ModelConfig &c) {
            for (int p = 0; p < prefix; ++p)
                if (partValue(c, (Part)p) != partValue(candidate, (Part)p))
                    return false;
            return true;
        };
        auto it = std::find_if(unsorted.begin(), unsorted.end(), agrees);
        if (it != unsorted.end())
            return *it;
    }
    // Nothing agrees even on passband, so the library's first configuration is used, or all zeros
    // for none.
    return unsorted.empty() ? ModelConfig{} : unsorted.front();
}

bool separatorBefore(const std::vector<ModelConfig> &sorted, size_t i)
{
    // A separator only falls where the passband changes from the previous entry.
    if (i == 0 || i >= sorted.size() || sorted[i].pt == sorted[i - 1].pt)
        return false;
    auto count = [&](Passband band) {
        return std::count_if(sorted.begin(), sorted.end(), [band](const auto &c) { return c.pt == band; });
    };
    // Runs of single-entry passbands stay together. With passbands [A, A, B, C], a separator goes
    // before B (A has two) but not before C.
    return count(sorted[i].pt) >= 2 || count(sorted[i - 1].pt) >= 2;
}

std::array<bool, 4> fourHideVisibility(FilterModel model, const ModelConfig &c)
{
    // Passband shows whenever the model uses it. The other parts also need a real choice given the
    // current earlier parts.
    return {partUsed(model, PassbandPart), partUsed(model, SlopePart) && !noChoiceInPart(model, c, SlopePart),
            partUsed(model, DrivePart) && !noChoiceInPart(model, c, DrivePart),
            partUsed(model, SubModelPart) && !noChoiceInPart(model, c, SubModelPart)};
}
} // namespace quorvel::plenna::ui::model_choices
