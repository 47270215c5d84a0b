#pragma once

#include "input/InputProbe.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

namespace skyfold::render
{

// Reads the samples of a WAV or AIFF file whose header probeInput() has checked, straight from
// the file by offset. Samples narrower than their word (12 bits in 16, 20 in 24) are read as
// the word they are stored in, which is exact because they are left-justified in it.
class PcmReader : public juce::AudioFormatReader
{
public:
    // `frames` are the frames to read, at most what the file holds.
    PcmReader(const RegularFile& input, const InputLayout& layout, juce::int64 frames);

    bool readSamples(int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                     juce::int64 startSampleInFile, int numSamples) override;

private:
    void convert(int* const* dest, int numDest, int offset, int frames) const;

    const RegularFile& input;
    const InputLayout layout;
    std::vector<char> scratch;
};

} // namespace skyfold::render
