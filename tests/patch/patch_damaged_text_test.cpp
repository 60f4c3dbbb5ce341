/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "patch/patch.h"

using ovk::plugininfra::patch_support::StateReadResult;
using quorvel::plenna::Patch;

namespace
{
// Texts built from head and tail hold a params element but no filter_models element, and name the
// patch D; the tests below find "\"D\"" in head to splice other names in.
const std::string head{"<patch id=\"org.quorvel.plen-na\" version=\"3\" name=\"D\"><params>"};
const std::string tail{"</params></patch>"};

// withParams("") is a complete patch with an empty params element; the no-parameters case further
// down shows that such a text is accepted.
std::string withParams(const std::string &params) { return head + params + tail; }

/** Whatever the text, every value is a usable value of its parameter. */
void expectSane(const Patch &patch, const std::string &what)
{
    // Each ASSERT ends only this helper, not the calling test, so later cases still run after one
    // fails; the message names both the case and the parameter.
    for (const auto *p : patch.params)
    {
        const auto &md = p->meta;
        ASSERT_TRUE(std::isfinite(p->value)) << what << ": " << md.name;
        ASSERT_GE(p->value, md.minVal) << what << ": " << md.name;
        ASSERT_LE(p->value, md.maxVal) << what << ": " << md.name;
        // Values of INT parameters must also be whole, so a text such as v="1.6" has to come out
        // rounded.
        if (md.type == md.INT)
        {
            ASSERT_EQ(p->value, std::round(p->value)) << what << ": " << md.name;
        }
    }
    // The last byte of the fixed-size name array must stay NUL, so the name stays terminated even
    // after a long or damaged name attribute.
    ASSERT_EQ(patch.name[sizeof(patch.name) - 1], 0) << what;
}

StateReadResult readQuietly(Patch &patch, const std::string &t)
{
    // fromState reports damage on stderr. Capturing and dropping that output keeps the test log
    // quiet; tests that check the messages capture stderr themselves.
    testing::internal::CaptureStderr();
    auto r = patch.fromState(t);
    testing::internal::GetCapturedStderr();
    return r;
}

// at() throws std::out_of_range for an id the patch lacks, so a mistyped id fails the test instead
// of reading the wrong value.
float valueOf(Patch &patch, uint32_t id) { return patch.paramMap.at(id)->value; }
} // namespace

TEST(PatchDamagedText, ValuesAreClampedOrSkipped)
{
    struct Case
    {
        const char *what;
        std::string params;
        uint32_t id;
        float expected;
    };
    // Id 2 is the mix. A refused text leaves it at 1, and it holds 0.1 to 0.7 here, so -1e39
    // ending at 1 rather than at its bottom shows that a value beyond float range is skipped, not
    // clamped. The other rows expecting 1 cannot, from their result alone, tell clamping from
    // skipping. Id 500 stops at -60, and integer id 5002 cannot go below 1, so 0.2 ends at 1.
    const std::vector<Case> cases{
        {"above the range", "<p id=\"2\" v=\"7\" />", 2, 1.f},
        {"below the range", "<p id=\"500\" v=\"-1000\" />", 500, -60.f},
        {"integer rounded", "<p id=\"3\" v=\"1.6\" />", 3, 2.f},
        {"integer rounded and clamped", "<p id=\"5002\" v=\"0.2\" />", 5002, 1.f},
        {"double overflow", "<p id=\"2\" v=\"1e400\" />", 2, 1.f},
        {"float overflow", "<p id=\"2\" v=\"1e39\" />", 2, 1.f},
        {"negative float overflow", "<p id=\"2\" v=\"-1e39\" />", 2, 1.f},
        {"largest float", "<p id=\"2\" v=\"3.4e38\" />", 2, 1.f},
        {"inf", "<p id=\"2\" v=\"inf\" />", 2, 1.f},
        {"nan", "<p id=\"2\" v=\"nan\" />", 2, 1.f},
        {"huge id", "<p id=\"99999999999999999999\" v=\"0.5\" />", 2, 1.f},
        {"negative id", "<p id=\"-1\" v=\"0.5\" />", 2, 1.f},
        {"wrong types", "<p id=\"two\" v=\"half\" /><p id=\"2\" v=\"\" />", 2, 1.f},
        {"missing value then a good one", "<p id=\"2\" /><p id=\"2\" v=\"0.25\" />", 2, 0.25f},
        {"duplicates", "<p id=\"2\" v=\"0.1\" /><p id=\"2\" v=\"0.7\" />", 2, 0.7f},
        {"other elements ignored", "<q id=\"2\" v=\"0.1\" /><p id=\"2\" v=\"0.3\">x</p>", 2, 0.3f},
        {"long number", "<p id=\"2\" v=\"0." + std::string(100000, '3') + "\" />", 2, 0.333333f},
    };
    for (const auto &c : cases)
    {
        Patch p;
        // Every row must still be Accepted: a bad value or a stray element costs only itself,
        // never the whole text.
        EXPECT_EQ(readQuietly(p, withParams(c.params)), StateReadResult::Accepted) << c.what;
        expectSane(p, c.what);
        // A tolerance of 1e-6 lets the 100000-digit 0.333... case match 0.33333334, the float
        // nearest one third.
        EXPECT_NEAR(valueOf(p, c.id), c.expected, 1e-6f) << c.what;
    }
}

