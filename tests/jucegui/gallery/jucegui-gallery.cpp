/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// Renders every toolkit control in both skins (at rest, hovered, disabled) and every
// glyph into PNG files, for people to look at, then checks that each file was written,
// reads back, that every control drew something, and that no style lookup of the
// class tree or either sheet missed (a miss paints red or a 36-point italic font).
//
//   jucegui_gallery <output folder>      exit code 0 when every check passed

#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "jucegui-test-support.h"

#include "gallery-entries.h"
#include "ovk/jucegui/components/GlyphPainter.h"
#include "ovk/jucegui/components/Label.h"
#include "ovk/jucegui/components/WindowPanel.h"
#include "ovk/jucegui/style/StyleSheet.h"

namespace
{
using namespace ovk::jucegui;
using components::GlyphPainter;
using style::StyleSheet;

constexpr int margin{10};
constexpr int captionWidth{150};
constexpr int headerHeight{24};

struct Page
{
    components::WindowPanel panel;
    std::vector<std::unique_ptr<juce::Component>> parts;
    /** The controls shown, each with the cell it must draw into. */
    std::vector<std::pair<juce::Component *, juce::Rectangle<int>>> shown;
    gallery::KeepAlive keep;

    juce::Component &add(std::unique_ptr<juce::Component> c, juce::Rectangle<int> bounds)
    {
        c->setBounds(bounds);
        panel.addAndMakeVisible(*c);
        parts.push_back(std::move(c));
        return *parts.back();
    }

    void caption(const std::string &text, juce::Rectangle<int> bounds,
                 juce::Justification j = juce::Justification::centredLeft)
    {
        auto l = std::make_unique<components::Label>();
        l->justification = j;
        l->setText(text);
        add(std::move(l), bounds);
    }

    void show(std::unique_ptr<juce::Component> c, juce::Rectangle<int> bounds)
    {
        shown.emplace_back(&add(std::move(c), bounds), bounds);
    }
};

void hover(juce::Component &c, juce::Point<float> at)
{
    const juce::Point<float> pos(at.x * float(c.getWidth()), at.y * float(c.getHeight()));
    c.mouseEnter(test::mouseEvent(c, pos));
    c.mouseMove(test::mouseEvent(c, pos));
}

/** Rows of controls: a caption, then the control at rest, hovered and disabled. */
void layOutControls(Page &page, const std::vector<gallery::Entry> &entries, int cellWidth)
{

    const char *states[] = {"at rest", "hovered", "disabled"};
    for (int s = 0; s < 3; ++s)
        page.caption(states[s], {captionWidth + s * cellWidth, margin, cellWidth, headerHeight},
                     juce::Justification::centred);

    int y = margin + headerHeight;
    for (const auto &e : entries)
    {
        const int rowHeight = e.height + 2 * margin;
        page.caption(e.name, {margin, y, captionWidth - margin, rowHeight});
        for (int s = 0; s < 3; ++s)
        {
            const juce::Rectangle<int> cell(captionWidth + s * cellWidth + (cellWidth - e.width) / 2,
                                            y + margin, e.width, e.height);
            auto c = e.make(page.keep);
            auto *raw = c.get();
            page.show(std::move(c), cell);
            if (s == 1)
                hover(*raw, e.hoverAt);
            if (s == 2)
                raw->setEnabled(false);
        }
        y += rowHeight;
    }
    page.panel.setSize(captionWidth + 3 * cellWidth + margin, y + margin);
}

/**
 * The controls in pages short enough to be looked at without scaling them down, so
 * one-pixel lines stay visible.
 */
std::vector<std::vector<gallery::Entry>> controlPages()
{
    constexpr int pageHeight{640};
    std::vector<std::vector<gallery::Entry>> pages(1);
    int height = 0;
    for (auto &e : gallery::controlEntries())
    {
        if (height > 0 && height + e.height + 2 * margin > pageHeight)
        {
            pages.emplace_back();
            height = 0;
        }
        height += e.height + 2 * margin;
        pages.back().push_back(std::move(e));
    }
    return pages;
}

/** Every glyph in its label colour, with its number, eight to a row. */
void layOutGlyphs(Page &page)
{
    constexpr int columns{8}, cell{64}, glyph{32};
    for (int i = 0; i <= GlyphPainter::glyphCount; ++i)
    {
        const int x = margin + (i % columns) * cell, y = margin + (i / columns) * cell;
        // One past the last value shows the pattern unknown values draw.
        page.show(std::make_unique<GlyphPainter>(GlyphPainter::GlyphType(i)),
                  {x + (cell - glyph) / 2, y + 4, glyph, glyph});
        page.caption(std::to_string(i), {x, y + glyph + 8, cell, 16}, juce::Justification::centred);
    }
    const int rows = (GlyphPainter::glyphCount + columns) / columns;
    page.panel.setSize(2 * margin + columns * cell, 2 * margin + rows * cell);
}

juce::Image snapshot(juce::Component &c)
{
    return c.createComponentSnapshot(c.getLocalBounds(), true, 1.f);
}

bool differs(const juce::Image &a, const juce::Image &b, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return true;
    return false;
}

bool isBlank(const juce::Image &img)
{
    const auto first = img.getPixelAt(0, 0);
    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = 0; x < img.getWidth(); ++x)
            if (img.getPixelAt(x, y) != first)
                return false;
    return true;
}

