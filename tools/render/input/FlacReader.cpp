#include "input/FlacReader.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace skyfold::render
{

namespace
{

juce::int64 firstSample(const FLAC__FrameHeader& header)
{
    return header.number_type == FLAC__FRAME_NUMBER_TYPE_SAMPLE_NUMBER
               ? static_cast<juce::int64>(header.number.sample_number)
               : static_cast<juce::int64>(header.number.frame_number) *
                     static_cast<juce::int64>(header.blocksize);
}

} // namespace

FlacReader::FlacReader() : juce::AudioFormatReader(nullptr, "FLAC file") {}

FlacReader::~FlacReader()
{
    if (decoder != nullptr)
        FLAC__stream_decoder_delete(decoder);
}

std::unique_ptr<FlacReader> FlacReader::open(const RegularFile& input)
{
    std::unique_ptr<FlacReader> reader(new FlacReader());
    reader->decoder = FLAC__stream_decoder_new();
    if (reader->decoder == nullptr)
        return nullptr;
    // The decoder gets its own handle on the file already checked, and closes it when done.
    const int fd = dup(input.descriptor());
    FILE* const stream = fd >= 0 ? fdopen(fd, "rb") : nullptr;
    if (stream == nullptr)
    {
        if (fd >= 0)
            close(fd);
        return nullptr;
    }
    std::fseek(stream, 0, SEEK_SET);
    if (FLAC__stream_decoder_init_FILE(reader->decoder, stream, onFrame, onMetadata, onError,
                                       reader.get()) != FLAC__STREAM_DECODER_INIT_STATUS_OK ||
        !FLAC__stream_decoder_process_until_end_of_metadata(reader->decoder) ||
        !reader->hasStreamInfo || reader->failed)
        return nullptr;
    return reader;
}

void FlacReader::onMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata,
                            void* self)
{
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
        return;
    auto& reader = *static_cast<FlacReader*>(self);
    const auto& info = metadata->data.stream_info;
    reader.sampleRate = info.sample_rate;
    reader.numChannels = info.channels;
    reader.bitsPerSample = info.bits_per_sample;
    reader.lengthInSamples = static_cast<juce::int64>(info.total_samples);
    reader.usesFloatingPointData = false;
    reader.frame.assign(info.channels, std::vector<int>(info.max_blocksize));
    reader.hasStreamInfo = true;
}

FLAC__StreamDecoderWriteStatus FlacReader::onFrame(const FLAC__StreamDecoder*,
                                                   const FLAC__Frame* decoded,
                                                   const FLAC__int32* const buffer[], void* self)
{
    auto& reader = *static_cast<FlacReader*>(self);
    const auto& header = decoded->header;
    if (reader.counting)
    {
        reader.countedEnd = std::max(reader.countedEnd, firstSample(header) + header.blocksize);
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }
    if (header.channels != static_cast<unsigned>(reader.numChannels) ||
        header.blocksize > reader.frame.front().size())
    {
        reader.failed = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    reader.frameStart = firstSample(header);
    reader.frameLength = static_cast<int>(header.blocksize);
    const int shift = 32 - static_cast<int>(header.bits_per_sample);
    for (unsigned ch = 0; ch < header.channels; ++ch)
        for (unsigned i = 0; i < header.blocksize; ++i)
            reader.frame[ch][i] =
                static_cast<int>(static_cast<juce::uint32>(buffer[ch][i]) << shift);
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void FlacReader::onError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* self)
{
    static_cast<FlacReader*>(self)->failed = true;
}

juce::int64 FlacReader::framesHeld(juce::int64 statedLength)
{
    if (statedLength > 0 &&
        FLAC__stream_decoder_seek_absolute(decoder, static_cast<FLAC__uint64>(statedLength - 1)) &&
        !failed && FLAC__stream_decoder_seek_absolute(decoder, 0) && !failed)
        return statedLength;

    counting = true;
    countedEnd = 0;
    FLAC__stream_decoder_reset(decoder);
    FLAC__stream_decoder_process_until_end_of_stream(decoder);
    counting = false;
    failed = false;
    frameStart = frameLength = 0;
    if (!FLAC__stream_decoder_reset(decoder) ||
        !FLAC__stream_decoder_process_until_end_of_metadata(decoder))
        failed = true;
    return failed ? 0 : countedEnd;
}

bool FlacReader::decodeFrameHolding(juce::int64 sample)
{
    const bool sequential = sample == frameStart + frameLength;
    if (!sequential &&
        !FLAC__stream_decoder_seek_absolute(decoder, static_cast<FLAC__uint64>(sample)))
        return false;
    if (sequential && !FLAC__stream_decoder_process_single(decoder))
        return false;
    return !failed && sample >= frameStart && sample < frameStart + frameLength;
}

bool FlacReader::readSamples(int* const* destChannels, int numDestChannels,
                             int startOffsetInDestBuffer, juce::int64 startSampleInFile,
                             int numSamples)
{
    while (numSamples > 0)
    {
        const bool inFrame =
            startSampleInFile >= frameStart && startSampleInFile < frameStart + frameLength;
        if (!inFrame && !decodeFrameHolding(startSampleInFile))
        {
            for (int ch = 0; ch < numDestChannels; ++ch)
                if (destChannels[ch] != nullptr)
                    std::fill_n(destChannels[ch] + startOffsetInDestBuffer, numSamples, 0);
            return !failed && startSampleInFile >= lengthInSamples;
        }
        const int offset = static_cast<int>(startSampleInFile - frameStart);
        const int count = std::min(numSamples, frameLength - offset);
        for (int ch = 0; ch < numDestChannels; ++ch)
        {
            if (destChannels[ch] == nullptr)
                continue;
            auto* dest = destChannels[ch] + startOffsetInDestBuffer;
            if (ch < static_cast<int>(numChannels))
                std::copy_n(frame[(size_t)ch].begin() + offset, count, dest);
            else
                std::fill_n(dest, count, 0);
        }
        startOffsetInDestBuffer += count;
        startSampleInFile += count;
        numSamples -= count;
    }
    return true;
}

} // namespace skyfold::render