TEST(PatchDamagedText, StrangeTextsNeverBreakThePatch)
{
    Patch source;
    // Mix is moved off its default so valid is not just a fresh patch's text; the cases below
    // prefix it, suffix it or splice into it.
    source.routingNode.mix.value = 0.25f;
    const auto valid = source.toState();
    // The binary case passes a length so its embedded NUL bytes stay in the string. The filters
    // case inserts before the last 8 bytes, which are "</patch>". That puts filter_models after
    // "</params>", with a negative pt, an out-of-range idx and a bare filter element.
    const std::vector<std::pair<const char *, std::string>> cases{
        {"binary", std::string("\x00\x01\xff\xfe<patch", 8)},
        {"bom", "\xEF\xBB\xBF" + valid},
        {"invalid utf-8 name", withParams("").replace(head.find("\"D\""), 3, "\"\xff\xfe\xC3\"")},
        {"non-ascii everywhere", "<\xC3\xA9 \xC3\xA9=\"\xC3\xA9\">" + valid},
        {"long name", withParams("").replace(head.find("\"D\""), 3,
                                             "\"" + std::string(100000, 'x') + "\"")},
        {"entity soup", withParams("<p id=\"2\" v=\"&#x;&#99999999;&amp\" />")},
        {"unclosed everything", "<patch id=\"org.quorvel.plen-na\" version=\"3\"><params><p id=\"2\" "
                                "v=\"0.5\"><p"},
        {"deep nesting", std::string(2000, '<') + valid},
        {"huge version", "<patch id=\"org.quorvel.plen-na\" version=\"99999999999\"><params/></patch>"},
        {"negative version", "<patch id=\"org.quorvel.plen-na\" version=\"-1\"><params/></patch>"},
        {"filters damaged", withParams("").replace(
                                withParams("").size() - 8, 0,
                                "<filter_models><filter idx=\"0\" model=\"x\" pt=\"-9999999999\" />"
                                "<filter idx=\"7\" /><filter /></filter_models>")},
    };
    // Results are not checked, since some of these texts are refused and some accepted; only the
    // patch left behind must be sane.
    for (const auto &[what, t] : cases)
    {
        Patch p;
        readQuietly(p, t);
        expectSane(p, what);
    }
}

TEST(PatchDamagedText, EveryTruncationKeepsWhatPrecedesTheCut)
{
    Patch source;
    for (auto &[id, p] : source.paramMap)
        p->value = p->meta.maxVal;
    const auto valid = source.toState();
    // afterMix is the offset just past the mix element's closing "/>", hence the + 2, so any cut
    // at or beyond it keeps that element whole.
    const auto mixAt = valid.find("<p id=\"2\"");
    const auto afterMix = valid.find("/>", mixAt) + 2;

    // One patch is reused across all cuts, so each read must leave sane values whatever the
    // previous read stored.
    Patch p;
    // Lengths run 0, 7, 14 and so on, up to at most valid.size().
    for (size_t cut = 0; cut <= valid.size(); cut += 7)
    {
        readQuietly(p, valid.substr(0, cut));
        expectSane(p, "cut at " + std::to_string(cut));
        if (cut >= afterMix)
        {
            ASSERT_EQ(valueOf(p, 2), 1.f) << cut;
        }
    }
}

