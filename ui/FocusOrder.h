#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace skyfold::ui
{
// Controls whose tops lie within this many pixels of a line's first control read as one line.
inline constexpr int kLineTolerance = 20;

// Numbers the components for the Tab key in reading order, starting at firstOrder: line by line
// from the top, left to right within a line. The framework's own order goes by the top edge
// alone, which sends a row whose controls sit a few pixels apart back and forth across the page.
// Returns the next free number.
int setReadingFocusOrder(std::vector<juce::Component*> components, int firstOrder);
} // namespace skyfold::ui
