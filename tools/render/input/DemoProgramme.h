#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace skyfold::render
{

// The built-in demo: about 20 seconds of stereo music synthesised at run time, the same on
// every run. A centred lead, hard-panned plucks with sharp attacks, a wide decorrelated
// ambience and a bass line under 80 Hz, so every part of the upmix has something to do.
std::unique_ptr<juce::AudioFormatReader> createDemoProgramme();

constexpr double demoSampleRate = 48000.0;

} // namespace skyfold::render
