#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** Walks a fixed list of components in the order given, for the Tab key or for a screen reader, instead
    of the framework's order by position. A component inside one of them (a slider's value entry) counts
    as that one; the list skips what is hidden or disabled. */
class FixedFocusOrder final : public juce::ComponentTraverser
{
public:
    explicit FixedFocusOrder (std::vector<juce::Component*> componentsInOrder);

    juce::Component* getDefaultComponent (juce::Component* parentComponent) override;
    juce::Component* getNextComponent (juce::Component* current) override;
    juce::Component* getPreviousComponent (juce::Component* current) override;
    std::vector<juce::Component*> getAllComponents (juce::Component* parentComponent) override;

private:
    std::vector<juce::Component*> reachable() const;
    juce::Component* step (juce::Component* current, bool forwards) const;

    std::vector<juce::Component*> order;
};
