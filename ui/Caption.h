#pragma once

#include <juce_graphics/juce_graphics.h>

namespace skyfold::ui
{
// A small upper-case caption in the sans face, lightly spaced, never ellipsised.
void drawCaption(juce::Graphics&, const juce::String& text, juce::Rectangle<float> area,
                 juce::Justification, juce::Colour, float fontHeight);

// The same caption laid out once, for a component that repaints it many times a second: the
// glyphs are placed when the text or the area changes, and each paint only draws them.
class CaptionLine
{
public:
    void layOut(const juce::String& text, juce::Rectangle<float> area, juce::Justification,
                float fontHeight);
    void draw(juce::Graphics& g, juce::Colour colour) const;

private:
    juce::GlyphArrangement glyphs;
};

// A bold upper-case section title followed by a faint rule to the area's right edge.
void drawSectionHeader(juce::Graphics&, const juce::String& title, juce::Rectangle<float> area);
} // namespace skyfold::ui
