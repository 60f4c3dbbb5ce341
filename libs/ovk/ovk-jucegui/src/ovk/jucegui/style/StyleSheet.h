/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

// Components hold no colours or fonts: each names a style class and asks a shared
// sheet for a property of it. The registry below records which classes exist, what
// they derive from (the order of the fallback lookup) and what they declare.
// Everything here runs on the message thread; nothing is locked.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <juce_graphics/juce_graphics.h>

namespace ovk::jucegui::style
{
struct StyleSheet
{
    static constexpr size_t nameCapacity{256};

    /** A style class. Known to the registry by address, to sheets and lookups by name. */
    struct Class
    {
        char cname[nameCapacity]{};

        constexpr Class() = default;
        /** Names longer than 255 characters are cut. */
        constexpr explicit Class(const char *name)
        {
            for (size_t i = 0; name && name[i] && i < nameCapacity - 1; ++i)
                cname[i] = name[i];
        }
        std::string name() const { return cname; }
    };

    struct Property
    {
        enum Type : int32_t
        {
            COLOUR = 0,
            FONT = 1
        };
        char pname[nameCapacity]{};
        Type type{COLOUR};

        constexpr Property(const char *name, Type t = COLOUR) : type(t)
        {
            for (size_t i = 0; name && name[i] && i < nameCapacity - 1; ++i)
                pname[i] = name[i];
        }
        std::string name() const { return pname; }
    };

    /** Returned by addClass; both operations return the same declaration so they chain. */
    struct Declaration
    {
        const Class *of;
        Declaration withBaseClass(const Class &base);
        Declaration withProperty(const Property &p);
    };

    enum BuiltInTypes : int32_t
    {
        DARK = 0,
        LIGHT = 1
    };

    virtual ~StyleSheet() = default;

    virtual bool hasColour(const Class &c, const Property &p) const = 0;
    virtual juce::Colour getColour(const Class &c, const Property &p) const = 0;
    virtual std::optional<juce::Colour> getColourOptional(const Class &c,
                                                          const Property &p) const = 0;
    virtual void setColour(const Class &c, const Property &p, const juce::Colour &col) = 0;
    virtual bool hasFont(const Class &c, const Property &p) const = 0;
    virtual juce::Font getFont(const Class &c, const Property &p) const = 0;
    virtual std::optional<juce::Font> getFontOptional(const Class &c, const Property &p) const = 0;
    virtual void setFont(const Class &c, const Property &p, const juce::Font &f) = 0;
    virtual void replaceFontsWithTypeface(const juce::Typeface::Ptr &typeface) = 0;
    virtual void replaceFontsWithFamily(const juce::String &familyName) = 0;

    static Declaration addClass(const Class &c);
    static void extendInheritanceMap(const Class &derived, const Class &base);
    static bool isValidPair(const Class &c, const Property &p);

    /**
     * Registers the toolkit's class tree, then runs userClassInitializations (which must
     * be callable). Registering again adds nothing, so an editor may call this at every
     * opening.
     */
    static void initializeStyleSheets(std::function<void()> userClassInitializations);

    /** One shared sheet per type until JUCE's shutdown; unknown types get an empty sheet. */
    static std::shared_ptr<StyleSheet> getBuiltInStyleSheet(BuiltInTypes type);

    /** A debugging aid: every declared property as this sheet resolves it, then the tree. */
    std::ostream &dumpStyleSheetTo(std::ostream &os) const;

    static std::unordered_set<const Class *> allClasses;
    static std::unordered_map<const Class *, std::vector<const Property *>> allProperties;
    static std::unordered_map<const Property *, const Class *> classByProperty;
    static std::unordered_map<std::string, std::vector<std::string>> inheritFromTo;
    static std::unordered_map<const Class *, std::vector<const Class *>>
        inheritanceStructureDerivedFrom;
    static std::unordered_map<const Class *, std::vector<const Class *>>
        inheritanceStructureParentTo;
    static std::set<std::pair<std::string, std::string>> validPairs;
};
} // namespace ovk::jucegui::style
