/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ui/filter-curve.h"

#include <algorithm>
#include <cmath>

#include "ovk/jucegui/components/BaseStyles.h"
#include "ovk/jucegui/style/Fonts.h"

#include "ui/filter-curve-drawing.h"
#include "ui/filter-panel.h"
#include "ui/patch-data-bindings.h"
#include "ui/plugin-editor.h"

namespace quorvel::plenna::ui
{
namespace cd = curve_display;
namespace bs = ovk::jucegui::components::base_styles;

namespace
{
/** A colour of another class than the consumer's own, red when no sheet is reachable. */
juce::Colour colourOf(ovk::jucegui::style::StyleConsumer &consumer, const ovk::jucegui::style::StyleSheet::Class &c,
                      const ovk::jucegui::style::StyleSheet::Property &p)
{
    // A null sheet from style() yields red rather than dereferencing it.
    auto sheet = consumer.style();
    return sheet ? sheet->getColour(c, p) : juce::Colours::red;
}
} // namespace

// The worker member starts its thread here, as part of member construction.
FilterCurve::FilterCurve(FilterPanel &p) : panel(p) {}

// Members are destroyed in reverse order, so the worker, declared last, stops and joins its thread
// before image and panel go.
FilterCurve::~FilterCurve() = default;

void FilterCurve::requestUpdate()
{
    const auto &n = panel.node();
    // The braced fields follow CurveRequest's order: cutoff, resonance, morph, model, config.
    worker.request({n.cutoff.value, n.resonance.value, n.morph.value, n.filterModel, n.filterConfig});
}

void FilterCurve::pollResult(int graphicsMode)
{
    // Only a tick with idleCountdown at 0 reads the worker's serial.
    if (idleCountdown == 0)
    {
        const auto serial = worker.resultSerial();
        // Comparing serials rather than counting catches any number of results published between
        // checks, and repaints once for them.
        if (serial != lastSeenResultSerial)
        {
            lastSeenResultSerial = serial;
            curveDirty = true;
            repaint();
        }
    }
    // In Full, limit 0 resets the countdown to 0 every tick. Otherwise it runs 0, 1, 2, 3, then
    // reaches 4 > 3 and resets, so every fourth tick checks.
    const int limit = graphicsMode == 0 ? 0 : 3;
    if (++idleCountdown > limit)
        idleCountdown = 0;
}

bool FilterCurve::showsNewest() const
{
    // True only when the published result is of the newest request and the editor thread has
    // already seen that result's serial.
    return worker.publishedNewest() && lastSeenResultSerial == worker.resultSerial();
}

void FilterCurve::paint(juce::Graphics &g)
{
    const float W = (float)getWidth(), H = (float)getHeight();
    float displayScale = 1.f;
    if (auto *display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(getScreenBounds()))
        displayScale = (float)display->scale;
    // Maps logical to device pixels. For example, zoom 1.25 on a scale-2 display gives s = 2.5, so
    // a 200 x 100 curve caches a 500 x 250 image.
    const float s = panel.editor.zoomFactor * displayScale;
    const int iw = (int)std::lround(W * s), ih = (int)std::lround(H * s);

    if (curveDirty || image.isNull() || image.getWidth() != iw || image.getHeight() != ih)
    {
        curveDirty = false;
        // The image is reallocated only on a size change. A zero size leaves it null, so nothing
        // is drawn or blitted.
        if (image.isNull() || image.getWidth() != iw || image.getHeight() != ih)
            image = iw > 0 && ih > 0 ? juce::Image(juce::Image::ARGB, iw, ih, true) : juce::Image();
        if (image.isValid())
        {
            juce::Graphics ig(image);
            ig.fillAll(juce::Colours::black);
            // The scale lets drawResponse work in logical W x H coordinates while filling the
            // device-sized image.
            ig.addTransform(juce::AffineTransform::scale(s));
            const cd::Palette palette{colourOf(panel, bs::ValueGutter::styleClass, bs::ValueGutter::gutter),
                                      colourOf(panel, bs::Outlined::styleClass, bs::Outlined::outline),
                                      colourOf(panel, bs::ValueBearing::styleClass, bs::ValueBearing::value),
                                      colourOf(panel, bs::BaseLabel::styleClass, bs::BaseLabel::labelcolor)};
            const auto font = ovk::jucegui::style::fontOfHeight(10.f);
            // The result lock stays held for the whole draw, so a publish from the worker waits
            // until drawing ends.
            worker.readResult([&](const CurveResult &r) {
                cd::drawResponse(ig, W, H, palette, r.logFrequencies, r.magnitudes, panel.editor.graphicsMode, font);
            });
        }
    }
    if (image.isValid())
        g.drawImage(image, getLocalBounds().toFloat());
    // The crosshairs and the disabled veil are painted over the cached image on every paint, so
    // hovering never redraws the image.
    if (hovered)
        drawCrosshairs(g);
    if (!isEnabled())
    {
        g.setColour(colourOf(panel, bs::ValueGutter::styleClass, bs::ValueGutter::gutter).withAlpha(0.5f));
        g.fillAll();
    }
}

void FilterCurve::drawCrosshairs(juce::Graphics &g)
{
    const auto &n = panel.node();
    const float W = (float)getWidth(), H = (float)getHeight();
    const float x = cd::xOfCutoff(n.cutoff.value, W);
    // Resonance 1 is the top edge and 0 the bottom, the inverse of how setFromPosition reads a
    // position.
    const float y = (1.f - n.resonance.value) * H;
    g.setColour(colourOf(panel, bs::BaseLabel::styleClass, bs::BaseLabel::labelcolor));
    g.drawVerticalLine((int)x, 0.f, H);
    g.drawHorizontalLine((int)y, 0.f, W);
    g.fillEllipse(x - 3.f, y - 3.f, 6.f, 6.f);
}

void FilterCurve::mouseEnter(const juce::MouseEvent &)
{
    hovered = true;
    repaint();
}

void FilterCurve::mouseExit(const juce::MouseEvent &)
{
    hovered = false;
    repaint();
}

void FilterCurve::mouseDown(const juce::MouseEvent &e)
{
    // The menu opens even on a disabled curve.
    if (e.mods.isPopupMenu())
    {
        showPopup();
        return;
    }
    // JUCE hands mouse events to disabled components too: an inactive filter's curve,
    // like its knobs, edits nothing (a double click is two presses, so it is covered too).
    if (!isEnabled())
        return;
    // Both knobs' gestures begin before the first value is set, so the host sees the whole drag as
    // one gesture per parameter.
    dragging = true;
    panel.cutoffKnob->onBeginEdit();
    panel.resonanceKnob->onBeginEdit();
    setFromPosition(e.position);
}

void FilterCurve::mouseDrag(const juce::MouseEvent &e)
{
    // The filter may have been switched off (automation) since the press.
    if (!dragging || !isEnabled())
        return;
    setFromPosition(e.position);
}

void FilterCurve::mouseUp(const juce::MouseEvent &)
{
    // Not gated on enablement: the host must see the gesture that was begun end.
    if (!dragging)
        return;
    dragging = false;
    // The gestures end in the reverse of the order they began.
    panel.resonanceKnob->onEndEdit();
    panel.cutoffKnob->onEndEdit();
}

void FilterCurve::setFromPosition(juce::Point<float> p)
{
    const float W = (float)getWidth(), H = (float)getHeight();
    if (W <= 0.f || H <= 0.f)
        return;
    // u = 0 maps to 6 Hz and u = 1 to 20 kHz. For example, u = 0.5 gives about 346 Hz, i.e.
    // cutoffAt(0.5) is about -4.1 semitones.
    const float u = std::clamp(p.x / W, 0.f, 1.f);
    const float r = std::clamp(1.f - p.y / H, 0.f, 1.f);
    // The grid reaches past the parameters' ranges; the host and saved patches
    // must only ever see values inside them.
    auto &cutoff = *panel.cutoffBinding, &resonance = *panel.resonanceBinding;
    cutoff.setValueFromGUI(std::clamp(cd::cutoffAt(u), cutoff.getMin(), cutoff.getMax()));
    resonance.setValueFromGUI(std::clamp(r, resonance.getMin(), resonance.getMax()));
    panel.cutoffKnob->repaint();
    panel.resonanceKnob->repaint();
    repaint();
}

void FilterCurve::showPopup() { popupMenu().showMenuAsync(juce::PopupMenu::Options().withParentComponent(&panel.editor)); }

juce::PopupMenu FilterCurve::popupMenu()
{
    juce::PopupMenu menu;
    // Index 0 is titled "Filter 1".
    menu.addSectionHeader("Filter " + juce::String(panel.index + 1));
    menu.addSeparator();
    // The menu is asynchronous, so the curve may be destroyed before an item is picked. Each item
    // checks the SafePointer first.
    juce::Component::SafePointer<FilterCurve> self(this);
    menu.addItem("Reset", [self] {
        if (self)
            self->panel.resetFilter();
    });
    menu.addItem("Randomize", [self] {
        if (self)
            self->panel.randomize();
    });
    menu.addSeparator();
    menu.addItem("Swap Filters", [self] {
        if (self)
            self->panel.editor.swapFilters(false);
    });
    menu.addItem("Swap Filters and Modulation", [self] {
        if (self)
            self->panel.editor.swapFilters(true);
    });
    return menu;
}
} // namespace quorvel::plenna::ui
