#pragma once

#include "system/RegularFile.h"

#include <juce_core/juce_core.h>

namespace skyfold::render
{

// How the samples of a WAV or AIFF file are stored.
enum class SampleEncoding
{
    unsigned8,    // WAV's 8-bit PCM
    signedLittle, // WAV, AIFF-C "sowt"
    signedBig,    // AIFF, AIFF-C "NONE" and "twos"
    floatLittle,  // WAV format 3
    floatBig,     // AIFF-C "fl32" and "fl64"
    flac,         // decoded by libFLAC
};

// What an input file's header says, read from its content whatever its name.
struct InputLayout
{
    juce::String format; // "WAV", "RF64 WAV", "AIFF", "AIFF-C", "FLAC"
    SampleEncoding encoding = SampleEncoding::signedLittle;
    double sampleRate = 0.0;
    int channels = 0;
    int bits = 0;           // significant bits of a sample
    int containerBytes = 0; // bytes each sample takes in the file (WAV and AIFF)
    juce::int64 dataOffset = 0;
    juce::int64 promisedFrames = -1; // what the header promises; -1 when it states no length
    juce::int64 heldFrames = -1;     // what the file holds, where the header tells; -1 unknown
    // Where the header's fields disagree with one another or with the data and the data was
    // followed, for the QC report.
    juce::StringArray warnings;

    int frameBytes() const { return channels * containerBytes; }
};

// The sample rates the plug-in is built and tested for.
constexpr double lowestSampleRate = 8000.0;
constexpr double highestSampleRate = 384000.0;

// Reads the header of `input` and checks everything about it that can be checked before
// anything is allocated: the format and encoding, 1 or 2 channels, the sample rate (of a WAV
// or AIFF file; a FLAC stream's frames have the last word on theirs), the bit depth and that
// the data fits the file. Where the length a header states disagrees with the data that is
// there, the data is followed when it can be read only one way (with a warning), and the file
// is refused when it cannot. Throws a file Failure that says what was found.
InputLayout probeInput(const RegularFile& input);

// Throws a file Failure naming `name` when `rate` is outside the rates the plug-in serves.
void checkSampleRate(const juce::String& name, double rate);

} // namespace skyfold::render
