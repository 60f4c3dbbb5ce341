/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/jucegui/accessibility/KeyboardTraverser.h"

#include <algorithm>
#include <limits>

#include "ovk/jucegui/component_adapters/ComponentTags.h"

namespace ovk::jucegui::accessibility
{
namespace ca = component_adapters;

namespace
{
// Ids add up in 32-bit signed arithmetic that wraps rather than overflowing.
int32_t wrapTo32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// A component without a parent gets no id. Starting at 2 makes the first id 3. If the siblings
// hold 5 and 9, the new id is 10, and the component's own entry is excluded from the search.
void issueIdIfMissing(juce::Component *c)
{
    auto *parent = c->getParentComponent();
    if (!parent)
        return;
    int64_t largest = 2;
    for (auto *sibling : parent->getChildren())
        if (sibling != c)
            if (auto id = ca::getTraversalId(sibling))
                largest = std::max(largest, *id);
    ca::setTraversalId(c, largest + 1);
}

// A hidden or disabled component prunes its whole subtree. The others are visited parent first.
template <typename F> void visitShowingTree(juce::Component *c, F &&f)
{
    if (!c->isVisible() || !c->isEnabled())
        return;
    f(c);
    for (auto *child : c->getChildren())
        visitShowingTree(child, f);
}
} // namespace

// Returns 0 for components that are not accessible, and for unmarked components with no id. For
// example, ids of 3 on a control and 100 on its parent sum to 103, which is cached. A zero sum is
// not cached, so it is recomputed each time.
int32_t KeyboardTraverser::traversalId(juce::Component *c)
{
    if (!c->isAccessible())
        return 0;
    if (!ca::getTraversalId(c))
    {
        if (!dynamic_cast<IssueIDIfMissingMarker *>(c))
            return 0;
        issueIdIfMissing(c);
    }
    if (auto full = ca::getFullTraversalId(c))
        return wrapTo32(*full);

    int64_t sum = 0;
    for (auto *q = c; q; q = q->getParentComponent())
        if (auto id = ca::getTraversalId(q))
            sum = wrapTo32(sum + *id);
    if (sum != 0)
        ca::setFullTraversalId(c, sum);
    return static_cast<int32_t>(sum);
}

// Searches the nearest keyboard focus container above c. A c with id 0 has no neighbour. Because
// the comparisons are strict, the first component in visit order wins a tie. For example, with ids
// 5, 7 and 9 and mine = 7, NEXT gives 9 and PRIOR gives 5.
juce::Component *KeyboardTraverser::findNeighborByIndex(juce::Component *c, Mode mode)
{
    auto *container = c->getParentComponent();
    while (container && !container->isKeyboardFocusContainer())
        container = container->getParentComponent();
    if (!container)
        return nullptr;

    const auto mine = traversalId(c);
    if (mine == 0)
        return nullptr;

    // START and NEXT seek the smallest qualifying id, so they begin from the int32 maximum. PRIOR
    // and END seek the largest, so they begin from the minimum.
    const bool lookingLow = mode == START || mode == NEXT;
    int32_t best = lookingLow ? std::numeric_limits<int32_t>::max()
                              : std::numeric_limits<int32_t>::min();
    juce::Component *result{nullptr};

    visitShowingTree(container, [&](juce::Component *k) {
        if (!k->isAccessible())
            return;
        const auto a = traversalId(k);
        if (a == 0)
            return;
        bool take = false;
        switch (mode)
        {
        case START:
            take = a < best;
            break;
        case PRIOR:
            take = a < mine && a > best;
            break;
        case NEXT:
            take = a > mine && a < best;
            break;
        case END:
            take = a > best;
            break;
        }
        if (take)
        {
            best = a;
            result = k;
        }
    });
    return result;
}

// With no later id, focus wraps to the lowest id, then falls back to JUCE's own order.
juce::Component *KeyboardTraverser::getNextComponent(juce::Component *current)
{
    if (auto *n = findNeighborByIndex(current, NEXT))
        return n;
    if (auto *n = findNeighborByIndex(current, START))
        return n;
    return juce::KeyboardFocusTraverser::getNextComponent(current);
}

juce::Component *KeyboardTraverser::getPreviousComponent(juce::Component *current)
{
    if (auto *n = findNeighborByIndex(current, PRIOR))
        return n;
    if (auto *n = findNeighborByIndex(current, END))
        return n;
    return juce::KeyboardFocusTraverser::getPreviousComponent(current);
}

// The search starts from parentComponent's own container, and it needs parentComponent itself to
// have a non-zero id. Otherwise JUCE picks the component.
juce::Component *KeyboardTraverser::getDefaultComponent(juce::Component *parentComponent)
{
    if (auto *n = findNeighborByIndex(parentComponent, START))
        return n;
    return juce::KeyboardFocusTraverser::getDefaultComponent(parentComponent);
}
} // namespace ovk::jucegui::accessibility
