#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace qmui
{
// Knob faces rendered once per look and copied on every later repaint: the knurl, gradients and
// strokes of a page of knobs cost far more to draw than to copy, and a face only changes when
// its knob moves.
class KnobFaceCache
{
public:
    // Draws what knobs::knurledSage would draw with the same arguments.
    void draw(juce::Graphics&, juce::Rectangle<float> area, float sliderPos, float startAngle,
              float endAngle, juce::Colour accent, bool enabled);

private:
    struct Look
    {
        juce::Point<float> size;   // of the face area
        juce::Point<float> offset; // where the centre falls within its device pixel
        float pixelScale, sliderPos, startAngle, endAngle;
        juce::Colour accent;
        bool enabled;

        bool operator==(const Look&) const;
    };

    struct Entry
    {
        Look look;
        int half; // device pixels from the image's corner to the centre's pixel
        juce::Image image;
        juce::uint32 lastUse;
    };

    Entry& entryFor(const Look&);

    // Room for every knob of the detail view and a few values of a knob being dragged; the face
    // used longest ago gives way.
    static constexpr std::size_t maxEntries = 64;
    std::vector<Entry> entries;
    juce::uint32 useCounter = 0;
};
} // namespace qmui
