#pragma once

#include <juce_graphics/juce_graphics.h>

namespace skyfold::ui::layout
{
// Where the editor's window goes on a display: the editor's size and the window's outer bounds
// (frame, title bar and anything else the window adds around the editor included).
struct WindowFit
{
    juce::Point<int> editorSize;
    juce::Rectangle<int> window;
};

// `window` moved by as little as it takes to lie inside `area`, or to its top-left corner where
// it is the larger one.
juce::Rectangle<int> keptInside(juce::Rectangle<int> window, juce::Rectangle<int> area);

// Sizes the editor for a page of `pageSize` (already zoomed) so that the window around it, which
// adds `chrome` on its sides, fits the display's user area, and moves the window from
// `windowTopLeft` back inside that area where it would stick out.
WindowFit fitWindow(juce::Point<int> pageSize, juce::Rectangle<int> userArea,
                    juce::BorderSize<int> chrome, juce::Point<int> windowTopLeft);
} // namespace skyfold::ui::layout
