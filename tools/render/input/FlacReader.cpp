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

// Room for the largest block any FLAC frame may hold, whatever the stream header says.
FlacReader::FlacReader()
    : juce::AudioFormatReader(nullptr, "FLAC file"),
      frame(2, std::vector<int>(FLAC__MAX_BLOCK_SIZE))
{
}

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
    reader.statedMinBlock = static_cast<int>(info.min_blocksize);
    reader.statedMaxBlock = static_cast<int>(info.max_blocksize);
    reader.hasStreamInfo = true;
}

FLAC__StreamDecoderWriteStatus FlacReader::onFrame(const FLAC__StreamDecoder*,
                                                   const FLAC__Frame* decoded,
                                                   const FLAC__int32* const buffer[], void* self)
{
    auto& reader = *static_cast<FlacReader*>(self);
    const auto& header = decoded->header;
    if (reader.counting)
        return reader.count(header) ? FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE
                                    : FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    if (header.channels != static_cast<unsigned>(reader.numChannels) ||
        header.blocksize > reader.frame.front().size())
    {
        reader.failed = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    reader.frameStart =
        reader.placedInOrder ? reader.frameStart + reader.frameLength : firstSample(header);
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

bool FlacReader::count(const FLAC__FrameHeader& header)
{
    // A frame after an error is not counted: the stream is followed only as far as it decodes.
    if (failed)
        return false;
    if (counted.frameChannels == 0)
    {
        counted.frameRate = header.sample_rate;
        counted.frameChannels = static_cast<int>(header.channels);
    }
    counted.ratesAgree = counted.ratesAgree && header.sample_rate == counted.frameRate;
    counted.largestBlock = std::max(counted.largestBlock, static_cast<int>(header.blocksize));
    counted.frames = placedInOrder
                         ? counted.frames + header.blocksize
                         : std::max(counted.frames, firstSample(header) + header.blocksize);
    return true;
}

FlacReader::Survey FlacReader::survey(juce::int64 statedLength)
{
    counting = true;
    counted = {};
    failed = false;
    FLAC__stream_decoder_process_single(decoder); // the first frame
    // A first block larger than the header allows, or unlike the one size it states for a
    // stream of more than one block: every position taken from the header would be wrong.
    const int first = counted.largestBlock;
    placedInOrder =
        first > statedMaxBlock || (statedMinBlock == statedMaxBlock && first != statedMaxBlock &&
                                   (statedLength <= 0 || statedLength > first));
    const bool reachedStatedEnd =
        !placedInOrder && statedLength > 0 && !failed &&
        FLAC__stream_decoder_seek_absolute(decoder, static_cast<FLAC__uint64>(statedLength - 1)) &&
        !failed;
    if (reachedStatedEnd)
    {
        // Whatever decodes after the stated end is there as well; an error there (a tag
        // appended to the file) does not take from what was promised.
        while (FLAC__stream_decoder_get_state(decoder) != FLAC__STREAM_DECODER_END_OF_STREAM &&
               FLAC__stream_decoder_process_single(decoder) && !failed)
        {
        }
        counted.frames = std::max(counted.frames, statedLength);
    }
    else
    {
        counted = {};
        failed = false;
        FLAC__stream_decoder_reset(decoder);
        FLAC__stream_decoder_process_until_end_of_stream(decoder);
        counted.damaged = failed;
    }
    counting = false;
    failed = false;
    frameStart = frameLength = 0;
    if (!FLAC__stream_decoder_reset(decoder) ||
        !FLAC__stream_decoder_process_until_end_of_metadata(decoder))
        failed = true;
    auto result = counted;
    result.damaged = result.damaged || failed;
    return result;
}

void FlacReader::follow(double rate, int channels, juce::int64 frames)
{
    sampleRate = rate;
    numChannels = static_cast<unsigned>(channels);
    lengthInSamples = frames;
}

bool FlacReader::decodeFrameHolding(juce::int64 sample)
{
    const bool sequential = sample == frameStart + frameLength;
    if (!sequential && placedInOrder)
        return false;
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