TEST(PatchDamagedText, ATextCutShortIsRefusedWhereverItIsCut)
{
    // A saved state is the text and a NUL, of which a host's damaged project might keep
    // the first half.
    Patch source;
    for (auto &[id, p] : source.paramMap)
        p->value = p->meta.maxVal;
    const auto valid = source.toState();
    // before(marker) is the offset of the marker's first occurrence, so taking that many bytes
    // keeps everything up to the marker but not the marker itself.
    auto before = [&](const char *marker) { return valid.find(marker); };
    struct Case
    {
        const char *what;
        size_t length;
        StateReadResult expected;
    };
    // Half of the text plus its NUL is (size + 1) / 2 bytes. v=" is three bytes, so + 4 keeps one
    // character of the first value. Ten bytes are exactly "<patch id=", an id without a value,
    // hence WrongId. A cut before "<params>" leaves a patch tag with no params element, hence
    // NoParams rather than Malformed.
    const Case cases[]{
        {"at half the saved state", (valid.size() + 1) / 2, StateReadResult::Malformed},
        {"inside a value", before("v=\"") + 4, StateReadResult::Malformed},
        {"between two parameters", before("<p id=\"2\""), StateReadResult::Malformed},
        {"before the end of the parameters", before("</params>"), StateReadResult::Malformed},
        {"before the filter models", before("<filter_models>"), StateReadResult::Malformed},
        {"inside the filter models", before("<filter idx=\"1\""), StateReadResult::Malformed},
        {"inside the last end tag", valid.size() - 3, StateReadResult::Malformed},
        {"by its last byte", valid.size() - 1, StateReadResult::Malformed},
        {"before the parameters", before("<params>"), StateReadResult::NoParams},
        {"inside the patch tag", 10, StateReadResult::WrongId},
        {"whole", valid.size(), StateReadResult::Accepted},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        Patch p;
        testing::internal::CaptureStderr();
        EXPECT_EQ(p.fromState(valid.substr(0, c.length)), c.expected);
        const auto complaints = testing::internal::GetCapturedStderr();
        if (c.expected == StateReadResult::Malformed)
        {
            // Every Malformed result must come with this complaint, preceded by a patch_base.h
            // location and a line number.
            const std::regex line("patch_base\\.h:[0-9]+Patch text malformed or cut short\n");
            EXPECT_TRUE(std::regex_search(complaints, line)) << complaints;
        }
    }

    // Every cut, so that no place where the parser might take an open element for a
    // finished document goes unseen.
    for (size_t cut = 0; cut < valid.size(); ++cut)
    {
        // The loop starts at 0 and stops short of valid.size(), so every strict prefix, the empty
        // one included, must get some result other than Accepted.
        Patch p;
        ASSERT_NE(readQuietly(p, valid.substr(0, cut)), StateReadResult::Accepted) << "cut at " << cut;
    }
}

TEST(PatchDamagedText, CompletePatchesLackingParametersOrWithTrailingBlanksAreAccepted)
{
    Patch source;
    // With mix at 0.25, the whole-text cases show that the value was read; the no-parameters case
    // expects the default of 1.
    source.routingNode.mix.value = 0.25f;
    const auto valid = source.toState();
    struct Case
    {
        const char *what;
        std::string text;
        float mix;
    };
    const Case cases[]{
        {"no parameters", withParams(""), 1.f},
        {"one parameter", withParams("<p id=\"2\" v=\"0.25\" />"), 0.25f},
        {"a line end after it, as an editor leaves it", valid + "\n", 0.25f},
        {"blanks around it", "  \n" + valid + " \r\n\t", 0.25f},
        {"a declaration before it", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + valid, 0.25f},
    };
    for (const auto &c : cases)
    {
        Patch p;
        EXPECT_EQ(readQuietly(p, c.text), StateReadResult::Accepted) << c.what;
        // Exact equality holds because 0.25 is written as 0.250000 and reads back to the same
        // float.
        EXPECT_EQ(valueOf(p, 2), c.mix) << c.what;
    }
}

