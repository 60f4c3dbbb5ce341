/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/jucegui/components/ToggleButton.h"

#include "ovk/jucegui/components/ButtonPainter.h"

namespace ovk::jucegui::components
{
ToggleButton::ToggleButton() : style::StyleConsumer(Styles::styleClass) {}

ToggleButton::~ToggleButton() = default;

juce::AccessibilityRole ToggleButton::getAccessibleRole() const
{
    return juce::AccessibilityRole::toggleButton;
}

void ToggleButton::setDrawMode(DrawMode m)
{
    drawMode = m;
    repaint();
}

void ToggleButton::setGlyph(GlyphPainter::GlyphType g)
{
    if (drawMode != DrawMode::GLYPH && drawMode != DrawMode::GLYPH_ON_BUTTON &&
        drawMode != DrawMode::TWO_GLYPHS)
        drawMode = DrawMode::GLYPH;
    glyph = g;
    repaint();
}

// Deliberate: any mouse button toggles, the right one included, and the release counts
// wherever it happens. The toggle has no context menu of its own on the mouse.
void ToggleButton::mouseDown(const juce::MouseEvent &)
{
    if (!isEnabled())
        return;
    gestureOpen = true;
    runBeginEdit();
}

void ToggleButton::mouseUp(const juce::MouseEvent &)
{
    if (!gestureOpen)
        return;
    gestureOpen = false;
    // Disabled or unbound since the press: the gesture still ends, but nothing changes.
    if (acceptsEdits())
    {
        source->setValueFromGUI(clampedToSource(source->getValue() == 0 ? 1 : 0));
        notifyAccessibleChange();
    }
    runEndEdit();
    repaint();
}

bool ToggleButton::keyPressed(const juce::KeyPress &key)
{
    if (!acceptsKeyEdits())
        return false;

    const auto code = key.getKeyCode();
    // Deliberate: Up and Home switch on (the maximum), Down and End off (the minimum).
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::homeKey)
        setValueAsEdit(source->getMax());
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::endKey)
        setValueAsEdit(source->getMin());
    else if (code == juce::KeyPress::deleteKey)
        setValueAsEdit(source->getDefaultValue());
    else if (isPopupKey(key))
        showPopup({});
    else
        return false;
    return true;
}

void ToggleButton::paintSquareLight(juce::Graphics &g, bool on)
{
    const auto r = getLocalBounds().reduced(2).toFloat();
    const auto &fill = on ? (hoverActive ? Styles::labelcolor_hover : Styles::labelcolor)
                          : (hoverActive ? Styles::background_hover : Styles::background);
    g.setColour(getColour(fill));
    g.fillRoundedRectangle(r, 1.f);
    g.setColour(getColour(Styles::brightoutline));
    g.drawRoundedRectangle(r, 1.f, 1.f);
}

void ToggleButton::paintGlyphIn(juce::Graphics &g, bool on)
{
    if (drawMode == DrawMode::TWO_GLYPHS)
    {
        GlyphPainter::paintGlyph(g, getLocalBounds(), on ? glyph : offGlyph,
                                 getColour(hoverActive ? Styles::value_hover : Styles::value));
        return;
    }
    const auto &colour = on ? (hoverActive ? Styles::value_hover : Styles::value)
                            : (hoverActive ? Styles::labelcolor_hover : Styles::labelcolor);
    auto shown = glyph;
    // The default power light shows its off form when off, and lights up under the mouse.
    if (!on && glyph == GlyphPainter::POWER_LIGHT && !hoverActive)
        shown = GlyphPainter::POWER_LIGHT_OFF;
    GlyphPainter::paintGlyph(g, getLocalBounds(), shown, getColour(colour));
}

void ToggleButton::paint(juce::Graphics &g)
{
    const bool on = isOn();
    switch (drawMode)
    {
    case DrawMode::SQUARE_LIGHT:
        paintSquareLight(g, on);
        return;
    case DrawMode::GLYPH:
    case DrawMode::TWO_GLYPHS:
        paintGlyphIn(g, on);
        return;
    case DrawMode::VALUE_TEXT:
        paintButtonBG(*this, g);
        break;
    default:
        if (on)
            paintButtonOnValueBG(*this, g);
        else
            paintButtonBG(*this, g);
        break;
    }

    if (drawMode == DrawMode::GLYPH_ON_BUTTON)
    {
        paintGlyphIn(g, on);
        return;
    }

    // The value text is not an on state: it always reads in the label colour.
    const bool onText = on && drawMode != DrawMode::VALUE_TEXT;
    auto text = getColour(Styles::labelcolor).withAlpha(0.5f);
    if (isEnabled())
        text = getColour(hoverActive ? (onText ? Styles::value_hover : Styles::labelcolor_hover)
                                     : (onText ? Styles::value : Styles::labelcolor));

    std::string shown = label;
    if (drawMode == DrawMode::VALUE_TEXT)
        shown = source ? source->getValueAsString() : "ERROR";
    g.setFont(getFont(Styles::labelfont));
    g.setColour(text);
    g.drawText(juce::String::fromUTF8(shown.c_str()), getLocalBounds(), juce::Justification::centred,
               true);
}
} // namespace ovk::jucegui::components
