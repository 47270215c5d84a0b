#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace skyfold::render
{

// Opens a mono or stereo WAV, AIFF or FLAC file for reading. Throws a file Failure naming what
// is wrong: missing, unreadable, not one of those formats, empty or with too many channels.
std::unique_ptr<juce::AudioFormatReader> openInputFile(const juce::File& file);

} // namespace skyfold::render