TEST(PatchDamagedText, DeepNestingIsRefusedWhole)
{
    std::string nested;
    // 200000 unclosed a elements with no patch element at all must come back TooDeep rather than
    // NoPatchElement.
    for (int i = 0; i < 200000; ++i)
        nested += "<a>";
    Patch p;
    EXPECT_EQ(readQuietly(p, nested), StateReadResult::TooDeep);
    // Good params ahead of the nesting are not applied: mix stays 1, not 0.25, so the refusal
    // covers the whole text.
    EXPECT_EQ(readQuietly(p, withParams("<p id=\"2\" v=\"0.25\" />") + nested), StateReadResult::TooDeep);
    EXPECT_EQ(valueOf(p, 2), 1.f);
    expectSane(p, "nested");

    // Markup whose extent a tokenizer could misjudge hides no nesting from the measure:
    // each of these, taken as the parser would take it unguarded, nests 100000 deep.
    struct Case
    {
        const char *what;
        std::string wrap;
        StateReadResult expected;
    };
    // Quoted '/>', '>' and '</a>' inside attribute values, comments or CDATA must not be taken as
    // tags. The closed and self-closing wraps stay one level deep and are accepted.
    const Case cases[]{
        {"elements", "<a x='/>' y=\"</a>\">", StateReadResult::TooDeep},
        // Dropped from what the parser gets, the declaration leaves a stray end tag.
        {"after a declaration", "<?xml v=\"></a>\"?><a>", StateReadResult::Malformed},
        {"after a comment", "<!-- </a> --><a>", StateReadResult::TooDeep},
        {"after CDATA", "<a><![CDATA[</a>]]>", StateReadResult::TooDeep},
        {"closed each time", "<a></a>", StateReadResult::Accepted},
        {"empty each time", "<a x='>' />", StateReadResult::Accepted},
    };
    for (const auto &c : cases)
    {
        std::string t;
        for (int i = 0; i < 100000; ++i)
            t += c.wrap;
        // The same patch p is reused for every wrap, each repeated 100000 times inside params.
        EXPECT_EQ(readQuietly(p, withParams(t)), c.expected) << c.what;
    }
}

TEST(PatchDamagedText, LongFlatTextsAreReadWholeAndHugeOnesRefused)
{
    // A later version's patch with many more entries, its known values last.
    std::string unknown;
    // Each unknown element is 29 bytes, so the loop stops after 6897 of them, at 200013 bytes,
    // with id 2 only at the end. Unknown ids are skipped without refusing the text.
    while (unknown.size() < 200000)
        unknown += "<p id=\"99999\" v=\"1.000000\" />";
    Patch p;
    EXPECT_EQ(readQuietly(p, withParams(unknown + "<p id=\"2\" v=\"0.25\" />")), StateReadResult::Accepted);
    EXPECT_EQ(valueOf(p, 2), 0.25f);

    std::string huge = withParams("<p id=\"2\" v=\"0.5\" />");
    // Inserting maxTextBytes spaces before the tail makes the text longer than maxTextBytes by the
    // length of everything else, so it is TooLong however small the rest is.
    huge.insert(huge.size() - tail.size(), Patch::maxTextBytes, ' ');
    EXPECT_EQ(readQuietly(p, huge), StateReadResult::TooLong);
    // Mix falls back to 1, although the previous read set 0.25 and this text holds 0.5: a TooLong
    // text is not read and leaves the defaults.
    EXPECT_EQ(valueOf(p, 2), 1.f);
}

// Inputs the fuzzer once found troublesome, kept as they were found.
TEST(PatchDamagedText, FuzzerRegressions)
{
    namespace fs = std::filesystem;
    // PLENNA_PATCH_REGRESSION_DIR is a macro the build must define; a missing directory skips the
    // test instead of failing it.
    const fs::path dir{PLENNA_PATCH_REGRESSION_DIR};
    if (!fs::exists(dir))
        GTEST_SKIP() << "no regression cases";
    for (const auto &entry : fs::directory_iterator(dir))
    {
        // Files are read in binary so every byte reaches fromState unchanged; the read result is
        // ignored and only sanity is checked.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        Patch p;
        readQuietly(p, ss.str());
        expectSane(p, entry.path().filename().string());
    }
}
