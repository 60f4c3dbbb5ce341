/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/jucegui/components/TypeInOverlay.h"

#include "ovk/jucegui/components/ContinuousParamEditor.h"

namespace ovk::jucegui::components
{
namespace
{
// Height in pixels of the title strip: resized trims it off the top before placing the field, and
// paint draws the label inside it and the rule on its last row, y = 17.
constexpr int titleStripHeight{18};
}

// editor is dereferenced here and in paint, so it has to outlive the overlay; the text field
// itself is owned through textEditor.
TypeInOverlay::TypeInOverlay(ContinuousParamEditor *editor)
    : style::StyleConsumer(Styles::styleClass), editor(editor),
      textEditor(std::make_unique<juce::TextEditor>())
{
    // Built before it has a parent, so this first styling gets the no-sheet fallbacks;
    // the first paint inside the panel adopts the sheet and styles the field again.
    applyStyleToField();
    // The field starts with the source's getValueAsString, converted from UTF-8; true asks setText
    // to send a change message.
    textEditor->setText(juce::String::fromUTF8(editor->source->getValueAsString().c_str()),
                        true);
    // Everything is selected, so the first key typed replaces the whole value.
    textEditor->selectAll();
    addAndMakeVisible(*textEditor);
    // Listening starts only after the first text and selection are set, so neither of them reaches
    // the Return, Escape or focus-lost handlers.
    textEditor->addListener(this);
}

TypeInOverlay::~TypeInOverlay()
{
    // The field loses the focus as it goes: that must not reach a half-destroyed overlay.
    textEditor->removeListener(this);
}

// The label font and colour come from the sheet; the outline, focused outline and background are
// made transparent so only the overlay's own paint shows behind the centred, unindented text.
void TypeInOverlay::applyStyleToField()
{
    const auto font = getFont(Styles::labelfont);
    const auto text = getColour(Styles::labelcolor);
    const auto clear = juce::Colours::black.withAlpha(0.f);
    auto &te = *textEditor;
    te.setFont(font);
    te.setColour(juce::TextEditor::textColourId, text);
    te.setColour(juce::TextEditor::outlineColourId, clear);
    te.setColour(juce::TextEditor::focusedOutlineColourId, clear);
    te.setColour(juce::TextEditor::backgroundColourId, clear);
    te.setColour(juce::TextEditor::highlightedTextColourId, text);
    te.setFont(font);
    te.setIndents(0, 0);
    te.setJustification(juce::Justification::centred);
    // These re-apply the font and colour to text already in the field, which setFont and setColour
    // alone leave as they were; setting the same text again without a change message then lays it
    // out anew.
    te.applyFontToAllText(font);
    te.applyColourToAllText(text);
    te.setText(te.getText(), false);
    te.resized();
}

void TypeInOverlay::onStyleChanged()
{
    applyStyleToField();
    repaint();
}

void TypeInOverlay::resized()
{
    applyStyleToField();
    // The field sits under the strip with a 2 px inset: a 100 by 40 overlay gives it x 2, y 20,
    // width 96, height 18.
    auto field = getLocalBounds().withTrimmedTop(titleStripHeight).reduced(2);
    // Width and height are kept at zero or above.
    textEditor->setBounds(field.withSize(std::max(0, field.getWidth()),
                                         std::max(0, field.getHeight())));
    // Re-setting the same text and reselecting it keeps the whole value selected after the bounds
    // change.
    textEditor->setText(textEditor->getText(), false);
    textEditor->selectAll();
}

void TypeInOverlay::focusGained(FocusChangeType) { textEditor->selectAll(); }

void TypeInOverlay::paint(juce::Graphics &g)
{
    g.fillAll(getColour(Styles::background));
    g.setColour(getColour(Styles::brightoutline));
    g.drawRect(getLocalBounds(), 1);
    // The label is drawn only while the editor has a source; the fill, border and rule are drawn
    // either way.
    if (editor->source)
    {
        g.setColour(getColour(Styles::labelcolor));
        g.setFont(getFont(Styles::labelfont));
        // true lets drawText shorten a label that is too long with an ellipsis.
        g.drawText(juce::String::fromUTF8(editor->source->getLabel().c_str()),
                   juce::Rectangle<int>(0, 0, getWidth(), titleStripHeight),
                   juce::Justification::centred, true);
    }
    g.setColour(getColour(Styles::brightoutline));
    g.drawHorizontalLine(titleStripHeight - 1, 0.f, static_cast<float>(getWidth()));
}

void TypeInOverlay::textEditorReturnKeyPressed(juce::TextEditor &)
{
    // The typed text goes to the editor through setTextAsEdit before dismissTypeIn is called.
    editor->setTextAsEdit(textEditor->getText().toStdString());
    editor->dismissTypeIn();
}

// Escape and losing the focus both dismiss without passing the text on.
void TypeInOverlay::textEditorEscapeKeyPressed(juce::TextEditor &) { editor->dismissTypeIn(); }
void TypeInOverlay::textEditorFocusLost(juce::TextEditor &) { editor->dismissTypeIn(); }
} // namespace ovk::jucegui::components