/** Renders the page, writes it, and reports every fault it finds; true when none. */
bool renderPage(Page &page, const std::shared_ptr<StyleSheet> &sheet, const juce::File &file)
{
    page.panel.setStyle(sheet);
    const auto picture = snapshot(page.panel);
    for (auto &[c, cell] : page.shown)
        c->setVisible(false);
    const auto backdrop = snapshot(page.panel);

    bool ok = true;
    for (auto &[c, cell] : page.shown)
        if (!differs(picture, backdrop, cell))
        {
            std::cerr << file.getFileName() << ": nothing drawn at " << cell.toString() << "\n";
            ok = false;
        }

    file.deleteFile();
    {
        juce::FileOutputStream out(file);
        if (!out.openedOk() || !juce::PNGImageFormat().writeImageToStream(picture, out))
        {
            std::cerr << file.getFullPathName() << ": cannot write\n";
            return false;
        }
    }
    const auto readBack = juce::ImageFileFormat::loadFrom(file);
    if (!readBack.isValid() || readBack.getBounds() != picture.getBounds() || isBlank(readBack))
    {
        std::cerr << file.getFullPathName() << ": missing, unreadable or blank\n";
        return false;
    }
    std::cout << file.getFullPathName() << "\n";
    return ok;
}
} // namespace

/** The lines of the sheets' own complaint about a colour or font they do not have. */
std::vector<std::string> missingStyleLines(const std::string &log)
{
    std::vector<std::string> missing;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.find("COLOUR Missing") != std::string::npos || line.find("FONT Missing") != std::string::npos)
            missing.push_back(line);
    return missing;
}

/** Collects what is written to standard output while alive, and passes it on afterwards. */
struct CapturedStdout
{
    CapturedStdout() : original(std::cout.rdbuf(captured.rdbuf())) {}
    ~CapturedStdout() { release(); }
    std::string release()
    {
        if (original)
        {
            std::cout.rdbuf(original);
            original = nullptr;
            std::cout << captured.str();
        }
        return captured.str();
    }

    std::stringstream captured;
    std::streambuf *original;
};

int main(int argc, char **argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: jucegui_gallery <output folder>\n";
        return 2;
    }
    test::installTolerantXErrorHandler();
    juce::ScopedJuceInitialiser_GUI juce;
    StyleSheet::initializeStyleSheets([]() {});

    const juce::File folder(juce::File::getCurrentWorkingDirectory().getChildFile(
        juce::String::fromUTF8(argv[1])));
    if (!folder.createDirectory())
    {
        std::cerr << folder.getFullPathName() << ": cannot create\n";
        return 1;
    }

    const std::map<std::string, StyleSheet::BuiltInTypes> skins{{"dark", StyleSheet::DARK},
                                                                {"light", StyleSheet::LIGHT}};
    int cellWidth = 0;
    for (const auto &e : gallery::controlEntries())
        cellWidth = std::max(cellWidth, e.width + 2 * margin);

    bool ok = true;
    CapturedStdout log;
    for (const auto &[skin, type] : skins)
    {
        const auto sheet = StyleSheet::getBuiltInStyleSheet(type);
        const auto pages = controlPages();
        for (size_t i = 0; i < pages.size(); ++i)
        {
            Page controls;
            layOutControls(controls, pages[i], cellWidth);
            const auto name = skin + "-controls-" + std::to_string(i + 1) + ".png";
            ok = renderPage(controls, sheet, folder.getChildFile(name)) && ok;
        }
        Page glyphs;
        layOutGlyphs(glyphs);
        ok = renderPage(glyphs, sheet, folder.getChildFile(skin + "-glyphs.png")) && ok;
    }
    for (const auto &line : missingStyleLines(log.release()))
    {
        std::cerr << "style lookup missed: " << line << "\n";
        ok = false;
    }
    return ok ? 0 : 1;
}
