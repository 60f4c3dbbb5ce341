/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <bit>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <limits>
#include <random>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <cstring>
#include <locale>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "ovk/plugininfra/patch-support/xml_numbers.h"
#include "patch/patch.h"

using ovk::filtersplusplus::FilterModel;
using ovk::filtersplusplus::FilterSubModel;
using ovk::filtersplusplus::Passband;
using ovk::filtersplusplus::Slope;
using ovk::plugininfra::patch_support::StateReadResult;
using quorvel::plenna::Patch;

namespace
{
// This is the exact opening of a fresh patch's text: version 3, name Init, then 503 and 500, the
// first two parameters in params order, each value with six decimals.
const std::string freshStart{"<patch id=\"org.quorvel.plen-na\" version=\"3\" name=\"Init\"><params>"
                             "<p id=\"503\" v=\"1.000000\" /><p id=\"500\" v=\"0.000000\" />"};
// This is the exact close of a fresh patch's text: after params comes one filter element per
// filter node, with idx, model, pt, st, dt and mt written as integers.
const std::string freshEnd{"</params><filter_models><filter idx=\"0\" model=\"32\" pt=\"4\" st=\"0\" "
                           "dt=\"0\" mt=\"0\" /><filter idx=\"1\" model=\"0\" pt=\"0\" st=\"0\" "
                           "dt=\"0\" mt=\"0\" /></filter_models></patch>"};

/** A patch text of the given version holding the given "p" and "filter" elements. */
std::string text(int version, const std::string &params, const std::string &filters = "",
                 const std::string &name = "T")
{
    // The text always holds a filter_models element, empty unless filters are given, and the
    // version is a number so older formats can be tested.
    return "<patch id=\"org.quorvel.plen-na\" version=\"" + std::to_string(version) + "\" name=\"" +
           name + "\"><params>" + params + "</params><filter_models>" + filters +
           "</filter_models></patch>";
}

// Builds one filter element with the six integer attributes, in the order the writer emits them.
std::string filter(int idx, int model, int pt, int st, int dt, int mt)
{
    return "<filter idx=\"" + std::to_string(idx) + "\" model=\"" + std::to_string(model) +
           "\" pt=\"" + std::to_string(pt) + "\" st=\"" + std::to_string(st) + "\" dt=\"" +
           std::to_string(dt) + "\" mt=\"" + std::to_string(mt) + "\" />";
}

StateReadResult readQuietly(Patch &patch, const std::string &t)
{
    testing::internal::CaptureStderr();
    auto r = patch.fromState(t);
    testing::internal::GetCapturedStderr();
    return r;
}

float valueOf(Patch &patch, uint32_t id) { return patch.paramMap.at(id)->value; }

/**
 * Every value a different in-range number that six decimals can hold, and every
 * filter setting changed.
 */
void scramble(Patch &patch)
{
    int k = 0;
    for (auto &[id, p] : patch.paramMap)
    {
        const auto &md = p->meta;
        // Since 37 and 100 share no factor, k * 37 mod 100 runs through all 100 hundredths before
        // repeating: t is 0, 0.37, 0.74, 0.11 and so on, always below 1.
        double t = ((k++ * 37) % 100) / 100.0;
        double v = md.minVal + t * (md.maxVal - md.minVal);
        // Integer values are rounded whole and float values to six decimals, so the written text
        // can carry them. std::min keeps a value rounded past maxVal at the top.
        v = (md.type == md.INT) ? std::round(v) : std::round(v * 1e6) / 1e6;
        p->value = static_cast<float>(std::min<double>(v, md.maxVal));
    }
    // Both filters get settings unlike a fresh patch's, and the name gets non-ASCII bytes, so a
    // round trip must carry all of them.
    patch.filterNodes[0].filterModel = FilterModel::TriPole;
    patch.filterNodes[0].filterConfig = {Passband::HighLowHigh, Slope::Unsupported,
                                         ovk::filtersplusplus::DriveMode::Unsupported,
                                         FilterSubModel::Second};
    patch.filterNodes[1].filterModel = FilterModel::Comb;
    patch.filterNodes[1].filterConfig.st = Slope::CombPositiveMix50;
    std::strcpy(patch.name, "Scrambled \xC3\xA9t\xC3\xA9");
}
} // namespace

