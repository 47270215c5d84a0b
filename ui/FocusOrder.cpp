#include "FocusOrder.h"

#include <algorithm>

namespace skyfold::ui
{
int setReadingFocusOrder(std::vector<juce::Component*> components, int firstOrder)
{
    std::stable_sort(components.begin(), components.end(),
                     [](const juce::Component* a, const juce::Component* b)
                     { return a->getY() < b->getY(); });

    int order = firstOrder;
    for (auto line = components.begin(); line != components.end();)
    {
        const int lineTop = (*line)->getY();
        const auto end = std::find_if(line, components.end(),
                                      [lineTop](const juce::Component* c)
                                      { return c->getY() > lineTop + kLineTolerance; });
        std::stable_sort(line, end,
                         [](const juce::Component* a, const juce::Component* b)
                         { return a->getX() < b->getX(); });
        for (auto it = line; it != end; ++it)
            (*it)->setExplicitFocusOrder(order++);
        line = end;
    }
    return order;
}
} // namespace skyfold::ui
