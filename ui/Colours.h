#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's whole palette. Translucent variants are made at the point of use with withAlpha.
namespace skyfold::ui::Colours
{
inline const juce::Colour cream{0xFFF2EEE2}; // light surfaces, and text on dark or accent ones
inline const juce::Colour ink{0xFF23211E};   // primary text and outlines, a lit neutral button
inline const juce::Colour paper{0xFFE6E4DF}; // window background
inline const juce::Colour mute{0xFF3D3A35};  // secondary text
inline const juce::Colour hair{0xFFCFCBC2};  // disabled fills and outlines, hairlines
inline const juce::Colour upmix{0xFF3F7273}; // Skyfold's accent
} // namespace skyfold::ui::Colours
