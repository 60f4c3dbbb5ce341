/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/jucegui/style/StyleSheet.h"

#include <algorithm>

#include "ovk/jucegui/style/DarkSheet.h"
#include "ovk/jucegui/style/LightSheet.h"

namespace ovk::jucegui::style
{
// These registries are process-wide statics shared by every sheet, so classes registered once are
// visible to all sheets.
std::unordered_set<const StyleSheet::Class *> StyleSheet::allClasses;
std::unordered_map<const StyleSheet::Class *, std::vector<const StyleSheet::Property *>>
    StyleSheet::allProperties;
std::unordered_map<const StyleSheet::Property *, const StyleSheet::Class *>
    StyleSheet::classByProperty;
std::unordered_map<std::string, std::vector<std::string>> StyleSheet::inheritFromTo;
std::unordered_map<const StyleSheet::Class *, std::vector<const StyleSheet::Class *>>
    StyleSheet::inheritanceStructureDerivedFrom;
std::unordered_map<const StyleSheet::Class *, std::vector<const StyleSheet::Class *>>
    StyleSheet::inheritanceStructureParentTo;
std::set<std::pair<std::string, std::string>> StyleSheet::validPairs;

namespace
{
// Registration may be repeated (every editor opening registers again); an entry that
// is already there is not appended a second time, so the lists stay the size of the tree.
template <typename T> void appendOnce(std::vector<T> &list, const T &item)
{
    // A linear search, so each registration costs time proportional to the list's length. That
    // cost is acceptable here because the lists only grow to the size of the tree.
    if (std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(item);
}
} // namespace

// Classes are kept by address, so inserting the same object again changes nothing. A copy with an
// equal name would count as a different entry.
StyleSheet::Declaration StyleSheet::addClass(const Class &c)
{
    allClasses.insert(&c);
    return Declaration{&c};
}

StyleSheet::Declaration StyleSheet::Declaration::withBaseClass(const Class &base)
{
    // The chained call returns a copy that carries the same class pointer, so the next
    // withProperty still declares on that class.
    extendInheritanceMap(*of, base);
    return *this;
}

StyleSheet::Declaration StyleSheet::Declaration::withProperty(const Property &p)
{
    appendOnce(allProperties[of], &p);
    // classByProperty holds one class per property object. Declaring the same Property on a second
    // class replaces the earlier entry.
    classByProperty[&p] = of;
    // validPairs is keyed by names rather than addresses, so isValidPair also accepts a Class
    // rebuilt from a string.
    validPairs.emplace(of->cname, p.pname);
    return *this;
}

// The name-keyed map drives value fallback and validity checks. The two address-keyed maps record
// the same edge in both directions, and dumpStyleSheetTo uses them to find roots and children.
void StyleSheet::extendInheritanceMap(const Class &derived, const Class &base)
{
    appendOnce(inheritFromTo[derived.cname], std::string(base.cname));
    appendOnce(inheritanceStructureDerivedFrom[&derived], &base);
    appendOnce(inheritanceStructureParentTo[&base], &derived);
}

// A direct declaration is checked first; otherwise each declared base is tried in turn,
// depth-first. For example, if class "knob" has base "base" and only "base" declares "fill", then
// the pair ("knob", "fill") misses validPairs, the search moves to "base", and the result is true.
bool StyleSheet::isValidPair(const Class &c, const Property &p)
{
    if (validPairs.count({c.cname, p.pname}))
        return true;
    auto bases = inheritFromTo.find(c.cname);
    if (bases == inheritFromTo.end())
        return false;
    return std::any_of(bases->second.begin(), bases->second.end(), [&p](const auto &b) {
        // A temporary Class is built from the base name, because the name-keyed inheritance map
        // holds no addresses.
        return isValidPair(Class(b.c_str()), p);
    });
}

// The built-in sheets are shared by every holder until JUCE's shutdown pass, which
// empties the cache through this object; sheets still held elsewhere live on.
struct BuiltInDeleteStyleResetter : juce::DeletedAtShutdown
{
    ~BuiltInDeleteStyleResetter() override;
};

std::map<StyleSheet::BuiltInTypes, std::shared_ptr<StyleSheet>> builtInSheets;
BuiltInDeleteStyleResetter *onDeleteResetter{nullptr};

BuiltInDeleteStyleResetter::~BuiltInDeleteStyleResetter()
{
    builtInSheets.clear();
    onDeleteResetter = nullptr;
}

std::shared_ptr<StyleSheet> StyleSheet::getBuiltInStyleSheet(BuiltInTypes type)
{
    // The resetter is created on the first request. After the shutdown pass clears the cache and
    // resets this pointer, a later request creates a new resetter and builds fresh sheets.
    if (!onDeleteResetter)
        onDeleteResetter = new BuiltInDeleteStyleResetter();

    // A cached sheet is returned as is, so every caller shares one mutable sheet per type.
    if (auto it = builtInSheets.find(type); it != builtInSheets.end())
        return it->second;

    std::shared_ptr<StyleSheet> sheet;
    switch (type)
    {
    case DARK:
    {
        auto d = std::make_shared<DarkSheet>();
        // initialize runs only when a sheet is built, never on a cache hit, so each cached sheet
        // is filled exactly once.
        d->initialize();
        sheet = d;
        break;
    }
    case LIGHT:
    {
        auto l = std::make_shared<LightSheet>();
        l->initialize();
        sheet = l;
        break;
    }
    default:
        // An unknown type gets an empty sheet, which is also cached under that type.
        sheet = std::make_shared<StyleSheetBuiltInImpl>();
        break;
    }
    builtInSheets[type] = sheet;
    return sheet;
}

namespace
{
// Lists the bases one inheritance level at a time, with " / " between levels. For example, if
// "knob" derives from "base" and "base" derives from both "root" and "frame", the result is "base
// / root frame". A class with no bases yields an empty string.
std::string baseChain(const std::string &className)
{
    std::string out;
    std::vector<std::string> level{className};
    while (true)
    {
        std::vector<std::string> next;
        for (const auto &n : level)
            if (auto it = StyleSheet::inheritFromTo.find(n); it != StyleSheet::inheritFromTo.end())
                next.insert(next.end(), it->second.begin(), it->second.end());
        if (next.empty())
            return out;
        if (!out.empty())
            out += " / ";
        for (size_t i = 0; i < next.size(); ++i)
            out += (i ? " " : "") + next[i];
        level = std::move(next);
    }
}

void dumpTree(std::ostream &os, const StyleSheet::Class *c, int depth)
{
    // Each tree level is indented by two more spaces than its parent.
    os << std::string(size_t(depth) * 2, ' ') << c->cname << "\n";
    if (auto it = StyleSheet::inheritanceStructureParentTo.find(c);
        it != StyleSheet::inheritanceStructureParentTo.end())
        for (auto *d : it->second)
            dumpTree(os, d, depth + 1);
}
} // namespace

std::ostream &StyleSheet::dumpStyleSheetTo(std::ostream &os) const
{
    os << "StyleSheet Dump\n";
    // allProperties is an unordered_map, so the order in which classes are printed is unspecified.
    // Each value shown is resolved by this sheet, including values inherited from bases.
    for (const auto &[cls, props] : allProperties)
    {
        os << "--- " << cls->cname << " : " << baseChain(cls->cname) << "\n";
        for (const auto *p : props)
        {
            os << "    |-- " << p->pname << " ";
            if (p->type == Property::COLOUR)
            {
                if (auto col = getColourOptional(*cls, *p))
                    os << " (color=" << col->toString() << ")";
                else
                    os << " (color missing)";
            }
            else
            {
                if (auto f = getFontOptional(*cls, *p))
                    os << " (font=" << f->toString() << ")";
                else
                    os << " (font missing)";
            }
            os << "\n";
        }
    }
    os << "\n";
    // Only classes with no recorded base start a tree, and each tree then prints its derived
    // classes beneath it.
    for (const auto *c : allClasses)
        if (!inheritanceStructureDerivedFrom.count(c))
            dumpTree(os, c, 0);
    return os;
}
} // namespace ovk::jucegui::style
