/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/jucegui/components/Knob.h"

#include <algorithm>
#include <type_traits>

namespace ovk::jucegui::components
{
namespace
{
// Angles as JUCE counts them: 0 at twelve o'clock, clockwise positive. Position p in
// [0, 1] maps to (2p - 1) * halfSweep, 144 degrees either side of the top.
constexpr float halfSweep{2.5132742f};
// In position units: the hover handle spans p ± 0.005, a hundredth of the 288-degree sweep, so
// about 2.9 degrees.
constexpr float handleHalfWidth{0.005f};

// p = 0 gives -2.513, p = 0.5 gives 0 (straight up), p = 1 gives +2.513.
float angleOf(float p) { return (2.f * p - 1.f) * halfSweep; }

// w is the component width, s the side of the drawing square, stroke the arc width and arcBox the
// square the arcs are centred in.
struct Measures
{
    float w, s, stroke;
    juce::Rectangle<float> arcBox;
};

// The height is ignored: s copies the width (clamped at 0), so the knob is a width-sized square at
// the top. For w = 40, stroke is 5, inset 3.5 and arcBox (3.5, 3.5, 33, 33); the inset keeps the
// full stroke inside the component.
Measures measure(const juce::Component &c)
{
    const auto b = c.getLocalBounds().toFloat();
    const float w = b.getWidth();
    const float s = std::max(w, 0.f);
    const float stroke = w >= 20 ? 5.f : 3.f;
    const float inset = stroke / 2 + 1;
    return {w, s, stroke,
            {b.getX() + inset, b.getY() + inset, std::max(0.f, w - 2 * inset),
             std::max(0.f, s - 2 * inset)}};
}

// The arc is elliptical with radii half the box's sides and starts a new subpath, so it never
// joins an earlier one.
void strokeArc(juce::Graphics &g, const juce::Rectangle<float> &box, float from, float to,
               juce::Colour c, float width)
{
    juce::Path p;
    p.addCentredArc(box.getCentreX(), box.getCentreY(), box.getWidth() / 2, box.getHeight() / 2,
                    0.f, from, to, true);
    g.setColour(c);
    g.strokePath(p, juce::PathStrokeType(width));
}

// Draws in layers, each over the last: gutter, value arc, modulation arcs, then the hover handle.
template <typename T, typename S> void knobPainterNoBody(juce::Graphics &g, T *knob, S *source)
{
    using St = typename T::Styles;
    const auto m = measure(*knob);
    const bool enabled = knob->isEnabled();
    const bool hover = knob->hoverActive;
    // Alphas are set, not multiplied: an enabled knob draws its arcs fully opaque.
    const float arcAlpha = enabled ? 1.f : 0.3f;

    // A disabled gutter ignores hover and is halved in alpha, while the arcs above it use 0.3.
    auto gutter = !enabled ? knob->getColour(St::gutter).withAlpha(0.5f)
                           : knob->getColour(hover ? St::gutter_hover : St::gutter);
    strokeArc(g, m.arcBox, -halfSweep, halfSweep, gutter, m.stroke);

    const float v = source->getValue01();
    float origin{0};
    // ARC_FROM_DEFAULT converts the default into a position: range -12 to 12 with default 0 gives
    // (0 + 12) / 24 = 0.5.
    switch (knob->arcOrigin)
    {
    case T::ARC_AUTO:
        origin = source->isBipolar() ? 0.5f : 0.f;
        break;
    case T::ARC_FROM_MIN:
        origin = 0.f;
        break;
    case T::ARC_FROM_MAX:
        origin = 1.f;
        break;
    case T::ARC_FROM_DEFAULT:
        origin = (source->getDefaultValue() - source->getMin()) /
                 (source->getMax() - source->getMin());
        break;
    }
    const auto valueColour =
        knob->getColour(hover ? St::value_hover : St::value).withAlpha(arcAlpha);
    // Ordering the ends keeps the arc running from the lower angle to the higher. Bipolar origin
    // 0.5 with v = 0.2 strokes from angleOf(0.2) = -1.508 up to 0.
    strokeArc(g, m.arcBox, angleOf(std::min(origin, v)), angleOf(std::max(origin, v)),
              valueColour, m.stroke);

    // Decided at compile time: only a modulatable source type has the modulation calls, so a plain
    // Continuous never compiles this branch.
    if constexpr (std::is_base_of_v<data::ContinuousModulatable, S>)
    {
        if (knob->editingModulation)
        {
            const float amount = source->getModulationAmount();
            const auto modColour = knob->getColour(St::modulation_value);
            auto modArc = [&](float a, float b) {
                strokeArc(g, m.arcBox, angleOf(std::min(a, b)), angleOf(std::max(a, b)),
                          modColour, m.stroke * 0.7f);
            };
            // A thinner arc (3.5 wide at stroke 5) from the value toward value plus amount,
            // clamped to the sweep. With v = 0.8 and amount 0.3 it covers 0.8 to 1.0, and a
            // bipolar amount adds 0.5 to 0.8.
            modArc(v, std::clamp(v + amount, 0.f, 1.f));
            if (source->isModulationBipolar())
                modArc(std::clamp(v - amount, 0.f, 1.f), v);
        }
    }

    // Drawn last so the hover tick sits on top of the value and modulation arcs.
    if (hover)
        strokeArc(g, m.arcBox, angleOf(v - handleHalfWidth), angleOf(v + handleHalfWidth),
                  knob->getColour(St::handle).withAlpha(arcAlpha), m.stroke);
}

// A null source fills the whole component red.
template <typename T, typename S> void knobPainter(juce::Graphics &g, T *knob, S *source)
{
    using St = typename T::Styles;
    if (!source)
    {
        g.fillAll(juce::Colours::red);
        return;
    }
    // A transparent base colour skips the shaded body and its pointer; the arcs and the modulation
    // dot are still drawn.
    const auto knobBase = knob->getColour(St::knobbase);
    knobPainterNoBody(g, knob, source);

    const auto m = measure(*knob);
    const float w = m.w, s = m.s;
    const bool enabled = knob->isEnabled();
    const float bodyAlpha = enabled ? 1.f : 0.166f;
    // The rotation centre is truncated to whole pixels: w = 41 gives cx = 20.
    const float cx = static_cast<float>(static_cast<int>(w / 2));
    const float cy = static_cast<float>(static_cast<int>(s / 2));

    if (!knobBase.isTransparent())
    {
        const auto c = knobBase.withAlpha(bodyAlpha);
        {
            // The light falls slightly from one side: the gradients are laid out in a
            // frame turned a little.
            juce::Graphics::ScopedSaveState state(g);
            // The save state ends with this block, so the tilt does not reach the pointer below.
            g.addTransform(juce::AffineTransform::rotation(-0.3f, cx, cy));
            if (w >= 20)
            {
                // Outer disc inset 5 and inner disc inset 8: for w = 40 they span 5 to 35 and 8 to
                // 32, with opposite gradients and a darker rim on the outer one.
                const juce::Rectangle<float> outer(5, 5, w - 10, s - 10);
                g.setGradientFill(juce::ColourGradient::vertical(c.brighter(0.2f), 0.f,
                                                                 c.darker(0.3f), s));
                g.fillEllipse(outer);
                g.setGradientFill(juce::ColourGradient::vertical(c.darker(0.15f), 0.f,
                                                                 c.brighter(0.25f), s));
                g.fillEllipse(8, 8, w - 16, s - 16);
                g.setColour(c.darker(0.4f));
                g.drawEllipse(outer, 1.f);
            }
            else
            {
                g.setColour(c);
                g.fillEllipse(3, 3, w - 6, s - 6);
            }
        }
        juce::Graphics::ScopedSaveState state(g);
        // The pointer frame is turned by the value's angle; this save state lasts until the end of
        // the enclosing block.
        g.addTransform(juce::AffineTransform::rotation(angleOf(source->getValue01()), cx, cy));
        // A 2 px bar centred on x, starting one stroke width below the top, 8 px long (3 px on
        // small knobs), so it points up before rotation.
        const juce::Rectangle<float> pointer(w / 2 - 1, m.stroke, 2, w >= 20 ? 8.f : 3.f);
        const auto handle = knob->getColour(St::handle);
        if (knob->hoverActive)
        {
            g.setColour(handle.withAlpha(bodyAlpha));
            g.fillRect(pointer);
        }
        else
        {
            g.setColour(handle.withAlpha(0.2f));
            g.fillRect(pointer);
            g.setColour(handle.withAlpha(0.4f));
            g.drawRect(pointer, 0.5f);
        }
    }

    // The marker is a centred dot. Radius 3 below 20 px, else 5 when selected and 8 otherwise; for
    // w = 40 and selected, q = 15 and the dot spans 15 to 25.
    if (knob->modulationIndicator != T::NOT_MODULATED)
    {
        const bool selected = knob->modulationIndicator == T::MODULATED_BY_SELECTED;
        const int r = w < 20 ? 3 : (selected ? 5 : 8);
        const float q = static_cast<float>(static_cast<int>(w / 2) - r);
        g.setColour(knob->getColour(selected ? St::modulated_by_selected
                                             : St::modulated_by_other));
        g.fillEllipse(q, q, w - 2 * q, s - 2 * q);
    }
}
} // namespace

Knob::Knob()
    : ContinuousParamEditor(Direction::VERTICAL), style::StyleConsumer(Styles::styleClass)
{
}

Knob::~Knob() = default;

void Knob::paint(juce::Graphics &g)
{
    // Passing the modulatable pointer makes the painter's source type modulatable, which compiles
    // in the modulation arcs.
    if (modulatableSource)
        knobPainter(g, this, modulatableSource);
    else
        knobPainter(g, this, source);

    // The label fills the strip under the square: a 40 by 56 knob gets (0, 40, 40, 16), and a knob
    // no taller than wide gets an empty strip.
    if (showLabel && source)
    {
        const int w = getWidth();
        g.setColour(getColour(hoverActive ? Styles::labelcolor_hover : Styles::labelcolor));
        g.setFont(getFont(Styles::labelfont));
        g.drawText(juce::String::fromUTF8(source->getLabel().c_str()),
                   juce::Rectangle<int>(0, w, w, std::max(0, getHeight() - w)),
                   juce::Justification::centred, true);
    }
}
} // namespace ovk::jucegui::components
