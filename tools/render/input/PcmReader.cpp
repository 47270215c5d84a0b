#include "input/PcmReader.h"

#include <cstring>

namespace skyfold::render
{
namespace
{

using namespace juce;

constexpr int framesPerRead = 4096;

// Interleaved samples of `channels` channels to one buffer per destination channel.
template <typename DestFormat, typename SourceFormat, typename Endianness, typename Dest>
void convertSamples(Dest* const* dest, int numDest, int offset, const void* source, int channels,
                    int frames)
{
    using DestType = AudioData::Pointer<DestFormat, AudioData::NativeEndian,
                                        AudioData::NonInterleaved, AudioData::NonConst>;
    using SourceType =
        AudioData::Pointer<SourceFormat, Endianness, AudioData::Interleaved, AudioData::Const>;
    for (int ch = 0; ch < numDest; ++ch)
        if (dest[ch] != nullptr)
            DestType(dest[ch] + offset)
                .convertSamples(
                    SourceType(addBytesToPointer(source, std::min(ch, channels - 1) *
                                                             SourceType::getBytesPerSample()),
                               channels),
                    frames);
}

// Integers of any word size, left-justified to 32 bits as the framework's readers give them.
template <typename Endianness>
void readIntegers(int bytes, int* const* dest, int numDest, int offset, const void* source,
                  int channels, int frames)
{
    switch (bytes)
    {
        case 1:
            return convertSamples<AudioData::Int32, AudioData::Int8, Endianness>(
                dest, numDest, offset, source, channels, frames);
        case 2:
            return convertSamples<AudioData::Int32, AudioData::Int16, Endianness>(
                dest, numDest, offset, source, channels, frames);
        case 3:
            return convertSamples<AudioData::Int32, AudioData::Int24, Endianness>(
                dest, numDest, offset, source, channels, frames);
        default:
            return convertSamples<AudioData::Int32, AudioData::Int32, Endianness>(
                dest, numDest, offset, source, channels, frames);
    }
}

// 32-bit floats through the framework; 64-bit ones, which it does not read, narrowed here.
template <typename Endianness>
void readFloats(int bytes, int* const* dest, int numDest, int offset, const void* source,
                int channels, int frames)
{
    auto* const* floats = reinterpret_cast<float* const*>(dest);
    if (bytes == 4)
        return convertSamples<AudioData::Float32, AudioData::Float32, Endianness>(
            floats, numDest, offset, source, channels, frames);
    constexpr bool bigEndian = std::is_same_v<Endianness, AudioData::BigEndian>;
    for (int ch = 0; ch < numDest; ++ch)
    {
        if (floats[ch] == nullptr)
            continue;
        const auto* from = static_cast<const char*>(source) + std::min(ch, channels - 1) * 8;
        for (int i = 0; i < frames; ++i, from += channels * 8)
        {
            juce::uint64 word = 0;
            std::memcpy(&word, from, 8);
            word =
                bigEndian ? ByteOrder::swapIfLittleEndian(word) : ByteOrder::swapIfBigEndian(word);
            double value = 0.0;
            std::memcpy(&value, &word, 8);
            floats[ch][offset + i] = static_cast<float>(value);
        }
    }
}

} // namespace

PcmReader::PcmReader(const RegularFile& file, const InputLayout& fileLayout, juce::int64 frames)
    : juce::AudioFormatReader(nullptr, fileLayout.format), input(file), layout(fileLayout),
      scratch(static_cast<size_t>(framesPerRead * fileLayout.frameBytes()))
{
    sampleRate = layout.sampleRate;
    numChannels = static_cast<unsigned>(layout.channels);
    bitsPerSample = static_cast<unsigned>(layout.bits);
    lengthInSamples = frames;
    usesFloatingPointData = layout.encoding == SampleEncoding::floatLittle ||
                            layout.encoding == SampleEncoding::floatBig;
}

bool PcmReader::readSamples(int* const* destChannels, int numDestChannels,
                            int startOffsetInDestBuffer, juce::int64 startSampleInFile,
                            int numSamples)
{
    const int frameBytes = layout.frameBytes();
    while (numSamples > 0)
    {
        const auto left = std::max<juce::int64>(0, lengthInSamples - startSampleInFile);
        const int frames =
            static_cast<int>(std::min<juce::int64>({numSamples, framesPerRead, left}));
        if (frames == 0)
        {
            // Past the end: silence, as the framework's readers give.
            for (int ch = 0; ch < numDestChannels; ++ch)
                if (destChannels[ch] != nullptr)
                    std::fill_n(destChannels[ch] + startOffsetInDestBuffer, numSamples, 0);
            return true;
        }
        const auto bytes = static_cast<size_t>(frames * frameBytes);
        if (input.readAt(layout.dataOffset + startSampleInFile * frameBytes, scratch.data(),
                         bytes) != bytes)
            return false; // the file shrank under the render
        convert(destChannels, numDestChannels, startOffsetInDestBuffer, frames);
        startOffsetInDestBuffer += frames;
        startSampleInFile += frames;
        numSamples -= frames;
    }
    return true;
}

void PcmReader::convert(int* const* dest, int numDest, int offset, int frames) const
{
    const void* source = scratch.data();
    const int channels = layout.channels;
    const int bytes = layout.containerBytes;
    switch (layout.encoding)
    {
        case SampleEncoding::unsigned8:
            return convertSamples<AudioData::Int32, AudioData::UInt8, AudioData::LittleEndian>(
                dest, numDest, offset, source, channels, frames);
        case SampleEncoding::signedLittle:
            return readIntegers<AudioData::LittleEndian>(bytes, dest, numDest, offset, source,
                                                         channels, frames);
        case SampleEncoding::signedBig:
            return readIntegers<AudioData::BigEndian>(bytes, dest, numDest, offset, source,
                                                      channels, frames);
        case SampleEncoding::floatLittle:
            return readFloats<AudioData::LittleEndian>(bytes, dest, numDest, offset, source,
                                                       channels, frames);
        case SampleEncoding::floatBig:
            return readFloats<AudioData::BigEndian>(bytes, dest, numDest, offset, source, channels,
                                                    frames);
        case SampleEncoding::flac:
            return;
    }
}

} // namespace skyfold::render
