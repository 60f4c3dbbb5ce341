/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <gtest/gtest.h>

#include <sstream>

#include "ovk/jucegui/components/ComponentStyles.h"
#include "ovk/jucegui/style/StyleSheet.h"
#include "ovk/jucegui/style/StyleSheetBuiltInImpl.h"

namespace
{
using namespace ovk::jucegui;
using style::StyleSheet;
namespace cs = components::styles;

struct StyleSheetTest : testing::Test
{
    // Registers the classes and their inheritance before each test. The empty lambda adds no user
    // classes.
    void SetUp() override { StyleSheet::initializeStyleSheets([]() {}); }
};

// Forces full alpha onto a 24-bit value, e.g. rgb(0x151515) gives 0xFF151515, so a case can be
// written as the bare RGB value.
juce::Colour rgb(uint32_t c) { return juce::Colour(0xFF000000u | c); }

// One lookup row: a label for the failure trace, the sheet, the class and property to ask for, and
// the expected colour, or nullopt when nothing should be found. cls and prop are references, so
// each referenced object must outlive the table.
struct LookupCase
{
    const char *what;
    StyleSheet::BuiltInTypes sheet;
    const StyleSheet::Class &cls;
    const StyleSheet::Property &prop;
    std::optional<juce::Colour> expected;
};

// Each row checks that getColourOptional tries the class's own entry first and then walks its base
// classes, in the order the row labels name.
TEST_F(StyleSheetTest, LookupFallsBackThroughBaseClassesInBothSheets)
{
    using B = StyleSheet::BuiltInTypes;
    // This class was never registered, so it has no base list, and the lookup has nothing to walk.
    const StyleSheet::Class unregistered{"not-a-class"};
    const LookupCase cases[] = {
        {"own value hides the base's", B::DARK, cs::JogUpDownButton::styleClass, cs::PushButton::fill, rgb(0x151515)},
        {"no own value: first base", B::LIGHT, cs::JogUpDownButton::styleClass, cs::PushButton::fill, rgb(0xF0F0F0).darker(0.1f)},
        {"leaf label colour", B::DARK, cs::JogUpDownButton::styleClass, cs::BaseLabel::labelcolor, rgb(0xEEEEEE)},
        {"label colour from baselabel", B::LIGHT, cs::JogUpDownButton::styleClass, cs::BaseLabel::labelcolor, rgb(0x1E1E1E)},
        {"toggle value of its own", B::LIGHT, cs::ToggleButton::styleClass, cs::ValueBearing::value, rgb(0x1010FF)},
        {"toggle value from fourth base", B::DARK, cs::ToggleButton::styleClass, cs::ValueBearing::value, rgb(0xFF9000)},
        {"toggle label of its own", B::LIGHT, cs::ToggleButton::styleClass, cs::BaseLabel::labelcolor, rgb(0x606090)},
        {"toggle label from baselabel", B::DARK, cs::ToggleButton::styleClass, cs::BaseLabel::labelcolor, rgb(0xDCDCDC)},
        {"knob background two levels up", B::DARK, cs::Knob::styleClass, cs::Base::background, rgb(0x252528)},
        {"knob background two levels up", B::LIGHT, cs::Knob::styleClass, cs::Base::background, rgb(0xF0F0F0)},
        {"knob value from first base's base", B::DARK, cs::Knob::styleClass, cs::ValueBearing::value, rgb(0xFF9000)},
        {"knob value from first base's base", B::LIGHT, cs::Knob::styleClass, cs::ValueBearing::value, rgb(0x3030A0)},
        {"knob gutter from last base", B::LIGHT, cs::Knob::styleClass, cs::ValueGutter::gutter, rgb(0xB5B5D5)},
        {"menubutton fill via second base", B::DARK, cs::MenuButton::styleClass, cs::PushButton::fill, rgb(0x252528).brighter(0.1f)},
        {"menubutton label", B::DARK, cs::MenuButton::styleClass, cs::BaseLabel::labelcolor, rgb(0xDCDCDC)},
        {"popup background from base", B::LIGHT, cs::PopupMenu::styleClass, cs::Base::background, rgb(0xF0F0F0)},
        {"label outline via the second record's base", B::DARK, cs::Label::styleClass, cs::Outlined::outline, rgb(0x505050)},
        {"label outline via the second record's base", B::LIGHT, cs::Label::styleClass, cs::Outlined::outline, rgb(0xA0A0A0)},
        {"hover grey", B::DARK, cs::Base::styleClass, cs::Base::background_hover, rgb(0x505050)},
        {"light hover grey of our own", B::LIGHT, cs::ToggleButton::styleClass, cs::Base::background_hover, rgb(0xDCDCDC)},
        {"valuebg only on multiswitch", B::DARK, cs::MultiSwitch::styleClass, cs::ValueBearing::valuebg, rgb(0x302000)},
        {"valuebg nowhere else", B::DARK, cs::Knob::styleClass, cs::ValueBearing::valuebg, std::nullopt},
        {"tab colours only in dark", B::LIGHT, cs::TabbedComponent::styleClass, cs::TabbedComponent::tabSelectedLabelColor, std::nullopt},
        {"tab colours only in dark", B::DARK, cs::TabbedComponent::styleClass, cs::TabbedComponent::tabSelectedLabelColor, rgb(0xFF9000)},
        {"plot gradient end with alpha", B::DARK, cs::CompactPlot::styleClass, cs::CompactPlot::plotGradEnd, rgb(0xFF9000).withAlpha(0.2f)},
        {"named white", B::LIGHT, cs::CompactPlot::styleClass, cs::CompactPlot::plotLine, juce::Colours::white},
        {"unregistered class visits no base", B::DARK, unregistered, cs::ValueBearing::value, std::nullopt},
    };
    for (const auto &c : cases)
    {
        auto sheet = StyleSheet::getBuiltInStyleSheet(c.sheet);
        // Adds the row label, class name, property name and sheet to any failure, because all the
        // rows share one set of assertions.
        SCOPED_TRACE(std::string(c.what) + " " + c.cls.cname + "::" + c.prop.pname +
                     (c.sheet == B::DARK ? " dark" : " light"));
        auto got = sheet->getColourOptional(c.cls, c.prop);
        // ASSERT rather than EXPECT, so a row whose presence differs stops before the optional is
        // dereferenced below.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got)
        {
            // Comparing full ARGB also compares alpha, which the plot-gradient row relies on: its
            // expected colour carries alpha 0.2.
            EXPECT_EQ(got->getARGB(), c.expected->getARGB());
        }
    }
}

// getColour on a miss prints one line per call and answers red. A hit prints nothing.
TEST_F(StyleSheetTest, MissingColourLogsEveryTimeAndAnswersRed)
{
    auto sheet = StyleSheet::getBuiltInStyleSheet(StyleSheet::LIGHT);
    testing::internal::CaptureStdout();
    auto c1 = sheet->getColour(cs::Knob::styleClass, cs::ValueBearing::valuebg);
    auto c2 = sheet->getColour(cs::Knob::styleClass, cs::ValueBearing::valuebg);
    auto out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(c1, juce::Colours::red);
    EXPECT_EQ(c2, juce::Colours::red);
    // The logged text names the class and property as class::property.
    const std::string line = " COLOUR Missing : knob::valuebg\n";
    auto first = out.find(line);
    ASSERT_NE(first, std::string::npos) << out;
    // Searching again from just past the first match finds a second copy, which shows the miss is
    // logged on every call and not only once.
    EXPECT_NE(out.find(line, first + 1), std::string::npos) << out;
    // The log line also carries the source file path of the built-in sheet implementation.
    EXPECT_NE(out.find("style/StyleSheetBuiltInImpl.cpp:"), std::string::npos) << out;

    testing::internal::CaptureStdout();
    sheet->getColour(cs::Knob::styleClass, cs::ValueBearing::value);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// A missing font is logged and answered with a 36-high italic font, not with an empty font.
TEST_F(StyleSheetTest, MissingFontLogsAndAnswersLargeItalic)
{
    auto sheet = StyleSheet::getBuiltInStyleSheet(StyleSheet::DARK);
    testing::internal::CaptureStdout();
    auto f = sheet->getFont(cs::ModalBase::styleClass, cs::ModalBase::titleFont);
    auto out = testing::internal::GetCapturedStdout();
    EXPECT_FLOAT_EQ(f.getHeight(), 36.f);
    EXPECT_TRUE(f.isItalic());
    EXPECT_NE(out.find(" FONT Missing : ModalBase::titleFont\n"), std::string::npos) << out;
}

// Both built-in sheets give the same heights for the tooltip fonts and the popup menu font, and a
// knob label that is not italic.
TEST_F(StyleSheetTest, FontsOfBothSheets)
{
    for (auto type : {StyleSheet::DARK, StyleSheet::LIGHT})
    {
        auto sheet = StyleSheet::getBuiltInStyleSheet(type);
        EXPECT_FLOAT_EQ(sheet->getFont(cs::ToolTip::styleClass, cs::BaseLabel::labelfont).getHeight(), 13.f);
        EXPECT_FLOAT_EQ(sheet->getFont(cs::ToolTip::styleClass, cs::ToolTip::datafont).getHeight(), 13.f);
        EXPECT_FLOAT_EQ(sheet->getFont(cs::PopupMenu::styleClass, cs::PopupMenu::menufont).getHeight(), 14.f);
        EXPECT_FALSE(sheet->getFont(cs::Knob::styleClass, cs::BaseLabel::labelfont).isItalic());
    }
}

// hasColour and hasFont look only at the class's own entries, while getColourOptional also walks
// the bases. A knob therefore has no value colour of its own but still resolves one.
TEST_F(StyleSheetTest, HasColourLooksOnlyAtTheClassItself)
{
    for (auto type : {StyleSheet::DARK, StyleSheet::LIGHT})
    {
        auto sheet = StyleSheet::getBuiltInStyleSheet(type);
        EXPECT_FALSE(sheet->hasColour(cs::Knob::styleClass, cs::ValueBearing::value));
        EXPECT_TRUE(sheet->getColourOptional(cs::Knob::styleClass, cs::ValueBearing::value));
        EXPECT_TRUE(sheet->hasColour(cs::Knob::styleClass, cs::Knob::knobbase));
        EXPECT_TRUE(sheet->hasFont(cs::BaseLabel::styleClass, cs::BaseLabel::labelfont));
        EXPECT_FALSE(sheet->hasFont(cs::Label::styleClass, cs::BaseLabel::labelfont));
    }
}

// The cache hands out one shared sheet per type, so a write through a holds for b as well. A type
// cast from 2 gets an empty sheet, which is also cached and answers nothing.
TEST_F(StyleSheetTest, BuiltInSheetsAreSharedAndUnknownTypesAreEmpty)
{
    auto a = StyleSheet::getBuiltInStyleSheet(StyleSheet::DARK);
    auto b = StyleSheet::getBuiltInStyleSheet(StyleSheet::DARK);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_NE(a.get(), StyleSheet::getBuiltInStyleSheet(StyleSheet::LIGHT).get());

    const StyleSheet::Class own{"test.own-class"};
    a->setColour(own, cs::Base::background, juce::Colours::green);
    EXPECT_EQ(b->getColourOptional(own, cs::Base::background), juce::Colours::green);

    auto empty = StyleSheet::getBuiltInStyleSheet(static_cast<StyleSheet::BuiltInTypes>(2));
    EXPECT_EQ(empty.get(), StyleSheet::getBuiltInStyleSheet(static_cast<StyleSheet::BuiltInTypes>(2)).get());
    EXPECT_FALSE(empty->getColourOptional(cs::Knob::styleClass, cs::ValueBearing::value));
    EXPECT_FALSE(empty->getFontOptional(cs::BaseLabel::styleClass, cs::BaseLabel::labelfont));
}

// deleteAll clears the cache, but before still holds its sheet through its shared_ptr. The next
// request builds a new sheet that has the built-in values but not the class added to the old one.
TEST_F(StyleSheetTest, ShutdownEmptiesTheCacheButHoldersKeepTheirSheet)
{
    auto before = StyleSheet::getBuiltInStyleSheet(StyleSheet::DARK);
    const StyleSheet::Class own{"test.shutdown-class"};
    before->setColour(own, cs::Base::background, juce::Colours::green);

    juce::DeletedAtShutdown::deleteAll();

    EXPECT_EQ(before->getColourOptional(own, cs::Base::background), juce::Colours::green);
    auto after = StyleSheet::getBuiltInStyleSheet(StyleSheet::DARK);
    EXPECT_NE(after.get(), before.get());
    EXPECT_FALSE(after->getColourOptional(own, cs::Base::background));
    EXPECT_EQ(after->getColourOptional(cs::Knob::styleClass, cs::Knob::knobbase), rgb(0x525252));
}

// Snapshots the registry, then runs initialization again and re-adds the knob's base. The maps
// come out unchanged, so repeated registration does not duplicate entries, and label keeps exactly
// its two bases in order.
TEST_F(StyleSheetTest, RepeatedRegistrationIsStoredOnce)
{
    const auto knobBases = StyleSheet::inheritFromTo.at("knob");
    const auto labelBases = StyleSheet::inheritFromTo.at("label");
    const auto knobProps = StyleSheet::allProperties.at(&cs::Knob::styleClass);

    StyleSheet::initializeStyleSheets([]() {});
    StyleSheet::addClass(cs::Knob::styleClass).withBaseClass(cs::ContinuousParamEditor::styleClass);

    EXPECT_EQ(StyleSheet::inheritFromTo.at("knob"), knobBases);
    EXPECT_EQ(StyleSheet::inheritFromTo.at("label"), labelBases);
    EXPECT_EQ(StyleSheet::allProperties.at(&cs::Knob::styleClass), knobProps);
    EXPECT_EQ(labelBases, (std::vector<std::string>{"baselabel", "outlined"}));
    auto sheet = StyleSheet::getBuiltInStyleSheet(StyleSheet::DARK);
    EXPECT_EQ(sheet->getColourOptional(cs::Knob::styleClass, cs::Base::background), rgb(0x252528));
}

// At least 38 classes are registered. isValidPair accepts a class's own properties and inherited
// ones (gutter_hover comes through value_gutter), and rejects an unrelated class's property or an
// unregistered class. classByProperty maps a property to the class that declares it.
TEST_F(StyleSheetTest, RegistryCountsAndValidPairs)
{
    std::set<std::string> names;
    for (auto *c : StyleSheet::allClasses)
        names.insert(c->cname);
    EXPECT_GE(StyleSheet::allClasses.size(), 38u);
    EXPECT_TRUE(names.count("tabluarizedtreeviewer"));
    EXPECT_TRUE(names.count("ModalBase"));

    EXPECT_TRUE(StyleSheet::isValidPair(cs::Knob::styleClass, cs::Knob::knobbase));
    EXPECT_TRUE(StyleSheet::isValidPair(cs::Knob::styleClass, cs::ValueGutter::gutter_hover));
    EXPECT_FALSE(StyleSheet::isValidPair(cs::Knob::styleClass, cs::WindowPanel::bgstart));
    EXPECT_FALSE(StyleSheet::isValidPair(StyleSheet::Class("not-a-class"), cs::Base::background));
    EXPECT_EQ(StyleSheet::classByProperty.at(&cs::PushButton::fill), &cs::PushButton::styleClass);
}

TEST_F(StyleSheetTest, EmptyUserInitializationThrowsAfterRegistering)
{
    // The built-in classes are registered before the user callback is invoked, so a null callback
    // throws bad_function_call with the registry already filled.
    EXPECT_THROW(StyleSheet::initializeStyleSheets(nullptr), std::bad_function_call);
    EXPECT_TRUE(StyleSheet::allClasses.count(&cs::Knob::styleClass));
}

// replaceFontsWithTypeface keeps each font's height but drops bold and italic; the typeface comes
// from a 20-high font, yet its height does not carry over.
TEST_F(StyleSheetTest, ReplacingTheTypefaceKeepsHeightsAndDropsStyle)
{
    style::StyleSheetBuiltInImpl sheet;
    sheet.setFont(cs::BaseLabel::styleClass, cs::BaseLabel::labelfont,
                  juce::Font(13.f, juce::Font::bold | juce::Font::italic));
    sheet.setFont(cs::PopupMenu::styleClass, cs::PopupMenu::menufont, juce::Font(14.f));
    auto typeface = juce::Font(20.f).getTypefacePtr();
    ASSERT_NE(typeface, nullptr);

    sheet.replaceFontsWithTypeface(typeface);

    auto label = sheet.getFont(cs::BaseLabel::styleClass, cs::BaseLabel::labelfont);
    EXPECT_FLOAT_EQ(label.getHeight(), 13.f);
    EXPECT_FALSE(label.isBold());
    EXPECT_FALSE(label.isItalic());
    EXPECT_FLOAT_EQ(sheet.getFont(cs::PopupMenu::styleClass, cs::PopupMenu::menufont).getHeight(), 14.f);
}

// The dump opens with a header and gives each class a line with its base after " : " and further
// classes after " / ". It lists resolved colours in hex, marks missing fonts, and ends with an
// inheritance tree indented two spaces per level.
TEST_F(StyleSheetTest, DumpShowsResolvedValuesAndTheTree)
{
    std::ostringstream os;
    StyleSheet::getBuiltInStyleSheet(StyleSheet::DARK)->dumpStyleSheetTo(os);
    auto s = os.str();
    EXPECT_EQ(s.rfind("StyleSheet Dump\n", 0), 0u);
    EXPECT_NE(s.find("--- knob : continuousparameditor / value_bearing modulation_value_bearing "
                     "graphical_handle baselabel base outlined value_gutter\n"),
              std::string::npos);
    EXPECT_NE(s.find("    |-- knobbase.color  (color=ff525252)\n"), std::string::npos);
    EXPECT_NE(s.find("    |-- titleFont  (font missing)\n"), std::string::npos);
    EXPECT_NE(s.find("\nvalue_bearing\n  continuousparameditor\n    vslider\n    hslider\n    knob\n"),
              std::string::npos);
}
} // namespace
