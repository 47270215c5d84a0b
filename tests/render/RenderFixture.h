#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace skyfold::test
{

struct RunResult
{
    int exitCode = -1;
    juce::String output;
};

// What the fmt chunk of a WAV file declares.
struct WavHeader
{
    int formatTag = 0;
    int channels = 0;
    int bits = 0;
    std::uint32_t channelMask = 0;
    int subFormat = 0; // 1 PCM, 3 float
};

// A scratch directory per test, with helpers to make sources, run the renderer and read what
// it wrote.
class RenderFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    juce::File file(const juce::String& name) const { return dir.getChildFile(name); }

    // Runs skyfold-render with `args`; collects standard error only, or standard output only.
    // Without a display, the renderer starts with DISPLAY unset, as on a server.
    static RunResult run(const juce::StringArray& args, bool wantStdOut = false,
                         bool withDisplay = true);

    // A deterministic stereo (or mono) programme: tones with sharp noise bursts.
    static juce::AudioBuffer<float> programme(int channels, int numSamples = 24000);
    void writeWav(const juce::File& target, const juce::AudioBuffer<float>& audio, int bits,
                  double rate = 48000.0) const;
    void writeAiff(const juce::File& target, const juce::AudioBuffer<float>& audio) const;
    // Writes 16- or 24-bit FLAC; returns the samples as the decoder must give them back.
    juce::AudioBuffer<float> writeFlac(const juce::File& target,
                                       const juce::AudioBuffer<float>& audio, int bits) const;

    static juce::AudioBuffer<float> read(const juce::File& wav);
    static WavHeader readHeader(const juce::File& wav);

    juce::StringArray filesInDir() const;

    juce::File dir;
};

// Largest |ITU stereo fold of a file's bed - source|, with the fold taken from the file's
// speaker positions (its channel mask), and a mono bed compared with the source's mono sum.
double foldError(const juce::AudioBuffer<float>& bed, std::uint32_t channelMask,
                 const juce::AudioBuffer<float>& source);

bool isSilent(const juce::AudioBuffer<float>& audio);

} // namespace skyfold::test
