#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qmui
{
// A small upper-cased caption in the sans face, lightly spaced.
void drawCaption(juce::Graphics&, const juce::String& text, juce::Rectangle<float> area,
                 juce::Justification, juce::Colour, float fontHeight);

// A bold section title followed by a faint rule to the right edge of area.
void drawSectionHeader(juce::Graphics&, const juce::String& title, juce::Rectangle<float> area);
} // namespace qmui
