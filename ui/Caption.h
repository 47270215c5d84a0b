#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qmui
{
// A small upper-case caption in the sans face, lightly spaced, never ellipsised.
void drawCaption(juce::Graphics&, const juce::String& text, juce::Rectangle<float> area,
                 juce::Justification, juce::Colour, float fontHeight);

// A bold upper-case section title followed by a faint rule to the area's right edge.
void drawSectionHeader(juce::Graphics&, const juce::String& title, juce::Rectangle<float> area);
} // namespace qmui
