#include "output/WavWriter.h"

#include "FrameTranspose.h"
#include "output/PcmWord.h"

#include <algorithm>
#include <cstring>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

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
constexpr std::uint64_t riffLimit = std::numeric_limits<std::uint32_t>::max();

// A chunk's body is padded to an even length.
bool writeChunk(juce::OutputStream& out, const RiffChunk& chunk)
{
    const auto size = chunk.body.getSize();
    return out.write(chunk.id.data(), 4) && out.writeInt(static_cast<int>(size)) &&
           out.write(chunk.body.getData(), size) && ((size & 1) == 0 || out.writeByte(0));
}

void storeFloat(float sample, char* dest)
{
    std::uint32_t word = 0;
    std::memcpy(&word, &sample, sizeof(word));
    word = juce::ByteOrder::swapIfBigEndian(word);
    std::memcpy(dest, &word, sizeof(word));
}

void store24(float sample, char* dest)
{
    juce::ByteOrder::littleEndian24BitToChars(toPcm<24>(sample), dest);
}

void store16(float sample, char* dest)
{
    const auto word =
        juce::ByteOrder::swapIfBigEndian(static_cast<std::uint16_t>(toPcm<16>(sample)));
    std::memcpy(dest, &word, sizeof(word));
}

#if defined(__SSE2__) || defined(_M_X64)
// toPcm of four samples at once, in the same double operations: minpd and maxpd keep their first
// operand only where it compares below (above) the bound, so NaN goes to full scale as there.
template <int bits> __m128i toPcmFour(__m128 samples)
{
    auto half = [](__m128d x)
    {
        const __m128d clipped = _mm_max_pd(_mm_min_pd(x, _mm_set1_pd(1.0)), _mm_set1_pd(-1.0));
        const __m128d rounded =
            _mm_sub_pd(_mm_add_pd(_mm_mul_pd(clipped, _mm_set1_pd(pcmScale<bits>)),
                                  _mm_set1_pd(pcmRoundingShift)),
                       _mm_set1_pd(pcmRoundingShift));
        return _mm_cvttpd_epi32(_mm_min_pd(rounded, _mm_set1_pd(pcmScale<bits> - 1.0)));
    };
    const __m128i low = half(_mm_cvtps_pd(samples));
    const __m128i high = half(_mm_cvtps_pd(_mm_movehl_ps(samples, samples)));
    return _mm_unpacklo_epi64(low, high);
}

void storeFourFloats(const float* samples, char* dest)
{
    std::memcpy(dest, samples, 4 * sizeof(float));
}

void storeFour16(const float* samples, char* dest)
{
    const __m128i words = toPcmFour<16>(_mm_loadu_ps(samples));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dest), _mm_packs_epi32(words, words));
}

void storeFour24(const float* samples, char* dest)
{
    alignas(16) std::int32_t words[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(words), toPcmFour<24>(_mm_loadu_ps(samples)));
    for (int k = 0; k < 4; ++k)
        juce::ByteOrder::littleEndian24BitToChars(words[k], dest + 3 * k);
}
#else
// Elsewhere every sample goes on its own: nothing takes four at once.
constexpr std::nullptr_t storeFourFloats = nullptr;
constexpr std::nullptr_t storeFour16 = nullptr;
constexpr std::nullptr_t storeFour24 = nullptr;
#endif

