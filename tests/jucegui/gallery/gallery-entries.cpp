/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "gallery-entries.h"

#include "ovk/jucegui/components/GlyphPainter.h"
#include "ovk/jucegui/components/JogUpDownButton.h"
#include "ovk/jucegui/components/Knob.h"
#include "ovk/jucegui/components/Label.h"
#include "ovk/jucegui/components/MenuButton.h"
#include "ovk/jucegui/components/MultiSwitch.h"
#include "ovk/jucegui/components/NamedPanel.h"
#include "ovk/jucegui/components/RuledLabel.h"
#include "ovk/jucegui/components/ToggleButton.h"
#include "ovk/jucegui/components/ToolTip.h"
#include "ovk/jucegui/components/VUMeter.h"
#include "ovk/jucegui/data/Continuous.h"
#include "ovk/jucegui/data/Discrete.h"

namespace ovk::jucegui::gallery
{
namespace
{
using namespace components;

/** A choice among named values. */
struct Choices : data::Discrete
{
    // Both setters write the same field, so a choice made in an editor is what the next getValue
    // returns, and the model side can move it the same way.
    Choices(std::vector<std::string> names, int value) : names(std::move(names)), value(value) {}
    std::string getLabel() const override { return "Mode"; }
    int getValue() const override { return value; }
    void setValueFromGUI(const int &i) override { value = i; }
    void setValueFromModel(const int &i) override { value = i; }
    // The index goes straight into names, so it must lie in getMin()..getMax(); for the four
    // routings that is 0..3.
    std::string getValueAsStringFor(int i) const override { return names[size_t(i)]; }
    int getMin() const override { return 0; }
    // The range follows the list: four routing names give 0..3, and the Off/On pair gives 0..1.
    int getMax() const override { return int(names.size()) - 1; }

    std::vector<std::string> names;
    int value;
};

// The editors get only the raw pointer, so the shared_ptr pushed into keep is what holds the
// Choices up; keep must outlive the control built on it.
data::Discrete *choices(KeepAlive &keep, std::vector<std::string> names, int value)
{
    auto c = std::make_shared<Choices>(std::move(names), value);
    keep.push_back(c);
    return c.get();
}

data::Discrete *routings(KeepAlive &keep)
{
    // Value 1 selects "Par", the second of the four choices, so the controls bound to this start
    // off the first segment.
    return choices(keep, {"Serial", "Par", "Par / FB 1", "Par / FB Each"}, 1);
}

// Index 0 is "Off" and 1 is "On", so the bool maps straight to the index.
data::Discrete *onOff(KeepAlive &keep, bool on) { return choices(keep, {"Off", "On"}, on ? 1 : 0); }

/** A value in a range, unipolar or bipolar. */
struct Level : data::Continuous
{
    // Label, range and starting value are all given by the caller; only the default is fixed.
    Level(std::string label, float mn, float mx, float value)
        : label(std::move(label)), mn(mn), mx(mx), value(value)
    {
    }
    std::string getLabel() const override { return label; }
    float getValue() const override { return value; }
    void setValueFromGUI(const float &f) override { value = f; }
    void setValueFromModel(const float &f) override { value = f; }
    // The default is 0 whatever the range: the centre of the bipolar -1..1 "Pan" knob, but the
    // minimum of a 0..1 knob.
    float getDefaultValue() const override { return 0.f; }
    float getMin() const override { return mn; }
    float getMax() const override { return mx; }

