#include "WavWriter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>

namespace skyfold::render
{
namespace
{

constexpr std::uint16_t formatExtensible = 0xfffe;
constexpr std::uint32_t pcmSubFormat = 1;
constexpr std::uint32_t floatSubFormat = 3;
// The tail shared by the KSDATAFORMAT_SUBTYPE GUIDs after their first four bytes.
constexpr std::uint8_t subFormatGuidTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                                0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};
// A 28-byte chunk after "WAVE" holds the RF64 sizes; it stays "JUNK" in a plain RIFF file.
constexpr int ds64Size = 28;
constexpr int fmtSize = 40;
constexpr juce::int64 headerSize = 12 + 8 + ds64Size + 8 + fmtSize + 8;

template <typename SampleFormat>
void interleave(const float* const* channels, int numChannels, void* dest, int numSamples)
{
    using namespace juce;
    using Source = AudioData::Format<AudioData::Float32, AudioData::NativeEndian>;
    using Dest = AudioData::Format<SampleFormat, AudioData::LittleEndian>;
    using DestData = typename AudioData::InterleavedDest<Dest>::DataType;
    AudioData::interleaveSamples(
        AudioData::NonInterleavedSource<Source>{channels, numChannels},
        AudioData::InterleavedDest<Dest>{static_cast<DestData>(dest), numChannels}, numSamples);
}

} // namespace

WavWriter::WavWriter(juce::OutputStream& stream, double rate, int channels, std::uint32_t mask,
                     int bits)
    : out(stream), sampleRate(rate), numChannels(channels), channelMask(mask), bitsPerSample(bits),
      headerStart(stream.getPosition())
{
    writeHeader(false);
}

void WavWriter::writeHeader(bool rf64)
{
    const int bytesPerFrame = numChannels * bitsPerSample / 8;
    const std::uint64_t padded = dataBytes + (dataBytes & 1);
    const std::uint64_t riffSize = static_cast<std::uint64_t>(headerSize) - 8 + padded;

    out.write(rf64 ? "RF64" : "RIFF", 4);
    out.writeInt(rf64 ? -1 : static_cast<int>(riffSize));
    out.write("WAVE", 4);

    out.write(rf64 ? "ds64" : "JUNK", 4);
    out.writeInt(ds64Size);
    out.writeInt64(rf64 ? static_cast<juce::int64>(riffSize) : 0);
    out.writeInt64(rf64 ? static_cast<juce::int64>(dataBytes) : 0);
    out.writeInt64(rf64 ? static_cast<juce::int64>(numFrames) : 0);
    out.writeInt(0); // no table of other chunk sizes

    out.write("fmt ", 4);
    out.writeInt(fmtSize);
    out.writeShort(static_cast<short>(formatExtensible));
    out.writeShort(static_cast<short>(numChannels));
    out.writeInt(juce::roundToInt(sampleRate));
    out.writeInt(juce::roundToInt(sampleRate) * bytesPerFrame);
    out.writeShort(static_cast<short>(bytesPerFrame));
    out.writeShort(static_cast<short>(bitsPerSample));
    out.writeShort(22); // size of the extension
    out.writeShort(static_cast<short>(bitsPerSample));
    out.writeInt(static_cast<int>(channelMask));
    out.writeInt(static_cast<int>(bitsPerSample == 32 ? floatSubFormat : pcmSubFormat));
    out.write(subFormatGuidTail, sizeof(subFormatGuidTail));

    out.write("data", 4);
    out.writeInt(rf64 ? -1 : static_cast<int>(dataBytes));
}

bool WavWriter::write(const float* const* channels, int numSamples)
{
    const size_t bytes =
        static_cast<size_t>(numSamples) * (size_t)numChannels * (size_t)(bitsPerSample / 8);
    scratch.resize(bytes);
    switch (bitsPerSample)
    {
        case 16:
            interleave<juce::AudioData::Int16>(channels, numChannels, scratch.data(), numSamples);
            break;
        case 24:
            interleave<juce::AudioData::Int24>(channels, numChannels, scratch.data(), numSamples);
            break;
        default:
            interleave<juce::AudioData::Float32>(channels, numChannels, scratch.data(), numSamples);
            break;
    }
    dataBytes += bytes;
    numFrames += static_cast<std::uint64_t>(numSamples);
    return out.write(scratch.data(), bytes);
}

bool WavWriter::finish()
{
    if ((dataBytes & 1) != 0 && !out.writeByte(0))
        return false;
    const bool rf64 = static_cast<std::uint64_t>(headerSize) - 8 + dataBytes + (dataBytes & 1) >
                      std::numeric_limits<std::uint32_t>::max();
    const auto end = out.getPosition();
    if (!out.setPosition(headerStart))
        return false;
    writeHeader(rf64);
    const bool ok = out.setPosition(end);
    out.flush();
    return ok;
}

} // namespace skyfold::render
