#pragma once

#include "system/RegularFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace skyfold::render
{

// An input file checked and opened for the render.
struct InputFile
{
    std::unique_ptr<RegularFile> file;
    std::unique_ptr<juce::AudioFormatReader> reader; // reads from `file`
    juce::StringArray warnings;                      // for the QC report
    juce::String format;                             // "WAV", "FLAC", as its header says
};

// Opens a mono or stereo WAV (RIFF or RF64), AIFF, AIFF-C or FLAC file, recognised by its
// content. Throws a file Failure naming what is wrong: missing, not a regular file, not one of
// those formats or an encoding this tool cannot decode, a sample rate, channel count or bit
// depth it cannot render, no audio, or truncated. With `allowTruncated` a truncated file
// renders what it holds, with a warning.
InputFile openInputFile(const juce::File& file, bool allowTruncated);

} // namespace skyfold::render
