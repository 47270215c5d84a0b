#pragma once

#include <juce_graphics/juce_graphics.h>

namespace skyfold::plugin
{

class QuillmoorSkyfoldProcessor;

// A picture of the editor as its window would show the processor's current state: one refresh
// tick, then the whole page of the chosen view, drawn at `scale` (1 is the page's own size, 1.5
// what a 150 % zoom shows). The processor keeps its saved view.
juce::Image snapshotEditor(QuillmoorSkyfoldProcessor&, bool detail, float scale = 1.0f);

} // namespace skyfold::plugin
