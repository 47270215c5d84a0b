#include "CraftedAudio.h"

#include <cmath>
#include <cstring>

namespace skyfold::test
{
namespace
{

class ByteWriter
{
public:
    void text(const char* id) { out.write(id, 4); }
    void le(std::uint64_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out.writeByte(static_cast<char>(value >> (8 * i)));
    }
    void be(std::uint64_t value, int bytes)
    {
        for (int i = bytes; i-- > 0;)
            out.writeByte(static_cast<char>(value >> (8 * i)));
    }
    void raw(const void* data, size_t size) { out.write(data, size); }
    juce::MemoryBlock take()
    {
        out.flush();
        return out.getMemoryBlock();
    }

private:
    juce::MemoryOutputStream out;
};

// A quiet two-tone signal, the same on every call.
double signal(int channel, int frame)
{
    return 0.4 * std::sin(0.0571 * frame + channel) + 0.1 * std::sin(0.0031 * frame);
}

// One sample of `bits` significant bits, left-justified in a word of `bytes` bytes, as the
// word's value; `expected` gets what it decodes to.
std::int64_t integerSample(double value, int bits, int bytes, float& expected)
{
    const double scale = std::ldexp(1.0, bits - 1);
    const auto q = static_cast<std::int64_t>(std::round(value * scale));
    expected = static_cast<float>(static_cast<double>(q) / scale);
    return q * (std::int64_t{1} << (bytes * 8 - bits));
}

// Interleaved sample data in the given encoding, with the decoded samples.
void writeSamples(ByteWriter& out, juce::AudioBuffer<float>& decoded, int bits, int bytes,
                  bool isFloat, bool bigEndian, bool unsigned8)
{
    for (int i = 0; i < decoded.getNumSamples(); ++i)
        for (int ch = 0; ch < decoded.getNumChannels(); ++ch)
        {
            const double value = signal(ch, i);
            float expected = 0.0f;
            std::uint64_t word = 0;
            if (isFloat)
            {
                expected = static_cast<float>(value);
                std::uint32_t narrow = 0;
                std::memcpy(&narrow, &expected, 4);
                word = narrow;
                if (bytes == 8)
                    std::memcpy(&word, &value, 8);
            }
            else
                word = static_cast<std::uint64_t>(integerSample(value, bits, bytes, expected)) +
                       (unsigned8 ? 128u : 0u);
            decoded.setSample(ch, i, expected);
            bigEndian ? out.be(word, bytes) : out.le(word, bytes);
        }
}

// The 80-bit extended float of an AIFF sample rate.
void writeExtended(ByteWriter& out, double value)
{
    int exponent = 0;
    const double mantissa = std::frexp(value, &exponent);
    out.be(value == 0.0 ? 0 : static_cast<std::uint64_t>(exponent - 1 + 16383), 2);
    out.be(static_cast<std::uint64_t>(std::ldexp(mantissa, 64)), 8);
}

} // namespace

CraftedAudio craftWav(const WavRecipe& recipe)
{
    const int container =
        recipe.containerBits != 0 ? recipe.containerBits : (recipe.bits + 7) / 8 * 8;
    const int bytes = container / 8;
    const int channelsWritten = static_cast<int>(std::min<std::uint32_t>(recipe.channels, 2));
    const bool extensible = recipe.formatTag == 0xfffe;
    const bool isFloat = (extensible ? recipe.subFormat : recipe.formatTag) == 3;
    const bool rf64 = std::strcmp(recipe.magic, "RIFF") != 0;

    CraftedAudio audio;
    audio.samples.setSize(std::max(channelsWritten, 1), recipe.frames);
    ByteWriter data;
    writeSamples(data, audio.samples, recipe.bits, bytes, isFloat, false, bytes == 1);
    const auto sampleData = data.take();

    const auto blockAlign = recipe.channels * static_cast<std::uint32_t>(bytes);
    ByteWriter out;
    out.text(recipe.magic);
    out.le(rf64 ? 0xffffffffu : 0, 4); // a RIFF size nobody should need
    out.text("WAVE");
    if (rf64)
    {
        out.text("ds64");
        out.le(28, 4);
        out.le(0, 8);
        out.le(recipe.ds64DataBytes.value_or(sampleData.getSize()), 8);
        out.le(static_cast<std::uint64_t>(recipe.frames), 8);
        out.le(0, 4);
    }
    const auto writeFormat = [&](std::uint32_t rate)
    {
        out.text("fmt ");
        out.le(extensible ? 40 : 16, 4);
        out.le(recipe.formatTag, 2);
        out.le(recipe.channels, 2);
        out.le(rate, 4);
        out.le(static_cast<std::uint64_t>(rate) * blockAlign, 4);
        out.le(blockAlign, 2);
        out.le(static_cast<std::uint64_t>(extensible ? container : recipe.bits), 2);
        if (extensible)
        {
            static const std::uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                  0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};
            out.le(22, 2);
            out.le(static_cast<std::uint64_t>(recipe.bits), 2);
            out.le(recipe.channels == 1 ? 0x4 : 0x3, 4);
            out.le(recipe.subFormat, 2);
            out.raw(tail, sizeof(tail));
        }
    };
    writeFormat(recipe.sampleRate);
    if (recipe.secondFormatRate != 0)
        writeFormat(recipe.secondFormatRate);
    out.text("data");
    out.le(recipe.claimedDataBytes.value_or(
               rf64 ? 0xffffffffu : static_cast<std::uint32_t>(sampleData.getSize())),
           4);
    out.raw(sampleData.getData(), sampleData.getSize());
    audio.bytes = out.take();
    return audio;
}

