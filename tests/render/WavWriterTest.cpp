#include "output/WavWriter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{

using skyfold::render::WavWriter;

constexpr int headerBytes = 104; // RIFF, JUNK (the RF64 sizes), fmt and data chunk headers

// Samples that test the encodings' edges on every channel: silence of both signs, full scale
// and beyond, the halfway points between PCM steps, tiny and huge values, then a long run of
// pseudo-random ones, so a write spans several of the writer's pieces.
std::vector<std::vector<float>> hardSamples(int numChannels)
{
    std::vector<float> edges{0.0f,
                             -0.0f,
                             1.0f,
                             -1.0f,
                             1.0000001f,
                             -1.0000001f,
                             2.0f,
                             -2.0f,
                             1000.0f,
                             -1000.0f,
                             1.0e-30f,
                             -1.0e-30f,
                             1.0e-40f,
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::max()};
    for (const double step : {1.0 / 32768.0, 1.0 / 8388608.0})
        for (const double k : {0.0, 1.0, 2.0, -1.0, -2.0, 100.0, -101.0, 32766.0, -32767.0})
            for (const double half : {0.5, -0.5})
                for (const float nudge : {-1.0f, 0.0f, 1.0f})
                {
                    const auto value = static_cast<float>((k + half) * step);
                    edges.push_back(std::nextafter(value, nudge * 2.0f));
                }
    std::vector<std::vector<float>> channels((size_t)numChannels);
    juce::Random random(16);
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto& samples = channels[(size_t)ch];
        samples.assign(edges.begin() + ch, edges.end());
        samples.insert(samples.end(), edges.begin(), edges.begin() + ch);
        for (int i = 0; i < 30000; ++i)
            samples.push_back((random.nextFloat() - 0.5f) * 3.0f);
    }
    return channels;
}

// The same samples interleaved by the framework's own converter: the float reference.
std::vector<char> frameworkFloatBytes(const float* const* channels, int numChannels, int numSamples)
{
    using namespace juce;
    using Source = AudioData::Format<AudioData::Float32, AudioData::NativeEndian>;
    using Dest = AudioData::Format<AudioData::Float32, AudioData::LittleEndian>;
    std::vector<char> bytes((size_t)(numSamples * numChannels * 4));
    AudioData::interleaveSamples(
        AudioData::NonInterleavedSource<Source>{channels, numChannels},
        AudioData::InterleavedDest<Dest>{reinterpret_cast<float*>(bytes.data()), numChannels},
        numSamples);
    return bytes;
}

// PCM as a word of `bits` bits holds it: the sample (NaN as +1) within -1 ... +1, times
// 2^(bits-1), to the nearest code with halves to the even one, the top code for +1.
std::vector<char> roundedPcmBytes(const float* const* channels, int numChannels, int numSamples,
                                  int bits)
{
    const double scale = std::ldexp(1.0, bits - 1);
    std::vector<char> bytes;
    for (int i = 0; i < numSamples; ++i)
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const float x = channels[ch][i];
            const double clipped = std::isnan(x) ? 1.0 : std::clamp<double>(x, -1.0, 1.0);
            const auto code =
                static_cast<std::int32_t>(std::min(std::nearbyint(clipped * scale), scale - 1.0));
            for (int b = 0; b < bits / 8; ++b)
                bytes.push_back(
                    static_cast<char>((static_cast<std::uint32_t>(code) >> (8 * b)) & 0xff));
        }
    return bytes;
}

// Channel counts below, at and beyond the four the float writer takes side by side.
TEST(WavWriter, FloatIsStoredAsItIsAndPcmRoundedToItsWordLength)
{
    for (const int numChannels : {3, 6, 12})
    {
        const auto samples = hardSamples(numChannels);
        std::vector<const float*> channels;
        for (const auto& channel : samples)
            channels.push_back(channel.data());
        const int length = static_cast<int>(samples[0].size());

        struct Case
        {
            int bits;
            std::vector<char> expected;
        };
        const Case cases[] = {{16, roundedPcmBytes(channels.data(), numChannels, length, 16)},
                              {24, roundedPcmBytes(channels.data(), numChannels, length, 24)},
                              {32, frameworkFloatBytes(channels.data(), numChannels, length)}};
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << numChannels << " channels, " << c.bits << " bits");
            juce::MemoryOutputStream stream;
            WavWriter writer(stream, 48000.0, numChannels, 0x7, c.bits);
            // Two writes of uneven length: where one ends the next goes on.
            ASSERT_TRUE(writer.write(channels.data(), 7));
            std::vector<const float*> rest;
            for (const float* channel : channels)
                rest.push_back(channel + 7);
            ASSERT_TRUE(writer.write(rest.data(), length - 7));
            ASSERT_TRUE(writer.finish());

            ASSERT_GE(stream.getDataSize(), headerBytes + c.expected.size());
            const auto* data = static_cast<const char*>(stream.getData()) + headerBytes;
            size_t firstDifference = 0;
            while (firstDifference < c.expected.size() &&
                   data[firstDifference] == c.expected[firstDifference])
                ++firstDifference;
            EXPECT_EQ(firstDifference, c.expected.size())
                << "first differing byte is in frame "
                << firstDifference / (size_t)(numChannels * c.bits / 8);
        }
    }
}

} // namespace
