#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

namespace skyfold::test
{

// Audio files built byte by byte, so a test can state exactly what a header says, lies and
// all, without committing sample files.
struct CraftedAudio
{
    juce::MemoryBlock bytes;
    juce::AudioBuffer<float> samples; // what a correct decoder gives back

    void writeTo(const juce::File& file) const
    {
        file.replaceWithData(bytes.getData(), bytes.getSize());
    }
};

struct WavRecipe
{
    const char* magic = "RIFF";  // "RF64" adds a ds64 chunk
    std::uint16_t formatTag = 1; // 1 PCM, 3 float, 0xfffe extensible, others encoded as PCM
    std::uint16_t subFormat = 1; // of an extensible file
    std::uint32_t channels = 2;  // written as 16 bits
    std::uint32_t sampleRate = 48000;
    int bits = 16;                                 // significant bits
    int containerBits = 0;                         // 0: the bits rounded up to whole bytes
    int frames = 2400;                             // frames of audio actually written
    std::optional<std::uint32_t> claimedDataBytes; // the data chunk's size field, if it lies
    std::optional<std::uint64_t> ds64DataBytes;    // an RF64 ds64 chunk's data size, if it lies
    std::uint32_t secondFormatRate = 0;            // a second fmt chunk at this rate, if not 0
};

struct AiffRecipe
{
    const char* compression = nullptr; // AIFF-C with this compression type, else plain AIFF
    int channels = 2;
    double sampleRate = 48000.0;
    int bits = 16;
    int frames = 2400;
    std::optional<std::uint32_t> claimedFrames; // the COMM chunk's frame count, if it lies
    std::optional<int> claimedChannels;         // the COMM chunk's channel count, if it lies
};

CraftedAudio craftWav(const WavRecipe& recipe);
CraftedAudio craftAiff(const AiffRecipe& recipe);

// What a FLAC file's stream header is made to say, lies and all.
struct FlacInfoPatch
{
    std::optional<std::uint32_t> sampleRate;
    std::optional<std::uint64_t> totalSamples;
    std::optional<std::uint16_t> blockSize; // the smallest and the largest block alike
    std::optional<int> channels;
};

void patchFlacStreamInfo(const juce::File& flac, const FlacInfoPatch& patch);

} // namespace skyfold::test
