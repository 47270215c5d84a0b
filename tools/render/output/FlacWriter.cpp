#include "output/FlacWriter.h"

#include "output/PcmWord.h"

#include <FLAC/metadata.h>
#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>

namespace skyfold::render
{

struct FlacWriter::Encoder
{
    juce::OutputStream& out;
    FLAC__StreamEncoder* flac = FLAC__stream_encoder_new();
    FLAC__StreamMetadata* comments = nullptr;
    bool ok = false;

    explicit Encoder(juce::OutputStream& stream) : out(stream) {}

    ~Encoder()
    {
        if (flac != nullptr)
            FLAC__stream_encoder_delete(flac);
        if (comments != nullptr)
            FLAC__metadata_object_delete(comments);
    }

    static FLAC__StreamEncoderWriteStatus write(const FLAC__StreamEncoder*, const FLAC__byte* data,
                                                size_t bytes, unsigned, unsigned, void* self)
    {
        return static_cast<Encoder*>(self)->out.write(data, bytes)
                   ? FLAC__STREAM_ENCODER_WRITE_STATUS_OK
                   : FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    }

    static FLAC__StreamEncoderSeekStatus seek(const FLAC__StreamEncoder*, FLAC__uint64 offset,
                                              void* self)
    {
        return static_cast<Encoder*>(self)->out.setPosition(static_cast<juce::int64>(offset))
                   ? FLAC__STREAM_ENCODER_SEEK_STATUS_OK
                   : FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
    }

    static FLAC__StreamEncoderTellStatus tell(const FLAC__StreamEncoder*, FLAC__uint64* offset,
                                              void* self)
    {
        *offset = static_cast<FLAC__uint64>(static_cast<Encoder*>(self)->out.getPosition());
        return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
    }
};

FlacWriter::FlacWriter(juce::OutputStream& stream, double sampleRate, int channels,
                       std::uint32_t channelMask, int bits)
    : encoder(std::make_unique<Encoder>(stream)), numChannels(channels), bitsPerSample(bits)
{
    auto* flac = encoder->flac;
    if (flac == nullptr || channels < 1 || channels > maxFlacChannels || (bits != 16 && bits != 24))
        return;
    encoder->comments = FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT);
    // Written as the flac tool writes it, so its decoder gives the WAV it writes this mask.
    const auto mask = "0x" + juce::String::toHexString(static_cast<juce::int64>(channelMask))
                                 .toUpperCase()
                                 .paddedLeft('0', 4);
    FLAC__StreamMetadata_VorbisComment_Entry entry{};
    const bool described =
        encoder->comments != nullptr &&
        FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair(
            &entry, "WAVEFORMATEXTENSIBLE_CHANNEL_MASK", mask.toRawUTF8()) &&
        FLAC__metadata_object_vorbiscomment_append_comment(encoder->comments, entry, false);
    FLAC__StreamMetadata* metadata[] = {encoder->comments};
    encoder->ok =
        described && FLAC__stream_encoder_set_channels(flac, static_cast<unsigned>(channels)) &&
        FLAC__stream_encoder_set_bits_per_sample(flac, static_cast<unsigned>(bits)) &&
        FLAC__stream_encoder_set_sample_rate(flac,
                                             static_cast<unsigned>(juce::roundToInt(sampleRate))) &&
        FLAC__stream_encoder_set_compression_level(flac, 5) &&
        FLAC__stream_encoder_set_metadata(flac, metadata, 1) &&
        FLAC__stream_encoder_init_stream(flac, Encoder::write, Encoder::seek, Encoder::tell,
                                         nullptr,
                                         encoder.get()) == FLAC__STREAM_ENCODER_INIT_STATUS_OK;
}

FlacWriter::~FlacWriter() = default;

bool FlacWriter::write(const float* const* channels, int numSamples)
{
    if (!encoder->ok)
        return false;
    constexpr int pieceFrames = 4096;
    interleaved.resize(static_cast<size_t>(std::min(numSamples, pieceFrames) * numChannels));
    for (int start = 0; start < numSamples; start += pieceFrames)
    {
        const int frames = std::min(pieceFrames, numSamples - start);
        auto* dest = interleaved.data();
        for (int i = start; i < start + frames; ++i)
            for (int ch = 0; ch < numChannels; ++ch)
                *dest++ =
                    bitsPerSample == 16 ? toPcm<16>(channels[ch][i]) : toPcm<24>(channels[ch][i]);
        if (!FLAC__stream_encoder_process_interleaved(encoder->flac, interleaved.data(),
                                                      static_cast<unsigned>(frames)))
            return false;
    }
    return true;
}

bool FlacWriter::finish()
{
    return encoder->ok && FLAC__stream_encoder_finish(encoder->flac) != 0;
}

namespace
{

// Decodes nothing but what a seek needs; errors only count.
struct CompletenessCheck
{
    FLAC__uint64 totalSamples = 0;
    bool failed = false;

    static FLAC__StreamDecoderWriteStatus write(const FLAC__StreamDecoder*, const FLAC__Frame*,
                                                const FLAC__int32* const[], void*)
    {
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    static void metadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* self)
    {
        if (block->type == FLAC__METADATA_TYPE_STREAMINFO)
            static_cast<CompletenessCheck*>(self)->totalSamples =
                block->data.stream_info.total_samples;
    }

    static void error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* self)
    {
        static_cast<CompletenessCheck*>(self)->failed = true;
    }
};

} // namespace

bool isCompleteFlac(const juce::File& file)
{
    auto* decoder = FLAC__stream_decoder_new();
    if (decoder == nullptr)
        return false;
    CompletenessCheck check;
    bool complete = false;
    if (FLAC__stream_decoder_init_file(decoder, file.getFullPathName().toRawUTF8(),
                                       CompletenessCheck::write, CompletenessCheck::metadata,
                                       CompletenessCheck::error,
                                       &check) == FLAC__STREAM_DECODER_INIT_STATUS_OK &&
        FLAC__stream_decoder_process_until_end_of_metadata(decoder) && check.totalSamples > 0)
        complete =
            FLAC__stream_decoder_seek_absolute(decoder, check.totalSamples - 1) && !check.failed;
    FLAC__stream_decoder_delete(decoder);
    return complete;
}

} // namespace skyfold::render