// Frames `first` to `end`, each frame's channels side by side, `bytes` to a sample (the machine
// is little-endian). Four channels of four frames at a time go through one register transpose
// and are stored four samples at once; the channels and frames left over go one by one.
template <int bytes, typename StoreFour, typename Store>
void interleave(const float* const* channels, int numChannels, int first, int end, char* dest,
                [[maybe_unused]] StoreFour storeFour, Store store)
{
    const auto frameBytes = static_cast<size_t>(numChannels) * bytes;
    int ch = 0;
#if defined(__SSE2__) || defined(_M_X64)
    for (; ch + 4 <= numChannels; ch += 4)
    {
        char* frame = dest + static_cast<size_t>(ch) * bytes;
        int i = first;
        for (; i + 4 <= end; i += 4)
        {
            alignas(16) float block[4][4];
            skyfold::dsp::transpose4x4({channels[ch] + i, channels[ch + 1] + i,
                                        channels[ch + 2] + i, channels[ch + 3] + i},
                                       {block[0], block[1], block[2], block[3]});
            for (const float* samples : block)
            {
                storeFour(samples, frame);
                frame += frameBytes;
            }
        }
        for (; i < end; ++i, frame += frameBytes)
            for (int k = 0; k < 4; ++k)
                store(channels[ch + k][i], frame + k * bytes);
    }
#endif
    for (; ch < numChannels; ++ch)
        for (int i = first; i < end; ++i)
            store(channels[ch][i], dest + static_cast<size_t>(i - first) * frameBytes +
                                       static_cast<size_t>(ch) * bytes);
}

} // namespace

std::array<char, 4> chunkId(const char* text)
{
    std::array<char, 4> id{' ', ' ', ' ', ' '};
    std::memcpy(id.data(), text, std::min<size_t>(4, std::strlen(text)));
    return id;
}

WavWriter::WavWriter(juce::OutputStream& stream, double rate, int channels, std::uint32_t mask,
                     int bits, LargeFile largeFile, std::vector<RiffChunk> leadingChunks)
    : out(stream), sampleRate(rate), numChannels(channels), channelMask(mask), bitsPerSample(bits),
      large(largeFile), leading(std::move(leadingChunks)), headerStart(stream.getPosition())
{
    writeHeader(0);
}

// `riffSize` is what follows the RIFF size field; above the RIFF limit the file takes its large
// form, with its sizes in the ds64 chunk.
void WavWriter::writeHeader(std::uint64_t riffSize)
{
    const int bytesPerFrame = numChannels * bitsPerSample / 8;
    const bool rf64 = riffSize > riffLimit;

    out.write(rf64 ? (large == LargeFile::bw64 ? "BW64" : "RF64") : "RIFF", 4);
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

    for (const auto& chunk : leading)
        writeChunk(out, chunk);

    out.write("data", 4);
    out.writeInt(rf64 ? -1 : static_cast<int>(dataBytes));
}

bool WavWriter::write(const float* const* channels, int numSamples)
{
    // A piece at a time, small enough that the converted bytes are still in the cache when
    // they are handed to the stream.
    constexpr int pieceBytes = 1 << 17;
    const int bytesPerFrame = numChannels * bitsPerSample / 8;
    const int pieceFrames = std::max(1, pieceBytes / bytesPerFrame);
    scratch.resize(static_cast<size_t>(std::min(numSamples, pieceFrames) * bytesPerFrame));
    for (int start = 0; start < numSamples; start += pieceFrames)
    {
        const int frames = std::min(pieceFrames, numSamples - start);
        char* const dest = scratch.data();
        const int last = start + frames;
        switch (bitsPerSample)
        {
            case 16:
                interleave<2>(channels, numChannels, start, last, dest, storeFour16, store16);
                break;
            case 24:
                interleave<3>(channels, numChannels, start, last, dest, storeFour24, store24);
                break;
            default:
                interleave<4>(channels, numChannels, start, last, dest, storeFourFloats,
                              storeFloat);
                break;
        }
        const auto bytes = static_cast<size_t>(frames * bytesPerFrame);
        dataBytes += bytes;
        numFrames += static_cast<std::uint64_t>(frames);
        if (!out.write(scratch.data(), bytes))
            return false;
    }
    return true;
}

bool WavWriter::finish(const std::vector<RiffChunk>& trailing)
{
    if ((dataBytes & 1) != 0 && !out.writeByte(0))
        return false;
    for (const auto& chunk : trailing)
        if (!writeChunk(out, chunk))
            return false;
    const auto end = out.getPosition();
    if (!out.setPosition(headerStart))
        return false;
    writeHeader(static_cast<std::uint64_t>(end - headerStart) - 8);
    const bool ok = out.setPosition(end);
    out.flush();
    return ok;
}

} // namespace skyfold::render
