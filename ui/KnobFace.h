#pragma once

#include <juce_graphics/juce_graphics.h>

namespace skyfold::ui::knobs
{
// The knob face every rotary control shares: a knurled stone body, an accent-tinted domed cap,
// the value arc and the pointer, centred in area. Angles are radians clockwise from twelve
// o'clock; sliderPos is 0 ... 1. All geometry scales with the area up to its design size.
void knurledSage(juce::Graphics& g, juce::Rectangle<float> area, float sliderPos, float startAngle,
                 float endAngle, juce::Colour colour, bool enabled);
} // namespace skyfold::ui::knobs