TEST(PatchState, FreshPatchText)
{
    Patch patch;
    // Only the fixed start and end are compared whole; the 88 p elements between them are checked
    // by pattern.
    auto t = patch.toState();
    EXPECT_EQ(t.substr(0, freshStart.size()), freshStart);
    ASSERT_GE(t.size(), freshEnd.size());
    EXPECT_EQ(t.substr(t.size() - freshEnd.size()), freshEnd);

    // The pattern captures each p element's id and a value with an optional minus and exactly six
    // decimals, so all 88 fresh values must fit in six decimals.
    std::regex p("<p id=\"([0-9]+)\" v=\"(-?[0-9]+\\.[0-9]{6})\" />");
    std::vector<uint32_t> ids;
    for (std::sregex_iterator it(t.begin(), t.end(), p), end; it != end; ++it)
        ids.push_back(static_cast<uint32_t>(std::stoul((*it)[1])));
    ASSERT_EQ(ids.size(), 88u);
    // Elements are written in params order, not in id order.
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(ids[i], patch.params[i]->meta.id) << i;
    // The whole text is written on a single line.
    EXPECT_EQ(t.find('\n'), std::string::npos);
}

TEST(PatchState, RoundTripIsExact)
{
    Patch a;
    scramble(a);
    // dirty is set on a but must come back false on b, because reading a text clears it.
    a.dirty = true;
    auto t = a.toState();

    Patch b;
    EXPECT_EQ(b.fromState(t), StateReadResult::Accepted);
    EXPECT_FALSE(b.dirty);
    for (size_t i = 0; i < a.params.size(); ++i)
        EXPECT_EQ(a.params[i]->value, b.params[i]->value) << a.params[i]->meta.name;
    EXPECT_STREQ(a.name, b.name);
    for (int f = 0; f < 2; ++f)
    {
        EXPECT_EQ(a.filterNodes[f].filterModel, b.filterNodes[f].filterModel);
        EXPECT_EQ(a.filterNodes[f].filterConfig, b.filterNodes[f].filterConfig);
    }
    // Writing b must give the very same text, so a read followed by a write loses or reorders
    // nothing.
    EXPECT_EQ(b.toState(), t);
}

TEST(PatchState, ValuesAreWrittenWithSixDecimals)
{
    namespace ps = ovk::plugininfra::patch_support;
    EXPECT_EQ(ps::doubleToXmlText(1.0), "1.000000");
    EXPECT_EQ(ps::doubleToXmlText(-60.0), "-60.000000");
    EXPECT_EQ(ps::doubleToXmlText(static_cast<double>(40.773476f)), "40.773476");
    // In fixed notation with six decimals, 1e300 would need 308 characters, yet its text is 63
    // long, the same limit the float check below holds every float to.
    EXPECT_EQ(ps::doubleToXmlText(1e300).size(), 63u);

    Patch a;
    a.routingNode.mix.value = 0.1234567f;
    Patch b;
    b.fromState(a.toState());
    EXPECT_EQ(b.routingNode.mix.value, 0.1234567f) << "six decimals cannot hold it; more are written";
}

TEST(PatchState, FloatValuesTakeSixDecimalsOrTheFewestMoreThatReadBackExactly)
{
    namespace ps = ovk::plugininfra::patch_support;
    struct Case
    {
        float value;
        const char *text;
    };
    // Six decimals turn 0.866666794f into 0.866667, which reads back as a different float, so a
    // seventh digit is written. 1e-7f would be 0.000000 with six decimals, so seven are used.
    // 0x1p-20f, which is 9.5367431640625e-7, needs thirteen. FLT_MAX and denorm_min print all
    // their integer or leading-zero digits.
    const Case cases[]{
        {1.f, "1.000000"},
        {-60.f, "-60.000000"},
        {40.773476f, "40.773476"},
        {0.1f, "0.100000"}, // not exact, but six decimals read back as the same float
        {-0.f, "-0.000000"},
        {0.866666794f, "0.8666668"},
        {0.1234567f, "0.1234567"},
        {0.99999994f, "0.99999994"}, // the float just below 1
        {1.f / 3.f, "0.33333334"},
        {1e-7f, "0.0000001"},
        {0x1p-20f, "0.0000009536743"},
        {8.00001049f, "8.0000105"}, // above 8 six decimals mostly suffice, not always
        {12.345678f, "12.345678"},
        {FLT_MAX, "340282346638528859811704183484516925440.000000"},
        {-FLT_MIN, "-0.000000000000000000000000000000000000011754944"},
        {std::numeric_limits<float>::denorm_min(),
         "0.000000000000000000000000000000000000000000001"},
        {INFINITY, "inf"},
        {-INFINITY, "-inf"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ps::floatToXmlText(c.value), c.text) << c.value;

    // Any finite bit pattern: fixed notation, at least six decimals, at most 63
    // characters, and it reads back, as the patch reader reads it, to the same bits.
    const std::regex fixed("-?[0-9]+\\.[0-9]{6,}");
    // The fixed seed gives the same 20000 bit patterns on every run; NaN and infinity patterns are
    // skipped.
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; ++i)
    {
        const auto v = std::bit_cast<float>(static_cast<uint32_t>(rng()));
        if (!std::isfinite(v))
            continue;
        const auto t = ps::floatToXmlText(v);
        ASSERT_LE(t.size(), 63u) << t;
        ASSERT_TRUE(std::regex_match(t, fixed)) << t;
        const auto back = ps::doubleFromXmlText(t.c_str());
        ASSERT_TRUE(back) << t;
        // Comparing bits rather than values also tells -0 from 0.
        ASSERT_EQ(std::bit_cast<uint32_t>(static_cast<float>(*back)), std::bit_cast<uint32_t>(v)) << t;
    }
}