    std::string label;
    float mn, mx, value;
};

// The Level is pushed into keep before the knob is returned, since setSource receives only its raw
// pointer.
std::unique_ptr<Knob> knob(KeepAlive &keep, const std::string &label, float mn, float mx,
                           float value)
{
    auto source = std::make_shared<Level>(label, mn, mx, value);
    keep.push_back(source);
    auto k = std::make_unique<Knob>();
    k->setSource(source.get());
    return k;
}

/** A panel holding a knob whose type-in box is open, as after a double click. */
struct TypeInPanel : NamedPanel
{
    // The dial is built in the initializer list, so it already exists when the constructor body
    // adds it as a child.
    explicit TypeInPanel(KeepAlive &keep)
        : NamedPanel("Type-in"), dial(knob(keep, "Cutoff", 0.f, 1.f, 0.6f))
    {
        addAndMakeVisible(*dial);
    }
    void resized() override
    {
        NamedPanel::resized();
        // The base class handles the resize first, then the dial is centred in the content area at
        // a fixed 40 x 56.
        dial->setBounds(getContentArea().withSizeKeepingCentre(40, 56));
        // resized can run more than once, and the check on typeInOverlay keeps a second type-in
        // from being started. It runs here rather than in the constructor, so the knob already has
        // its bounds when the box opens.
        if (!dial->typeInOverlay)
            dial->initiateTypeIn();
    }
    std::unique_ptr<Knob> dial;
};

// Sets the discrete source and hands the same pointer back, so a factory can create and bind an
// editor in one expression. It takes any editor type whose setSource accepts a data::Discrete
// pointer.
template <typename Editor>
std::unique_ptr<Editor> bound(std::unique_ptr<Editor> e, data::Discrete *source)
{
    e->setSource(source);
    return e;
}

std::unique_ptr<juce::Component> toggle(KeepAlive &keep, ToggleButton::DrawMode mode, bool on)
{
    // Each call gets its own Off/On source, so the three state columns of a row never share a
    // value.
    auto t = bound(std::make_unique<ToggleButton>(), onOff(keep, on));
    t->setDrawMode(mode);
    t->label = "Active";
    return t;
}

std::unique_ptr<juce::Component> powerToggle(KeepAlive &keep, bool on)
{
    // The power glyph is drawn in place of the "Active" label that the other toggles set.
    auto t = bound(std::make_unique<ToggleButton>(), onOff(keep, on));
    t->setGlyph(GlyphPainter::POWER);
    return t;
}

std::unique_ptr<juce::Component> multiSwitch(KeepAlive &keep, MultiSwitch::Direction d)
{
    // Both directions show the same four routing choices.
    return bound(std::make_unique<MultiSwitch>(d), routings(keep));
}

// The menu button needs no data source, so keep goes unused; the parameter stays so the function
// fits Entry::make.
std::unique_ptr<juce::Component> menuButton(KeepAlive &)
{
    auto b = std::make_unique<MenuButton>();
    b->setLabelAndTitle("Init", "Patch");
    return b;
}

std::unique_ptr<juce::Component> namedPanel(KeepAlive &keep)
{
    // The panel is togglable, and its toggle reads an "On" source kept alive through keep.
    auto p = std::make_unique<NamedPanel>("Filter 1");
    p->setTogglable(true);
    p->setToggleDataSource(onOff(keep, true));
    return p;
}

std::unique_ptr<juce::Component> label(KeepAlive &)
{
    auto l = std::make_unique<Label>();
    l->setText("Retrigger");
    return l;
}

std::unique_ptr<juce::Component> wrappedLabel(KeepAlive &)
{
    auto l = std::make_unique<Label>();
    // The text is too long for the 150-pixel cell its entry gives it, so it has to wrap. Top-left
    // justification keeps the lines anchored to the corner.
    l->isMultiline = true;
    l->justification = juce::Justification::topLeft;
    l->setText("A longer text that wraps over several lines of the label.");
    return l;
}

std::unique_ptr<juce::Component> ruledLabel(KeepAlive &)
{
    auto l = std::make_unique<RuledLabel>();
    l->setText("To Filter 1");
    return l;
}

// No source is needed, because the levels are written straight to the meter; the entries therefore
// wrap this in lambdas that ignore keep.
std::unique_ptr<juce::Component> meter(VUMeter::Direction d, float left, float right)
{
    auto m = std::make_unique<VUMeter>(d);
    m->levelL = left;
    m->levelR = right;
    return m;
}

std::unique_ptr<juce::Component> toolTip(KeepAlive &)
{
    // Two rows: one plain value, and one with a leading glyph, text on both sides, and the data
    // font on the right-hand side.
    auto t = std::make_unique<ToolTip>();
    t->tooltipTitle = "Cutoff";
    ToolTip::Row value;
    value.leftAlignText = "1.25 kHz";
    ToolTip::Row routed;
    routed.rowLeadingGlyph = GlyphPainter::POWER;
    routed.leftAlignText = "Filter 1";
    routed.rightAlignText = "-6.0 dB";
    routed.rightUsesDataFont = true;
    t->tooltipData = {value, routed};
    return t;
}
} // namespace

// Width and height give the cell each control is laid into. make is called once for each shown
// state, so every call builds a fresh control with fresh sources. Captureless lambdas adapt
// helpers with other signatures to make. Only the JogUpDownButton entry moves its hover point, to
// 0.95 of the width; every other entry keeps the centre.
std::vector<Entry> controlEntries()
{
    return {
        {"Label", 120, 24, label},
        {"Label, wrapped", 150, 60, wrappedLabel},
        {"RuledLabel", 180, 20, ruledLabel},
        {"VUMeter, horizontal", 180, 20,
         [](KeepAlive &) { return meter(VUMeter::HORIZONTAL, 0.5f, 1.6f); }},
        {"VUMeter, vertical", 24, 90,
         [](KeepAlive &) { return meter(VUMeter::VERTICAL, 0.3f, 1.2f); }},
        {"ToolTip", 150, 70, toolTip},
        {"Knob", 56, 72, [](KeepAlive &k) { return knob(k, "Morph", 0.f, 1.f, 0.35f); }},
        {"Knob, bipolar", 56, 72, [](KeepAlive &k) { return knob(k, "Pan", -1.f, 1.f, -0.4f); }},
        {"Knob, type-in", 180, 110,
         [](KeepAlive &k) { return std::make_unique<TypeInPanel>(k); }},
        {"ToggleButton, labeled", 80, 22,
         [](KeepAlive &k) { return toggle(k, ToggleButton::DrawMode::LABELED, true); }},
        {"ToggleButton, value text", 80, 22,
         [](KeepAlive &k) { return toggle(k, ToggleButton::DrawMode::VALUE_TEXT, false); }},
        {"ToggleButton, light", 14, 14,
         [](KeepAlive &k) { return toggle(k, ToggleButton::DrawMode::SQUARE_LIGHT, true); }},
        {"ToggleButton, light off", 14, 14,
         [](KeepAlive &k) { return toggle(k, ToggleButton::DrawMode::SQUARE_LIGHT, false); }},
        {"ToggleButton, power on", 20, 20, [](KeepAlive &k) { return powerToggle(k, true); }},
        {"ToggleButton, power off", 20, 20, [](KeepAlive &k) { return powerToggle(k, false); }},
        {"JogUpDownButton", 150, 22,
         [](KeepAlive &k) { return bound(std::make_unique<JogUpDownButton>(), routings(k)); },
         {0.95f, 0.5f}},
        {"MultiSwitch, horizontal", 180, 22,
         [](KeepAlive &k) { return multiSwitch(k, MultiSwitch::Direction::HORIZONTAL); }},
        {"MultiSwitch, vertical", 90, 80,
         [](KeepAlive &k) { return multiSwitch(k, MultiSwitch::Direction::VERTICAL); }},
        {"MenuButton", 150, 22, menuButton},
        {"MenuButton, discrete", 150, 22,
         [](KeepAlive &k) {
             // This is the discrete-editor form of the menu button, bound to the same four
             // routings as the switches.
             return bound(std::make_unique<MenuButtonDiscreteEditor>(), routings(k));
         }},
        {"NamedPanel", 180, 90, namedPanel},
        {"GlyphPainter", 24, 24,
         [](KeepAlive &) { return std::make_unique<GlyphPainter>(GlyphPainter::POWER); }},
    };
}
} // namespace ovk::jucegui::gallery
