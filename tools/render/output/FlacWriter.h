#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace skyfold::render
{

// FLAC holds at most eight channels.
constexpr int maxFlacChannels = 8;

// Writes a FLAC stream of 16- or 24-bit samples with libFLAC. The speakers are named by the
// WAVEFORMATEXTENSIBLE_CHANNEL_MASK Vorbis comment, which FLAC decoders restore into the WAV
// they write; the stream's length and checksum are filled in when it is finished.
class FlacWriter
{
public:
    FlacWriter(juce::OutputStream& stream, double sampleRate, int numChannels,
               std::uint32_t channelMask, int bitsPerSample);
    ~FlacWriter();

    FlacWriter(const FlacWriter&) = delete;
    FlacWriter& operator=(const FlacWriter&) = delete;

    // False when the encoder could not be set up, or on a write error.
    bool write(const float* const* channels, int numSamples);
    bool finish();

private:
    struct Encoder;
    std::unique_ptr<Encoder> encoder;
    const int numChannels;
    const int bitsPerSample;
    std::vector<std::int32_t> interleaved;
};

// A FLAC stream finished as the writer finishes it: its STREAMINFO states its length, and the
// decoder reaches its last sample.
bool isCompleteFlac(const juce::File& file);

} // namespace skyfold::render
