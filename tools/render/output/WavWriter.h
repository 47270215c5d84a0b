#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace skyfold::render
{

// Writes a WAVE_FORMAT_EXTENSIBLE file with a channel mask: 16- or 24-bit PCM or 32-bit float.
// Data beyond the 4 GiB RIFF limit turns the file into RF64 when it is finished. Integer
// formats round and clip; they are not dithered.
class WavWriter
{
public:
    WavWriter(juce::OutputStream& stream, double sampleRate, int numChannels,
              std::uint32_t channelMask, int bitsPerSample);

    // Appends samples; `channels` are in the file's channel order. False on a write error.
    bool write(const float* const* channels, int numSamples);

    // Completes the header. False on a write error.
    bool finish();

private:
    void writeHeader(bool rf64);

    juce::OutputStream& out;
    const double sampleRate;
    const int numChannels;
    const std::uint32_t channelMask;
    const int bitsPerSample;
    const juce::int64 headerStart;
    std::uint64_t dataBytes = 0;
    std::uint64_t numFrames = 0;
    std::vector<char> scratch;
};

} // namespace skyfold::render