CraftedAudio craftAiff(const AiffRecipe& recipe)
{
    const int bytes = (recipe.bits + 7) / 8;
    const bool isFloat =
        recipe.compression != nullptr && (std::strcmp(recipe.compression, "fl32") == 0 ||
                                          std::strcmp(recipe.compression, "fl64") == 0);
    const bool little =
        recipe.compression != nullptr && std::strcmp(recipe.compression, "sowt") == 0;

    CraftedAudio audio;
    audio.samples.setSize(recipe.channels, recipe.frames);
    ByteWriter data;
    writeSamples(data, audio.samples, recipe.bits, bytes, isFloat, !little, false);
    const auto sampleData = data.take();

    ByteWriter out;
    out.text("FORM");
    out.be(0, 4); // a FORM size nobody should need
    out.text(recipe.compression != nullptr ? "AIFC" : "AIFF");
    out.text("COMM");
    out.be(recipe.compression != nullptr ? 24 : 18, 4);
    out.be(static_cast<std::uint64_t>(recipe.claimedChannels.value_or(recipe.channels)), 2);
    out.be(recipe.claimedFrames.value_or(static_cast<std::uint32_t>(recipe.frames)), 4);
    out.be(static_cast<std::uint64_t>(recipe.bits), 2);
    writeExtended(out, recipe.sampleRate);
    if (recipe.compression != nullptr)
    {
        out.text(recipe.compression);
        out.be(0, 2); // an empty name, padded
    }
    out.text("SSND");
    out.be(8 + sampleData.getSize(), 4);
    out.be(0, 8);
    out.raw(sampleData.getData(), sampleData.getSize());
    audio.bytes = out.take();
    return audio;
}

void patchFlacStreamInfo(const juce::File& flac, const FlacInfoPatch& patch)
{
    juce::MemoryBlock data;
    flac.loadFileAsData(data);
    // "fLaC" and the block header, then the block sizes (16 bits each) and the frame sizes (24
    // bits each) before the packed rate (20 bits), channels (3), bits (5) and length (36).
    auto* info = static_cast<std::uint8_t*>(data.getData()) + 4 + 4;
    for (int at = 0; patch.blockSize && at < 4; at += 2)
    {
        info[at] = static_cast<std::uint8_t>(*patch.blockSize >> 8);
        info[at + 1] = static_cast<std::uint8_t>(*patch.blockSize);
    }
    auto* packed = info + 10;
    std::uint64_t word = 0;
    for (int i = 0; i < 8; ++i)
        word = word << 8 | packed[i];
    const auto set = [&word](int shift, std::uint64_t mask, std::uint64_t value)
    { word = (word & ~(mask << shift)) | (value & mask) << shift; };
    if (patch.sampleRate)
        set(44, 0xfffff, *patch.sampleRate);
    if (patch.channels)
        set(41, 0x7, static_cast<std::uint64_t>(*patch.channels - 1));
    if (patch.totalSamples)
        set(0, 0xfffffffff, *patch.totalSamples);
    for (int i = 8; i-- > 0; word >>= 8)
        packed[i] = static_cast<std::uint8_t>(word);
    flac.replaceWithData(data.getData(), data.getSize());
}

} // namespace skyfold::test
