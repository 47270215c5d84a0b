#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace skyfold::ui
{
// A still drawing over a plain background, kept as the strips of its picture that carry ink.
// Painting copies just those strips over the background the caller has laid down, so text and
// rules that never change are not set again on every repaint.
class InkStrips
{
public:
    // Renders draw() over the background at the pixel scale of g when the size or scale has
    // changed or invalidate() was called, then copies the inked strips into g.
    void paint(juce::Graphics& g, juce::Point<int> size, juce::Colour background,
               const std::function<void(juce::Graphics&)>& draw);

    void invalidate() noexcept { renderedScale = 0.0f; }

private:
    struct Strip
    {
        juce::Point<float> position; // device pixels
        juce::Image pixels;
    };

    void render(juce::Point<int> size, juce::Colour background, float scale,
                const std::function<void(juce::Graphics&)>& draw);

    std::vector<Strip> strips;
    juce::Point<int> renderedSize;
    float renderedScale = 0.0f; // 0 until the first paint and after invalidate()
};
} // namespace skyfold::ui
