/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/jucegui/components/JogUpDownButton.h"

#include "ovk/jucegui/components/GlyphPainter.h"

namespace ovk::jucegui::components
{
// Focusable so the discrete editor's key handling can reach it, and accessible so screen readers
// list it; the style class picks the sheet entries this widget paints with.
JogUpDownButton::JogUpDownButton() : style::StyleConsumer(Styles::styleClass)
{
    setAccessible(true);
    setWantsKeyboardFocus(true);
}

JogUpDownButton::~JogUpDownButton() = default;

// A square whose side is the inset height, flush with the inset right edge. For a 100 by 20
// component the inset bounds are (1, 1, 98, 18), so the square is 18 wide and starts at x = 81.
juce::Rectangle<int> JogUpDownButton::rightButtonBound() const
{
    const auto b = getLocalBounds().reduced(1);
    const auto s = b.getHeight();
    return {b.getRight() - s, b.getY(), s, s};
}

// With the same 100 by 20 component, layout 0 puts the square at x = 1; any other layout puts it
// at 99 - 36 = 63, touching the right arrow.
juce::Rectangle<int> JogUpDownButton::leftButtonBound() const
{
    const auto b = getLocalBounds().reduced(1);
    const auto s = b.getHeight();
    if (arrowLayout == 0)
        return {b.getX(), b.getY(), s, s};
    return {b.getRight() - 2 * s, b.getY(), s, s};
}

bool JogUpDownButton::isOverControl(juce::Point<int> p) const
{
    return leftButtonBound().contains(p) || rightButtonBound().contains(p);
}

// The installed builder's menu wins when it reports that it showed one; the callback is consulted
// only after that.
void JogUpDownButton::showPopup(const juce::ModifierKeys &)
{
    if (showInstalledMenu(*this))
        return;
    if (onShowPopup)
        onShowPopup();
    else
        showDefaultMenu();
}

// A right press opens the menu even over an arrow, because the right-button test comes before the
// position test.
void JogUpDownButton::mouseDown(const juce::MouseEvent &e)
{
    if (!acceptsEdits())
        return;
    // A press on the text opens the menu at once; an arrow acts on release.
    if (e.mods.isRightButtonDown() || !isOverControl(e.position.toInt()))
        showPopup(e.mods);
}

// Right presses were already handled on the way down, so they are dropped here to keep them from
// also stepping.
void JogUpDownButton::mouseUp(const juce::MouseEvent &e)
{
    if (e.mods.isRightButtonDown() || !acceptsEdits())
        return;

    const auto p = e.position.toInt();
    int step{0};
    // The right square is tested first, so where the two squares overlap (a component narrower
    // than two heights) a click steps forward.
    if (rightButtonBound().contains(p))
        step = +1;
    else if (leftButtonBound().contains(p))
        step = -1;
    else
        return;

    if (popupMenuBuilder)
    {
        // The builder is pointed at this editor's source before it computes the jogged value from
        // the current one.
        popupMenuBuilder->data = source;
        setValueAsEdit(popupMenuBuilder->jogFromValue(source->getValue(), step));
    }
    else
    {
        jogAsEdit(step);
    }
}

void JogUpDownButton::paint(juce::Graphics &g)
{
    const auto b = getLocalBounds().reduced(1);
    // Disabled halves every alpha below, except the dimmed end arrow, which is set to 0.5 either
    // way.
    const float alpha = isEnabled() ? 1.f : 0.5f;

    g.setColour(getColour(Styles::fill).withAlpha(alpha));
    g.fillRoundedRectangle(b.toFloat(), 1.5f);

    // Without a source only the background is drawn: no text and no arrows.
    if (!source)
        return;

    g.setFont(getFont(Styles::labelfont));
    g.setColour(getColour(hoverActive ? Styles::labelcolor_hover : Styles::labelcolor).withAlpha(alpha));
    g.drawText(juce::String::fromUTF8(source->getValueAsString().c_str()), b,
               juce::Justification::centred, true);

    // At an end of a source that does not wrap, the arrow that cannot go on is dimmed.
    auto paintArrow = [&](const juce::Rectangle<int> &r, int end, GlyphPainter::GlyphType glyph) {
        // Only the hover x is used, at half height, so hovering anywhere in an arrow's column
        // highlights it.
        const juce::Point<int> probe{static_cast<int>(hoverPosition.x), getHeight() / 2};
        auto c = getColour(hoverActive && r.contains(probe) ? Styles::jogbutton_hover
                                                            : Styles::labelcolor)
                     .withAlpha(alpha);
        // This overrides the hover colour: an arrow at the limit stays dim even under the mouse.
        if (!source->jogWrapsAtEnd && source->getValue() == end)
            c = getColour(Styles::labelcolor).withAlpha(0.5f);
        GlyphPainter::paintGlyph(g, r, glyph, c);
    };
    paintArrow(leftButtonBound(), source->getMin(), GlyphPainter::LEFT);
    paintArrow(rightButtonBound(), source->getMax(), GlyphPainter::RIGHT);
}
} // namespace ovk::jucegui::components
