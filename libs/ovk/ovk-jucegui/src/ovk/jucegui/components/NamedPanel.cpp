/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/jucegui/components/NamedPanel.h"

#include <algorithm>
#include <cmath>

#include "ovk/jucegui/components/ToggleButton.h"
#include "ovk/jucegui/components/WindowPanel.h"
#include "ovk/jucegui/style/Fonts.h"

namespace ovk::jucegui::components
{
namespace
{
// Widths never go negative: a very small panel draws empty rectangles.
int clamp0(int v) { return std::max(0, v); }

// Rounds the measured width up, so a rectangle sized from it is never narrower than its text.
int textWidth(const juce::Font &f, const std::string &s)
{
    return static_cast<int>(std::ceil(style::stringWidth(f, juce::String::fromUTF8(s.c_str()))));
}

// The selected tab draws this bracketed form, and resetTabState measures every tab with it, so tab
// rectangles keep their size when the selection moves.
std::string tabText(const std::string &tab) { return "[ " + tab + " ]"; }
} // namespace

// Name doubles as accessible title and description, and the panel takes focus so the window is
// told when it gains or loses it.
NamedPanel::NamedPanel(const std::string &n) : style::StyleConsumer(Styles::styleClass), name(n)
{
    setAccessible(true);
    const auto title = juce::String::fromUTF8(name.c_str());
    setTitle(title);
    setDescription(title);
    setWantsKeyboardFocus(true);
}

NamedPanel::~NamedPanel() = default;

void NamedPanel::focusGained(FocusChangeType cause) { WindowPanel::keyboardFocusGained(*this, cause); }
void NamedPanel::focusLost(FocusChangeType) { WindowPanel::keyboardFocusLost(*this); }

// Four-pixel margins on the left, right and bottom, and 24 at the top (margin plus header).
// Example: a 200x100 panel gives {4, 24, 192, 72}; clamping each step keeps tiny panels at zero
// size.
juce::Rectangle<int> NamedPanel::getContentArea() const
{
    return {4, 24, clamp0(clamp0(getWidth() - 4) - 4),
            clamp0(clamp0(clamp0(getHeight() - 4) - 20) - 4)};
}

// Example: width 200 gives clamp0(196 - 8) - 16 = 172, so the region spans x 172 to 194.
juce::Rectangle<int> NamedPanel::getHamburgerRegion() const
{
    return {clamp0(clamp0(getWidth() - 4) - 8) - 16, 2, 22, 20};
}

// Keeps the JUCE name, the std::string copy that paint reads, and the accessible title and
// description in step.
void NamedPanel::setName(const juce::String &newName)
{
    juce::Component::setName(newName);
    name = newName.toStdString();
    setTitle(newName);
    setDescription(newName);
    repaint();
}

void NamedPanel::setTogglable(bool b)
{
    // An unchanged setting returns early, so an existing toggle and its source binding survive
    // repeated calls.
    if (b == isTogglable)
        return;
    isTogglable = b;
    if (b && !toggleButton)
    {
        toggleButton = std::make_unique<ToggleButton>();
        toggleButton->setDrawMode(ToggleButton::DrawMode::SQUARE_LIGHT);
        toggleButton->setAccessible(true);
        toggleButton->setTitle(juce::String::fromUTF8((name + " Toggle").c_str()));
        addAndMakeVisible(*toggleButton);
    }
    else if (!b && toggleButton)
    {
        // Detached before it is destroyed, so the panel holds no pointer to a deleted child.
        removeChildComponent(toggleButton.get());
        toggleButton.reset();
    }
    // Lays out again so a new toggle gets its 12x12 bounds at (6, 6).
    resized();
    repaint();
}

void NamedPanel::setToggleDataSource(data::Discrete *d)
{
    // A source given before setTogglable(true) is dropped, so bind after enabling the toggle.
    if (toggleButton)
        toggleButton->setSource(d);
}

void NamedPanel::resized()
{
    if (contentAreaComp)
        contentAreaComp->setBounds(getContentArea());
    // Tab rectangles depend on the names and font, not on the size; rebuilding here picks up a
    // changed tabNames at the next layout.
    if (isTabbed)
        resetTabState();
    if (isTogglable && toggleButton)
        toggleButton->setBounds(6, 6, 12, 12);
    resizeHamburgerComponents();
}

void NamedPanel::resizeHamburgerComponents()
{
    // First extra component sits 18 pixels left of the dots, or 20 from the right edge without
    // them; each next one is 22 further left. Example: width 200 with dots puts them at x 154,
    // 132, ...
    int left = hasHamburger ? getHamburgerRegion().getX() - 18 : getWidth() - 20;
    for (auto &c : additionalHamburgerComponents)
    {
        c->setBounds(left, 4, 16, 16);
        left -= 22;
    }
}

void NamedPanel::resetTabState()
{
    const auto font = getFont(Styles::labelfont);
    tabPositions.clear();
    // Tabs sit side by side from x 8, each as wide as its bracketed text. Example: widths 30 and
    // 40 give tabs at x 8 and 38, and totalTabArea {6, 2, 74, 20}.
    int o = 4;
    for (const auto &tab : tabNames)
    {
        const int w = textWidth(font, tabText(tab));
        tabPositions.emplace_back(o + 4, 2, clamp0(w), 20);
        o += w;
    }
    totalTabArea = {6, 2, clamp0(o), 20};
}

void NamedPanel::selectTab(int i)
{
    // Fires onTabSelected on every call, also when i is already selected.
    selectedTab = i;
    if (onTabSelected)
        onTabSelected(i);
    repaint();
}

void NamedPanel::activateOptionalCursorForNamedArea(bool on)
{
    // Acts only on a change of state; without an optional cursor just the flag follows.
    if (namedAreaCursorActive == on)
        return;
    namedAreaCursorActive = on;
    if (optionalCursorForNamedArea)
        setMouseCursor(on ? *optionalCursorForNamedArea
                          : juce::MouseCursor(juce::MouseCursor::NormalCursor));
}

void NamedPanel::enablementChanged() { repaint(); }

void NamedPanel::onStyleChanged() { resetTabState(); }

void NamedPanel::mouseMove(const juce::MouseEvent &e)
{
    // namedArea is set only by a left-aligned header paint; until then it is empty and contains
    // nothing.
    activateOptionalCursorForNamedArea(namedArea.toFloat().contains(e.position));
}

void NamedPanel::mouseExit(const juce::MouseEvent &) { activateOptionalCursorForNamedArea(false); }

void NamedPanel::mouseDown(const juce::MouseEvent &e)
{
    // Hamburger and tabs are checked independently, so one press can reach both.
    if (hasHamburger && onHamburger && getHamburgerRegion().toFloat().contains(e.position))
        onHamburger();
    if (isTabbed)
    {
        for (size_t i = 0; i < tabPositions.size(); ++i)
            if (tabPositions[i].toFloat().contains(e.position))
                selectTab(static_cast<int>(i));
    }
}

void NamedPanel::paint(juce::Graphics &g)
{
    if (!style())
    {
        // Red marks a panel with no reachable style sheet.
        g.fillAll(juce::Colours::red);
        return;
    }

    const int w = getWidth();
    const int h = getHeight();
    auto body = juce::Rectangle<int>(2, 2, clamp0(w - 4), clamp0(h - 4));
    if (panelKind == BORDER_TITLE)
        body = {2, 12, clamp0(w - 4), clamp0(clamp0(h - 4) - 10)};
    const auto bodyF = body.toFloat();

    const auto background =
        getColour(isSelectable && isSelected ? Styles::backgroundSelected : Styles::background);
    const auto outline = getColour(isAccented ? Styles::accentedPanel : Styles::brightoutline);
    g.setColour(background);
    g.fillRoundedRectangle(bodyF, 2.f);
    g.setColour(outline);
    g.drawRoundedRectangle(bodyF, 2.f, 1.f);

    if (panelKind == HEADER)
    {
        paintHeader(g);
        return;
    }

    // The name sits in a gap cut into the top edge of the outline.
    const auto font = getFont(Styles::labelfont);
    g.setFont(font);
    const int nameWidth = textWidth(font, name);
    const auto top = float(body.getY());
    g.setColour(background);
    // Paints over the top edge in the background colour from x 6 to the name width plus 14,
    // opening the gap the name is drawn in. Example: a 40-pixel name clears x 6 to 54.
    g.drawLine(6.f, top, float(2 + nameWidth + 12), top, 1.f);
    g.setColour(outline);
    g.drawText(juce::String::fromUTF8(name.c_str()),
               juce::Rectangle<int>(10, 2, clamp0(clamp0(w - 4) - 16), 20),
               juce::Justification::centredLeft, true);
}

void NamedPanel::paintHeader(juce::Graphics &g)
{
    const int W = clamp0(getWidth() - 4);
    // T is the horizontal room the power toggle takes at the left of the header.
    const int T = isTogglable ? 17 : 0;
    auto nameRect = juce::Rectangle<int>(6, 2, clamp0(W - 8), 20);
    if (isTogglable)
        nameRect = {23, 2, clamp0(clamp0(W - 8) - 17), 20};

    const auto font = getFont(Styles::labelfont);
    int L{0};
    if (!isTabbed)
    {
        g.setFont(font);
        g.setColour(getColour(Styles::labelcolor));
        g.drawText(juce::String::fromUTF8(name.c_str()), nameRect,
                   centeredHeader ? juce::Justification::centred : juce::Justification::centredLeft,
                   true);
        // L is the width of the title (or of all tabs below), where the rule starts.
        L = textWidth(font, name);
    }
    else
    {
        L = totalTabArea.getWidth();
        for (size_t i = 0; i < tabPositions.size() && i < tabNames.size(); ++i)
        {
            const bool selected = int64_t(i) == selectedTab;
            g.setFont(font);
            g.setColour(getColour(selected ? Styles::selectedtab : Styles::labelcolor));
            // Unselected tabs draw bare text centred in the rectangle measured with brackets.
            const auto text = selected ? tabText(tabNames[i]) : tabNames[i];
            g.drawText(juce::String::fromUTF8(text.c_str()), tabPositions[i],
                       juce::Justification::centred, true);
        }
    }

    g.setColour(getColour(Styles::labelrule));
    const bool dots = isEnabled() && hasHamburger;
    // H reserves 22 pixels for the dots, only when they are drawn.
    const int H = dots ? 22 : 0;

    if (!centeredHeader)
    {
        namedArea = {2 + T, 2, clamp0(clamp0(W - T) - H), 20};
        // Example: width 200, no toggle, 40-pixel name, dots, no extras: room 152, rule 144 - 22 =
        // 122, drawn from x 50 to 172, where the hamburger region starts.
        const int room = W - 4 - L - T;
        int rule = room <= 0 ? 0 : clamp0(room - 8);
        rule = clamp0(rule - H);
        rule = clamp0(rule - 22 * int(additionalHamburgerComponents.size()));
        g.fillRect(juce::Rectangle<float>(float(L + T + 10), 11.5f, float(rule), 1.f));
    }
    else
    {
        // Example: W 196, L 40 gives half 77 and side 69: rules at x 6 to 75 and 125 to 194 around
        // the centred name.
        const int half = (W - L - 2) / 2;
        const int side = half > 0 ? clamp0(half - 8) : 0;
        g.fillRect(juce::Rectangle<float>(6.f, 11.5f, float(side), 1.f));
        g.fillRect(juce::Rectangle<float>(float(8 + half + L), 11.5f, float(side), 1.f));
    }

    if (dots)
    {
        // Middle dot 5 pixels left of the inner right edge less 8 (x 183 at width 200); the others
        // about 6.3 pixels either side, inside the hamburger region.
        const float cx = float(clamp0(clamp0(getWidth() - 4) - 8) - 5);
        const float cy = 12.f;
        constexpr float spacing{44.f / 7.f};
        for (const float x : {cx, cx - spacing, cx + spacing})
            g.fillEllipse(x - 1.5f, cy - 1.5f, 3.f, 3.f);
    }
}
} // namespace ovk::jucegui::components