TEST(PatchState, NameEscaping)
{
    // The quote follows the content. A name holding a double quote goes in single quotes yet still
    // escapes it as &quot;, and one holding apostrophes goes in double quotes with &apos;. A tab
    // becomes a character reference, and UTF-8 bytes pass through unchanged.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"A&B\"C", "name='A&amp;B&quot;C'"},
        {"<x>'y'", "name=\"&lt;x&gt;&apos;y&apos;\""},
        {"tab\there", "name=\"tab&#x09;here\""},
        {"\xC3\xA9t\xC3\xA9", "name=\"\xC3\xA9t\xC3\xA9\""},
    };
    for (const auto &[name, written] : cases)
    {
        Patch p;
        std::strcpy(p.name, name.c_str());
        auto t = p.toState();
        EXPECT_NE(t.find(written), std::string::npos) << t.substr(0, 80);
        Patch back;
        back.fromState(t);
        // Each escaped form must read back to the original bytes.
        EXPECT_EQ(std::string(back.name), name);
    }
}

TEST(PatchState, LongNamesAreCutAtACharacter)
{
    const std::string e{"\xC3\xA9"};
    // A name keeps at most 255 bytes. In the last row, the e-acute takes bytes 254 and 255,
    // counting from 1, so it fits and all 255 bytes are kept.
    const std::vector<std::pair<std::string, std::string>> cases{
        {std::string(300, 'n'), std::string(255, 'n')},
        // Byte 256 would be the second byte of an e-acute.
        {std::string(254, 'n') + e + "tail", std::string(254, 'n')},
        {std::string(253, 'n') + e + "tail", std::string(253, 'n') + e},
    };
    for (const auto &[name, stored] : cases)
    {
        Patch p;
        p.fromState(text(3, "", "", name));
        EXPECT_EQ(std::string(p.name), stored);
        // Bytes past the stored name must be zero, not leftovers from earlier content.
        for (size_t i = stored.size(); i < sizeof(p.name); ++i)
            ASSERT_EQ(p.name[i], 0);
    }
}

TEST(PatchState, DecimalCommaLocale)
{
    struct CommaPunct : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
    };
    // std::locale::global returns the previous global locale, which is kept for restoring. The C
    // numeric locale switches to the first listed comma locale that is installed, and stays as it
    // was if none is.
    auto oldGlobal = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    // setlocale's result is copied into a std::string because the pointer it returns may be
    // overwritten by the next setlocale call.
    std::string oldC = std::setlocale(LC_NUMERIC, nullptr);
    for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name))
            break;

    Patch a;
    a.routingNode.mix.value = 0.5f;
    auto t = a.toState();
    Patch b;
    b.fromState(t);

    // Both locales are restored before the checks, so later tests run in the locales they started
    // with.
    std::setlocale(LC_NUMERIC, oldC.c_str());
    std::locale::global(oldGlobal);

    // The writer still uses a point, and the reader still parses one, whatever the locales are.
    EXPECT_NE(t.find("<p id=\"2\" v=\"0.500000\" />"), std::string::npos);
    EXPECT_EQ(b.routingNode.mix.value, 0.5f);
}

