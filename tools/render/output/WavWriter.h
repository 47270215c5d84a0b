#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

namespace skyfold::render
{

// A chunk of a RIFF file beside the format and the data: its four-character id and its body.
struct RiffChunk
{
    std::array<char, 4> id;
    juce::MemoryBlock body;
};

// The four-character id of the chunk, from a text such as "bext".
std::array<char, 4> chunkId(const char* text);

// What a file past the 4 GiB RIFF limit becomes: RF64 for a plain WAV, BW64 for an ADM file
// (both keep their sizes in the ds64 chunk). Below the limit either is a plain RIFF file.
enum class LargeFile
{
    rf64,
    bw64
};

// Writes a WAVE_FORMAT_EXTENSIBLE file with a channel mask: 16- or 24-bit PCM or 32-bit float.
// Data beyond the 4 GiB RIFF limit turns the file into RF64 (or BW64) when it is finished.
// Integer formats round half to even to the word length and clip; dither, when any, is added
// before (see WordLength).
class WavWriter
{
public:
    // `leading` chunks are written between the format and the data, in order.
    WavWriter(juce::OutputStream& stream, double sampleRate, int numChannels,
              std::uint32_t channelMask, int bitsPerSample, LargeFile large = LargeFile::rf64,
              std::vector<RiffChunk> leading = {});

    // Appends samples; `channels` are in the file's channel order. False on a write error.
    bool write(const float* const* channels, int numSamples);

    std::uint64_t framesWritten() const { return numFrames; }

    // Writes the `trailing` chunks after the data and completes the header. False on a write
    // error.
    bool finish(const std::vector<RiffChunk>& trailing = {});

private:
    void writeHeader(std::uint64_t riffSize);

    juce::OutputStream& out;
    const double sampleRate;
    const int numChannels;
    const std::uint32_t channelMask;
    const int bitsPerSample;
    const LargeFile large;
    const std::vector<RiffChunk> leading;
    const juce::int64 headerStart;
    std::uint64_t dataBytes = 0;
    std::uint64_t numFrames = 0;
    std::vector<char> scratch;
};

} // namespace skyfold::render
