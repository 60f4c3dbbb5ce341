/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "jucegui-test-support.h"

#include "ovk/jucegui/components/Knob.h"
#include "ovk/jucegui/style/DarkSheet.h"

namespace
{
using namespace ovk::jucegui;
using components::Knob;
using style::StyleSheet;
using test::EventLog;
using test::RecordingContinuous;

// Probe points of a 52-pixel knob: the arcs run on a circle of radius 22.5 around
// (26, 26), 5 pixels wide, outside the 42-pixel body.
const juce::Point<int> atThree{49, 26}, atNine{3, 26}, atTop{26, 3}, centre{26, 26};

// One pixel to check and the colour expected there.
struct Probe
{
    juce::Point<int> at;
    juce::Colour expected;
};

// One row of the paint table: source range mn to mx, current value and default def, arc origin,
// hover and enabled state, and the probes. what names the row in failure traces.
struct KnobCase
{
    const char *what;
    float mn, mx, value, def;
    Knob::ArcOrigin origin;
    bool hover, enabled;
    std::vector<Probe> probes;
};

// The expected colours of the value arc and the gutter arc under the dark sheet, unhovered and
// enabled. The disabled rows below build on both.
const auto value = juce::Colour(0xFFFF9000), gutter = juce::Colour(0xFF050500);

// The built-in sheets must be initialised before any test asks for the dark one.
struct KnobPaint : testing::Test
{
    void SetUp() override { StyleSheet::initializeStyleSheets([]() {}); }
};

juce::Image paint(Knob &knob)
{
    // Scale 1 makes image pixels match component coordinates, so the probe points can be given in
    // component pixels.
    return knob.createComponentSnapshot(knob.getLocalBounds(), true, 1.f);
}

void expectColour(const juce::Image &img, juce::Point<int> at, juce::Colour expected)
{
    // Each channel may differ by up to 3 to absorb anti-aliasing at the arc edges. RGB is only
    // compared when the expected alpha is above zero, since a transparent pixel's colour says
    // nothing.
    auto got = img.getPixelAt(at.x, at.y);
    SCOPED_TRACE(testing::Message() << "at " << at.x << "," << at.y << " got "
                                    << got.toString() << " expected " << expected.toString());
    EXPECT_NEAR(got.getAlpha(), expected.getAlpha(), 3);
    if (expected.getAlpha() > 0)
    {
        EXPECT_NEAR(got.getRed(), expected.getRed(), 3);
        EXPECT_NEAR(got.getGreen(), expected.getGreen(), 3);
        EXPECT_NEAR(got.getBlue(), expected.getBlue(), 3);
    }
}

TEST_F(KnobPaint, ArcsFollowValueOriginHoverAndEnablement)
{
    // For example, a 0..1 knob at its maximum sweeps the value arc past both nine and three
    // o'clock. At the bipolar middle of -1..1 with ARC_AUTO the arc has zero length, so both sides
    // show gutter. From default 0.7 down to 0.2, the arc covers the top probe but neither side.
    // The disabled value colour is the gutter at alpha 0.5 with the value at 0.3 laid over it.
    const KnobCase cases[] = {
        {"at the maximum the value covers the gutter", 0, 1, 1, 0, Knob::ARC_AUTO, false, true,
         {{atThree, value}, {atNine, value}}},
        {"at the minimum only gutter", 0, 1, 0, 0, Knob::ARC_AUTO, false, true,
         {{atThree, gutter}, {atNine, gutter}, {atTop, gutter}}},
        {"bipolar middle: nothing either side", -1, 1, 0, 0, Knob::ARC_AUTO, false, true,
         {{atThree, gutter}, {atNine, gutter}}},
        {"bipolar top: from the middle up", -1, 1, 1, 0, Knob::ARC_AUTO, false, true,
         {{atThree, value}, {atNine, gutter}}},
        {"from the maximum", 0, 1, 0.5f, 0, Knob::ARC_FROM_MAX, false, true,
         {{atThree, value}, {atNine, gutter}}},
        {"from the default 0.7 to 0.2", 0, 1, 0.2f, 0.7f, Knob::ARC_FROM_DEFAULT, false, true,
         {{atTop, value}, {atThree, gutter}, {atNine, gutter}}},
        {"hovered colours", 0, 1, 1, 0, Knob::ARC_FROM_MIN, true, true,
         {{atThree, juce::Colour(0xFFFFA030)}}},
        {"hovered gutter", 0, 1, 0, 0, Knob::ARC_FROM_MIN, true, true,
         {{atThree, juce::Colour(0xFF402500)}}},
        {"disabled value arc at alpha 0.3 over the gutter at 0.5", 0, 1, 1, 0, Knob::ARC_AUTO, false, false,
         {{atThree, gutter.withAlpha(0.5f).overlaidWith(value.withAlpha(0.3f))}}},
        {"disabled gutter at alpha 0.5", 0, 1, 0, 0, Knob::ARC_AUTO, false, false,
         {{atThree, gutter.withAlpha(0.5f)}}},
    };
    for (const auto &k : cases)
    {
        SCOPED_TRACE(k.what);
        EventLog log;
        // A fresh source and knob for each row, so no hover or style state carries from one case
        // to the next.
        RecordingContinuous src(log, k.mn, k.mx, k.value, k.def);
        Knob knob;
        knob.setStyle(StyleSheet::getBuiltInStyleSheet(StyleSheet::DARK));
        // A height of 70 leaves rows 52 to 69 below the 52-pixel knob square for the label.
        knob.setBounds(0, 0, 52, 70);
        knob.setSource(&src);
        knob.arcOrigin = k.origin;
        knob.hoverActive = k.hover;
        knob.setEnabled(k.enabled);
        auto img = paint(knob);
        for (const auto &p : k.probes)
            expectColour(img, p.at, p.expected);
    }
}

// Without a source the knob paints red in both the body and the label strip. With one, the body is
// opaque and the label leaves ink. A transparent knobbase removes body and pointer while the arc
// still paints: 0.5 of 0..1 covers nine o'clock. MODULATED_BY_OTHER then recolours the centre.
TEST_F(KnobPaint, BodyPointerLabelAndNoSource)
{
    EventLog log;
    RecordingContinuous src(log, 0, 1, 0.5f);
    Knob knob;
    knob.setStyle(StyleSheet::getBuiltInStyleSheet(StyleSheet::DARK));
    knob.setBounds(0, 0, 52, 70);

    auto img = paint(knob);
    expectColour(img, centre, juce::Colours::red);
    expectColour(img, {26, 60}, juce::Colours::red);

    knob.setSource(&src);
    img = paint(knob);
    EXPECT_EQ(img.getPixelAt(centre.x, centre.y).getAlpha(), 255) << "body";
    // Counts every pixel with any alpha in the strip under the knob; text gives more than 10, and
    // no label gives none.
    auto labelInk = [](const juce::Image &i) {
        int ink = 0;
        for (int y = 52; y < 70; ++y)
            for (int x = 0; x < 52; ++x)
                ink += i.getPixelAt(x, y).getAlpha() > 0;
        return ink;
    };
    EXPECT_GT(labelInk(img), 10);
    knob.showLabel = false;
    EXPECT_EQ(labelInk(paint(knob)), 0);

    // A private sheet, so turning knobbase transparent leaves the shared built-in dark sheet
    // untouched for the other tests.
    auto sheet = std::make_shared<style::DarkSheet>();
    sheet->initialize();
    sheet->setColour(Knob::Styles::styleClass, Knob::Styles::knobbase, juce::Colours::transparentBlack);
    knob.setStyle(sheet);
    img = paint(knob);
    EXPECT_EQ(img.getPixelAt(centre.x, centre.y).getAlpha(), 0) << "no body, no pointer";
    expectColour(img, atNine, value);

    knob.modulationIndicator = Knob::MODULATED_BY_OTHER;
    expectColour(paint(knob), centre, juce::Colour(0xFF204020));
}

TEST_F(KnobPaint, SmallKnobUsesTheThinStroke)
{
    EventLog log;
    // At value 1 of 0..1 the value arc reaches three o'clock, so the probe just inside the thin
    // stroke must show the value colour.
    RecordingContinuous src(log, 0, 1, 1);
    Knob knob;
    knob.setStyle(StyleSheet::getBuiltInStyleSheet(StyleSheet::DARK));
    knob.setBounds(0, 0, 16, 16);
    knob.setSource(&src);
    auto img = paint(knob);
    // Radius 5.5 around (8, 8), 3 wide: 3 o'clock spans x 12 to 15.
    expectColour(img, {13, 8}, value);
    EXPECT_EQ(img.getPixelAt(15, 8).getAlpha(), 0);
}
} // namespace

namespace
{
// A modulatable source with value 0, full modulation amount 1 and unipolar modulation. Without
// modulation editing, its three o'clock pixel shows only gutter.
struct Modulated : data::ContinuousModulatable
{
    std::string getLabel() const override { return "Depth"; }
    float getValue() const override { return 0.f; }
    void setValueFromGUI(const float &) override {}
    void setValueFromModel(const float &) override {}
    float getDefaultValue() const override { return 0.f; }
    float getModulationAmount() const override { return 1.f; }
    void setModulationAmountFromGUI(const float &) override {}
    bool isModulationBipolar() const override { return false; }
};

// The same knob and source paint the gutter at three o'clock until editingModulation is set. Then
// a modulation arc of amount 1 covers that pixel.
TEST_F(KnobPaint, ModulationArcOnlyWhileEditingModulation)
{
    Modulated src;
    Knob knob;
    knob.setStyle(StyleSheet::getBuiltInStyleSheet(StyleSheet::DARK));
    knob.setBounds(0, 0, 52, 70);
    knob.setSource(&src);
    expectColour(paint(knob), atThree, gutter);
    knob.editingModulation = true;
    expectColour(paint(knob), atThree, juce::Colour(0xFF20A020));
}
} // namespace
