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
};

struct AiffRecipe
{
    const char* compression = nullptr; // AIFF-C with this compression type, else plain AIFF
    int channels = 2;
    double sampleRate = 48000.0;
    int bits = 16;
    int frames = 2400;
    std::optional<std::uint32_t> claimedFrames; // the COMM chunk's frame count, if it lies
};

CraftedAudio craftWav(const WavRecipe& recipe);
CraftedAudio craftAiff(const AiffRecipe& recipe);

// Rewrites the sample rate and the stated length in a FLAC file's stream header.
void patchFlacStreamInfo(const juce::File& flac, std::optional<std::uint32_t> sampleRate,
                         std::optional<std::uint64_t> totalSamples);

} // namespace skyfold::test