TEST(PatchState, Version2FilterSettingsConvert)
{
    struct Case
    {
        const char *what;
        std::string filters;
        int idx, model, pt, st, mt;
    };
    // For models 96 and 101, mt becomes st + 48 and st becomes 0: 50 gives 98, 48 gives 96, 51
    // gives 99, and 2147483647 + 48 wraps in 32 bits to -2147483601. For model 112 in these rows,
    // st becomes 0 and mt becomes 50, and pt becomes 53 when mt was 53 or 48 when mt was 7. Model
    // 32 is kept as read.
    const std::vector<Case> cases{
        {"tri-pole passband in mt", filter(0, 112, 4, 49, 0, 53), 0, 112, 53, 0, 50},
        {"tri-pole without passband", filter(0, 112, 4, 49, 0, 7), 0, 112, 48, 0, 50},
        {"cutoff warp stages", filter(1, 96, 4, 50, 0, 0), 1, 96, 4, 0, 98},
        {"resonance warp stages", filter(0, 101, 8, 48, 0, 0), 0, 101, 8, 0, 96},
        {"other models as read", filter(0, 32, 4, 18, 0, 0), 0, 32, 4, 18, 0},
        {"a later element wins", filter(1, 0, 0, 0, 0, 0) + filter(1, 96, 0, 51, 0, 0), 1, 96,
         0, 0, 99},
        {"huge stage count wraps", filter(0, 96, 4, 2147483647, 0, 0), 0, 96, 4, 0,
         -2147483601},
    };
    for (const auto &c : cases)
    {
        Patch p;
        EXPECT_EQ(readQuietly(p, text(2, "", c.filters)), StateReadResult::Accepted);
        const auto &f = p.filterNodes[c.idx];
        EXPECT_EQ(static_cast<int>(f.filterModel), c.model) << c.what;
        EXPECT_EQ(static_cast<int>(f.filterConfig.pt), c.pt) << c.what;
        EXPECT_EQ(static_cast<int>(f.filterConfig.st), c.st) << c.what;
        EXPECT_EQ(static_cast<int>(f.filterConfig.mt), c.mt) << c.what;
    }

    // Version 3 texts are taken as they are.
    Patch p;
    p.fromState(text(3, "", filter(0, 112, 4, 49, 0, 53)));
    EXPECT_EQ(p.filterNodes[0].filterConfig.st, static_cast<Slope>(49));
}

TEST(PatchState, Version1RoutingConverts)
{
    struct Case
    {
        int version;
        const char *modeValue;
        float mode, blendSerial, blendParallel;
    };
    // In version 1, modes 0 and 1 both become mode 0, setting blend serial to 1 or 0 and keeping
    // parallel. Modes 2 and up drop by one, keep serial and set parallel to 0. 2.7 gives 1, so its
    // fraction does not round up; 1e30 ends at 3, and -7 acts as 0. Versions 2, 3 and 4 are read
    // as written.
    const std::vector<Case> cases{
        {1, "0", 0, 1, 0.3f},   {1, "1", 0, 0, 0.3f},   {1, "3", 2, 0.4f, 0},
        {1, "4", 3, 0.4f, 0},   {1, "2.7", 1, 0.4f, 0}, {1, "1e30", 3, 0.4f, 0},
        {1, "-7", 0, 1, 0.3f},  {3, "3", 3, 0.4f, 0.3f}, {4, "3", 3, 0.4f, 0.3f},
        {2, "1", 1, 0.4f, 0.3f},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(std::to_string(c.version) + " mode " + c.modeValue);
        Patch p;
        auto params = std::string("<p id=\"3\" v=\"") + c.modeValue +
                      "\" /><p id=\"1010\" v=\"0.4\" /><p id=\"1011\" v=\"0.3\" />";
        EXPECT_EQ(readQuietly(p, text(c.version, params)), StateReadResult::Accepted);
        EXPECT_EQ(valueOf(p, 3), c.mode);
        EXPECT_FLOAT_EQ(valueOf(p, 1010), c.blendSerial);
        EXPECT_FLOAT_EQ(valueOf(p, 1011), c.blendParallel);
    }
}

