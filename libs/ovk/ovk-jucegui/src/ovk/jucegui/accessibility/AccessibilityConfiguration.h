/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <memory>

namespace ovk::jucegui::accessibility
{
/**
 * Accessibility settings of an editing widget. Each widget makes its own provider; a
 * client may switch keyboard edits off, and the widget then passes every key on.
 * Message thread only.
 */
struct AccessibilityConfiguration
{
    struct Provider
    {
        /** While false the widget's keyPressed answers false at once and edits nothing. */
        bool keyboardEditsEnabled{true};
    };

    std::shared_ptr<Provider> accessibilityProvider{std::make_shared<Provider>()};

  protected:
    ~AccessibilityConfiguration() = default;
};

/** Marks T as a widget whose values can be edited from the keyboard. */
template <typename T> struct AccessibilityKeyboardEditSupport
{
    virtual ~AccessibilityKeyboardEditSupport() = default;
};
} // namespace ovk::jucegui::accessibility
