#include "output/WordLength.h"
#include "output/WavWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{

using skyfold::render::Dither;
using skyfold::render::VectorUnit;
using skyfold::render::WavWriter;
using skyfold::render::WordLength;

constexpr double rate = 48000.0;
constexpr int length = 96000; // two seconds: the 1 kHz tone's harmonics fall on whole bins

// Channel 0: a 1 kHz sine at -90 dBFS. Channel 1: digital silence, then full scale of both
// signs and beyond it, then silence again.
std::vector<std::vector<float>> testSignal()
{
    std::vector<std::vector<float>> channels(2, std::vector<float>(length, 0.0f));
    const double amplitude = std::pow(10.0, -90.0 / 20.0);
    for (int i = 0; i < length; ++i)
        channels[0][(size_t)i] =
            static_cast<float>(amplitude * std::sin(2.0 * M_PI * 1000.0 * i / rate + 0.3));
    const float edges[] = {1.0f, -1.0f, 1.5f, -1.5f};
    for (int i = 0; i < 4000; ++i)
        channels[1][(size_t)(40000 + i)] = edges[i % 4];
    return channels;
}

// The WAV file of the signal's stored samples, in two calls of uneven length.
juce::MemoryBlock storedFile(int bits, Dither dither)
{
    auto channels = testSignal();
    WordLength word(bits, dither, 2, 0);
    for (int ch = 0; ch < 2; ++ch)
    {
        word.store(channels[(size_t)ch].data(), 777, ch);
        word.store(channels[(size_t)ch].data() + 777, length - 777, ch);
    }
    juce::MemoryBlock bytes;
    {
        juce::MemoryOutputStream stream(bytes, false);
        WavWriter writer(stream, rate, 2, 0x3, bits);
        const float* pointers[] = {channels[0].data(), channels[1].data()};
        EXPECT_TRUE(writer.write(pointers, length));
        EXPECT_TRUE(writer.finish());
    }
    return bytes;
}

// The file as the framework's WAV reader gives it back.
juce::AudioBuffer<float> readBack(const juce::MemoryBlock& bytes)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader(
        format.createReaderFor(new juce::MemoryInputStream(bytes, false), true));
    juce::AudioBuffer<float> audio(2, length);
    if (reader == nullptr || !reader->read(&audio, 0, length, 0, true, true))
        ADD_FAILURE() << "the framework cannot read the file back";
    return audio;
}

double binPower(const std::vector<double>& x, double frequency)
{
    std::complex<double> sum = 0.0;
    const std::complex<double> step = std::polar(1.0, -2.0 * M_PI * frequency / rate);
    std::complex<double> turn = 1.0;
    for (const double v : x)
    {
        sum += v * turn;
        turn *= step;
    }
    return std::norm(sum);
}

// The table of the word lengths and dithers: a low sine is stored without bias, with dither its
// error is noise with no harmonics of the tone, and without dither within half a step; full
// scale and silence are exact and a second run gives the same bytes.
TEST(WordLength, RoundsAndDithersWithoutBiasAndKeepsFullScaleAndSilenceExact)
{
    for (const int bits : {16, 24})
        for (const Dither dither : {Dither::tpdf, Dither::none})
        {
            const bool dithered = dither == Dither::tpdf;
            SCOPED_TRACE(testing::Message() << bits << " bits, " << (dithered ? "tpdf" : "none"));
            const auto bytes = storedFile(bits, dither);
            EXPECT_EQ(bytes, storedFile(bits, dither)) << "a second run differs";
            const auto stored = readBack(bytes);
            const auto source = testSignal();
            const double lsb = std::ldexp(1.0, 1 - bits);

            std::vector<double> error((size_t)length);
            double sum = 0.0, sumSquares = 0.0, widest = 0.0;
            for (int i = 0; i < length; ++i)
            {
                const double e = (stored.getSample(0, i) - double(source[0][(size_t)i])) / lsb;
                error[(size_t)i] = e;
                sum += e;
                sumSquares += e * e;
                widest = std::max(widest, std::abs(e));
            }
            EXPECT_LT(std::abs(sum / length), 0.01) << "mean error in LSB";
            const double rms = std::sqrt(sumSquares / length);
            if (dithered)
            {
                // Rounding plus triangular noise of +-1 LSB: a variance of 1/12 + 1/6.
                EXPECT_NEAR(rms, 0.5, 0.03);
                EXPECT_LT(widest, 1.5);
            }
            else
            {
                EXPECT_LE(widest, 0.5);
            }

            // The error's power at the tone's harmonics against its mean power over bins
            // between them.
            double noise = 0.0;
            constexpr int noiseBins = 120;
            for (int k = 0; k < noiseBins; ++k)
                noise += binPower(error, 1000.0 * (1 + k % 12) + 37.5 + 100.0 * (k / 12));
            noise /= noiseBins;
            double harmonics = 0.0;
            for (int h = 2; h <= 7; ++h)
                harmonics = std::max(harmonics, binPower(error, 1000.0 * h));
            if (dithered)
                EXPECT_LT(harmonics, 10.0 * noise) << "a harmonic stands 10 dB above the noise";
            else
                EXPECT_GT(harmonics, 100.0 * noise) << "undithered rounding shows no distortion";

            const float top = static_cast<float>(1.0 - lsb);
            const float expected[] = {top, -1.0f, top, -1.0f};
            int wrong = 0;
            for (int i = 0; i < length; ++i)
            {
                const bool edge = i >= 40000 && i < 44000;
                wrong += stored.getSample(1, i) != (edge ? expected[(i - 40000) % 4] : 0.0f);
            }
            EXPECT_EQ(wrong, 0) << "samples of full scale or silence not stored exactly";
        }
}