TEST(PatchState, ReaderLeniency)
{
    Patch p;
    p.fromState(text(3, "<p id=\"2\" v=\"0.1\" /><p id=\"2\" v=\"0.7\" />"));
    EXPECT_FLOAT_EQ(valueOf(p, 2), 0.7f);

    testing::internal::CaptureStderr();
    // "0,5" reads as 0 without a complaint: parsing stops at the comma and keeps the number before
    // it.
    p.fromState(text(3, "<p id=\"2\" v=\"0,5\" />"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(valueOf(p, 2), 0.f);

    // Trailing characters after a number are dropped the same way, and the unknown id 77 is
    // ignored.
    p.fromState(text(3, "<p id=\"2\" v=\"0.25xyz\" /><p id=\"77\" v=\"3\" />"));
    EXPECT_EQ(valueOf(p, 2), 0.25f);

    // Values missing from older texts keep their defaults.
    p.routingNode.preGain.value = 0.2f;
    // Reading resets every value to its default first, so preGain returns to 1 even though this
    // text does not mention it.
    p.fromState(text(3, ""));
    EXPECT_EQ(p.routingNode.preGain.value, 1.f);
}

TEST(PatchState, OutcomesAndComplaints)
{
    struct Case
    {
        const char *what;
        std::string text;
        StateReadResult result;
        const char *complaint;
    };
    // A missing id counts as a wrong id, and a missing version counts the same as one that is not
    // a number. A bad p element only draws a complaint, and its text is still accepted.
    const std::vector<Case> cases{
        {"empty", "", StateReadResult::NoPatchElement, "No Patch Element"},
        {"not xml", "hello world", StateReadResult::NoPatchElement, "No Patch Element"},
        {"wrong id", "<patch id=\"org.quorvel.plenna\" version=\"3\"><params /></patch>",
         StateReadResult::WrongId, "Wrong ID in patch file"},
        {"no id", "<patch version=\"3\"><params /></patch>", StateReadResult::WrongId,
         "Wrong ID in patch file"},
        {"no version", "<patch id=\"org.quorvel.plen-na\" name=\"Kept\"><params /></patch>",
         StateReadResult::NoVersion, "No Version in Patch"},
        {"word version", "<patch id=\"org.quorvel.plen-na\" version=\"three\"><params /></patch>",
         StateReadResult::NoVersion, "No Version in Patch"},
        {"no params", "<patch id=\"org.quorvel.plen-na\" version=\"3\" name=\"Kept\" />",
         StateReadResult::NoParams, "No Params Element"},
        {"bad p", text(3, "<p id=\"2\" /><p v=\"1\" /><p id=\"x\" v=\"1\" />"),
         StateReadResult::Accepted, " Par missing id or value"},
        {"fine", text(3, ""), StateReadResult::Accepted, nullptr},
    };
    for (const auto &c : cases)
    {
        Patch p;
        testing::internal::CaptureStderr();
        auto r = p.fromState(c.text);
        auto err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(r, c.result) << c.what;
        if (c.complaint)
        {
            // The complaint must directly follow the patch_base.h location and end the line; a
            // clean text must leave stderr empty.
            std::regex line(std::string(".*patch_base\\.h:[0-9]+") + c.complaint + "\n");
            EXPECT_TRUE(std::regex_search(err, line)) << c.what << ": " << err;
        }
        else
        {
            EXPECT_EQ(err, "") << c.what;
        }
    }
}

TEST(PatchState, RejectedTextLeavesDefaultsAndTheFileName)
{
    Patch p;
    scramble(p);
    // An empty text is refused, yet the scrambled values become defaults, the name becomes Init,
    // and filter 0's model becomes None, unlike a fresh patch's CytomicSvf.
    EXPECT_EQ(readQuietly(p, ""), StateReadResult::NoPatchElement);
    for (const auto *par : p.params)
        EXPECT_EQ(par->value, par->meta.defaultVal) << par->meta.name;
    EXPECT_STREQ(p.name, "Init");
    EXPECT_EQ(p.filterNodes[0].filterModel, FilterModel::None);

    // NoParams still keeps the name attribute, so a name is applied even when the text is refused
    // for lacking params.
    EXPECT_EQ(readQuietly(p, "<patch id=\"org.quorvel.plen-na\" version=\"1\" name=\"Kept\" />"),
              StateReadResult::NoParams);
    EXPECT_STREQ(p.name, "Kept");
}

// The fuzzer starts from these; they must stay valid texts of their versions.
TEST(PatchState, SeedTextsAreAccepted)
{
    namespace fs = std::filesystem;
    std::set<int> versions;
    // PLENNA_PATCH_SEED_DIR must exist: unlike the regression directory there is no skip, and
    // directory_iterator throws if the directory is missing.
    for (const auto &entry : fs::directory_iterator(PLENNA_PATCH_SEED_DIR))
    {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        Patch p;
        testing::internal::CaptureStderr();
        EXPECT_EQ(p.fromState(ss.str()), StateReadResult::Accepted) << entry.path();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << entry.path();
        // The version is the leading digits after the first version=", which is nine bytes long;
        // stoi reads them and stops at the closing quote.
        auto at = ss.str().find("version=\"");
        versions.insert(std::stoi(ss.str().substr(at + 9)));
    }
    // The seed texts must cover exactly versions 1, 2 and 3.
    EXPECT_EQ(versions, (std::set<int>{1, 2, 3}));
}
