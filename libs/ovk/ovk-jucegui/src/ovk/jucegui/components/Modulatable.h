/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <type_traits>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ovk/jucegui/data/ContinuousModulatable.h"

namespace ovk::jucegui::components
{
/**
 * Holds the continuous source a widget T edits, and whether it is a modulatable one,
 * so drags and painting can edit and show the modulation amount. The source is not
 * owned; it tells the widget when it goes away.
 */
template <typename T> struct Modulatable : data::Continuous::DataListener
{
    enum ModulationIndicator
    {
        NOT_MODULATED = 0,
        MODULATED_BY_SELECTED = 1,
        MODULATED_BY_OTHER = 2
    };

    void dataChanged() override { asComp()->repaint(); }
    void sourceVanished(data::Continuous *) override
    {
        detachFromSource();
        source = nullptr;
        modulatableSource = nullptr;
    }

    /**
     * Binds the widget to s (null unbinds). S fixes the kind: a ContinuousModulatable
     * source opens the modulation paths.
     */
    template <typename S> void setSource(S *s)
    {
        detachFromSource();
        source = s;
        if constexpr (std::is_base_of_v<data::ContinuousModulatable, S>)
            modulatableSource = s;
        else
            modulatableSource = nullptr;
        if (source)
        {
            source->attachEditor(*this);
            asComp()->setTitle(juce::String::fromUTF8(source->getLabel().c_str()));
        }
        asComp()->repaint();
    }

    /** The source when it is a modulatable one and modulation is being edited. */
    data::ContinuousModulatable *modulationTarget() const
    {
        return editingModulation ? modulatableSource : nullptr;
    }

    data::Continuous *source{nullptr};
    data::ContinuousModulatable *modulatableSource{nullptr};
    bool editingModulation{false};
    ModulationIndicator modulationIndicator{NOT_MODULATED};

  protected:
    ~Modulatable() override { detachFromSource(); }

  private:
    // Ignored by a source that is vanishing, which empties its own set.
    void detachFromSource()
    {
        if (source)
            source->detachEditor(*this);
    }
    T *asComp() { return static_cast<T *>(this); }
};
} // namespace ovk::jucegui::components
