#pragma once

#include <juce_graphics/juce_graphics.h>

class QuillmoorSkyfoldProcessor;

// A picture of the editor as its window would show the processor's current state: one refresh
// tick, then the whole page of the chosen view at 1:1. The processor keeps its saved view.
juce::Image snapshotEditor(QuillmoorSkyfoldProcessor&, bool detail);
