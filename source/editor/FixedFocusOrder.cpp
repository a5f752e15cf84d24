#include "editor/FixedFocusOrder.h"

#include <algorithm>

FixedFocusOrder::FixedFocusOrder (std::vector<juce::Component*> componentsInOrder)
    : order (std::move (componentsInOrder))
{
}

std::vector<juce::Component*> FixedFocusOrder::reachable() const
{
    std::vector<juce::Component*> components;
    std::copy_if (order.begin(), order.end(), std::back_inserter (components),
                  [] (const juce::Component* c) { return c->isVisible() && c->isEnabled(); });
    return components;
}

juce::Component* FixedFocusOrder::step (juce::Component* current, bool forwards) const
{
    const auto components = reachable();

    if (components.empty())
        return nullptr;

    const auto found =
        std::find_if (components.begin(), components.end(),
                      [current] (juce::Component* c) { return c == current || c->isParentOf (current); });

    // From outside the list (the window itself), Tab enters at the first and Shift+Tab at the last.
    if (found == components.end())
        return forwards ? components.front() : components.back();

    // At either end there is no next one: the caller then wraps round to the other end.
    if (forwards)
        return std::next (found) == components.end() ? nullptr : *std::next (found);

    return found == components.begin() ? nullptr : *std::prev (found);
}

juce::Component* FixedFocusOrder::getDefaultComponent (juce::Component*)
{
    const auto components = reachable();
    return components.empty() ? nullptr : components.front();
}

juce::Component* FixedFocusOrder::getNextComponent (juce::Component* current) { return step (current, true); }

juce::Component* FixedFocusOrder::getPreviousComponent (juce::Component* current) { return step (current, false); }

std::vector<juce::Component*> FixedFocusOrder::getAllComponents (juce::Component*) { return reachable(); }