// On each vector unit, and stored in one call, one sample at a time or in uneven cuts, every
// sample keeps the same bits: around the middle of a step, at and beyond full scale, stretches of
// silence of either sign, and the samples that are not finite.
TEST(WordLength, StoresTheSameBitsOnEachUnitHoweverTheSamplesAreCut)
{
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> signal = {0.0f,
                                 -0.0f,
                                 1.0f,
                                 -1.0f,
                                 1.5f,
                                 -1.5f,
                                 inf,
                                 -inf,
                                 std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::denorm_min(),
                                 -1e-30f,
                                 std::nextafter(1.0f, 0.0f),
                                 std::nextafter(-1.0f, 0.0f)};
    for (const int bits : {16, 24})
        for (int k = -40; k <= 40; ++k)
            for (const float towards : {-inf, 0.0f, inf})
                signal.push_back(
                    std::nextafter((float)((k + 0.5) / std::ldexp(1.0, bits - 1)), towards));
    // Silence of either sign, then a stretch of it with one quiet sample.
    for (int i = 0; i < 40; ++i)
        signal.push_back(i == 37 ? 1e-6f : i % 3 == 0 ? -0.0f : 0.0f);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> level(-1.1f, 1.1f);
    while (signal.size() < 4099)
        signal.push_back(level(random));

    const auto bitsOf = [](const std::vector<float>& samples)
    {
        std::vector<std::uint32_t> bits(samples.size());
        std::memcpy(bits.data(), samples.data(), samples.size() * sizeof(float));
        return bits;
    };
    for (const int bits : {16, 24})
        for (const Dither dither : {Dither::tpdf, Dither::none})
        {
            SCOPED_TRACE(testing::Message()
                         << bits << " bits, " << (dither == Dither::tpdf ? "tpdf" : "none"));
            auto oneByOne = signal;
            WordLength single(bits, dither, 2, 3, VectorUnit::portable);
            for (auto& sample : oneByOne)
                single.store(&sample, 1, 1);
            EXPECT_NE(bitsOf(oneByOne), bitsOf(signal)) << "nothing was stored";

            for (const VectorUnit unit :
                 {VectorUnit::portable, skyfold::render::widestVectorUnit()})
            {
                auto whole = signal, uneven = signal;
                WordLength wholeWord(bits, dither, 2, 3, unit),
                    unevenWord(bits, dither, 2, 3, unit);
                wholeWord.store(whole.data(), (int)whole.size(), 1);
                for (std::size_t start = 0, cut = 1; start < uneven.size(); start += cut, cut += 2)
                    unevenWord.store(uneven.data() + start,
                                     (int)std::min(cut, uneven.size() - start), 1);
                const char* name = unit == VectorUnit::portable ? "portable" : "avx2";
                EXPECT_EQ(bitsOf(whole), bitsOf(oneByOne)) << name << ", in one call";
                EXPECT_EQ(bitsOf(uneven), bitsOf(oneByOne)) << name << ", in uneven cuts";
            }
        }
}

} // namespace
