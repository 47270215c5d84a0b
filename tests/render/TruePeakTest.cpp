#include "qc/TruePeak.h"
#include "ChunkedFeed.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{

using skyfold::render::TruePeakMeter;
using skyfold::render::VectorUnit;

// The units this processor runs, each held to the library's reading.
std::vector<VectorUnit> vectorUnits()
{
    std::vector<VectorUnit> units{VectorUnit::portable};
    if (skyfold::render::widestVectorUnit() != VectorUnit::portable)
        units.push_back(skyfold::render::widestVectorUnit());
    return units;
}

const char* nameOf(VectorUnit unit)
{
    return unit == VectorUnit::portable ? "portable" : "avx2";
}

// The reading the QC always reported: libebur128's true peak, the largest of every channel.
double libraryTruePeak(const std::vector<float>& interleaved, int channels, int rate, int chunk)
{
    ebur128_state* state =
        ebur128_init((unsigned)channels, (unsigned long)rate, EBUR128_MODE_TRUE_PEAK);
    skyfold::test::feedInChunks(interleaved, channels, chunk,
                                [&](const float* frames, size_t count)
                                { ebur128_add_frames_float(state, frames, count); });
    double peak = 0.0;
    for (int ch = 0; ch < channels; ++ch)
    {
        double channelPeak = 0.0;
        ebur128_true_peak(state, (unsigned)ch, &channelPeak);
        peak = std::max(peak, channelPeak);
    }
    ebur128_destroy(&state);
    return peak;
}

double meterTruePeak(const std::vector<float>& interleaved, int channels, int rate, int chunk,
                     VectorUnit unit = skyfold::render::widestVectorUnit())
{
    TruePeakMeter meter(channels, rate, unit);
    skyfold::test::feedInChunks(interleaved, channels, chunk,
                                [&](const float* frames, size_t count)
                                { meter.add(frames, (int)count); });
    return meter.peak();
}

struct Signal
{
    const char* name;
    float (*sample)(int frame, int channel, std::mt19937& random);
};

// Each is 3,000 frames: long enough to cross the meter's internal chunks.
constexpr int signalFrames = 3000;

const Signal signals[] = {
    // A full-scale sine near a quarter of the rate peaks between its samples.
    {"intersample overs", [](int i, int ch, std::mt19937&)
     { return (float)std::sin(0.5 * 3.141592653589793 * i + 0.785 + ch); }},
    {"noise", [](int, int, std::mt19937& random)
     { return std::uniform_real_distribution<float>(-1.0f, 1.0f)(random); }},
    // The loudest samples last, where the interpolation has not caught up with them.
    {"peak in the last sample", [](int i, int ch, std::mt19937&)
     { return i == signalFrames - 1 ? (ch == 0 ? -0.9f : 0.7f) : 0.01f; }},
    // A click sets a reading that quieter-looking overs later beat between their samples.
    {"a click, then higher overs",
     [](int i, int ch, std::mt19937&)
     {
         return i == 10    ? 0.9f
                : i < 1500 ? 0.0f
                           : (float)(0.96 * std::sin(0.5 * 3.141592653589793 * i + 0.785398 + ch));
     }},
    // Lone pairs of equal samples peak between them, where the interpolation's outputs lag them.
    {"lone pairs", [](int i, int ch, std::mt19937&)
     { return i % 200 == 100 || i % 200 == 101 ? (ch == 0 ? 0.6f : -0.5f) : 0.0f; }},
    // Loud and quiet passages by turns: most outputs cannot beat the reading, some do.
    {"noise in swells",
     [](int i, int, std::mt19937& random)
     {
         const float swell =
             (float)std::pow(std::sin(0.004 * i), 8.0) * (1.0f + (float)i / 3000.0f) / 2.0f;
         return swell * std::uniform_real_distribution<float>(-1.0f, 1.0f)(random);
     }},
    // After a click, twelve samples with the signs of a 4x phase's taps: one output between
    // them reaches nearly their level times the taps' summed magnitudes, the most any can.
    {"a click, then the taps' own signs",
     [](int i, int, std::mt19937&)
     {
         if (i == 10)
             return 0.9f;
         const int t = 1011 - i; // the output at 1011 reads delays 0 to 11
         if (t < 0 || t > 11)
             return 0.0f;
         const double m = -22.0 + 4.0 * t; // the tap's place from the centre of 49
         return std::sin(m * 3.141592653589793 / 4.0) / m > 0.0 ? 0.5f : -0.5f;
     }},
    {"silence", [](int, int, std::mt19937&) { return 0.0f; }},
    {"a NaN and an infinity",
     [](int i, int, std::mt19937&)
     {
         return i == 100    ? std::numeric_limits<float>::quiet_NaN()
                : i == 2000 ? std::numeric_limits<float>::infinity()
                            : 0.25f;
     }},
};

// Every rate band of the interpolation (4x, 2x, none), mono and stereo, fed in chunks smaller and
// larger than the meter's own, on each vector unit: the reading is the library's to the last bit.
TEST(TruePeakMeter, ReadsExactlyWhatTheLoudnessLibraryReads)
{
    for (const VectorUnit unit : vectorUnits())
        for (const int rate : {8000, 44100, 48000, 88200, 96000, 176400, 192000, 384000})
            for (const int channels : {1, 2})
                for (const auto& signal : signals)
                {
                    std::mt19937 random(1234);
                    std::vector<float> interleaved;
                    for (int i = 0; i < signalFrames; ++i)
                        for (int ch = 0; ch < channels; ++ch)
                            interleaved.push_back(signal.sample(i, ch, random));
                    for (const int chunk : {1, 37, 512, 2500})
                    {
                        SCOPED_TRACE(testing::Message()
                                     << nameOf(unit) << ", " << signal.name << ", " << rate
                                     << " Hz, " << channels << " ch, chunks of " << chunk);
                        EXPECT_EQ(meterTruePeak(interleaved, channels, rate, chunk, unit),
                                  libraryTruePeak(interleaved, channels, rate, 512));
                    }
                }
}

// Short stretches of loud samples scattered among silent ones, where any of the samples an
// output reads may be the one that bounds it: over thousands of them, none reads differently.
TEST(TruePeakMeter, ReadsScatteredSamplesAsTheLibraryDoes)
{
    for (const VectorUnit unit : vectorUnits())
    {
        std::mt19937 random(99);
        std::uniform_real_distribution<float> level(-1.0f, 1.0f);
        int differing = 0, first = -1;
        for (int stretch = 0; stretch < 3000; ++stretch)
        {
            std::vector<float> samples(64);
            for (auto& sample : samples)
            {
                const float value = level(random);
                sample = random() % 3 == 0 ? value : 0.0f;
            }
            if (meterTruePeak(samples, 1, 48000, 64, unit) !=
                    libraryTruePeak(samples, 1, 48000, 64) &&
                differing++ == 0)
                first = stretch;
        }
        EXPECT_EQ(differing, 0) << nameOf(unit) << ": the first at stretch " << first;
    }
}

TEST(TruePeakMeter, FindsTheOversBetweenSamples)
{
    // At 48 kHz a full-scale sine at a quarter of the rate, sampled 45 degrees off its crests,
    // never reaches 0.71 on a sample and reaches about 1.0 between them (the interpolation
    // rings a little above it).
    std::vector<float> samples;
    for (int i = 0; i < signalFrames; ++i)
        samples.push_back((float)std::sin(0.5 * 3.141592653589793 * i + 0.7853981633974483));
    const double peak = meterTruePeak(samples, 1, 48000, 512);
    EXPECT_GT(peak, 0.99);
    EXPECT_LT(peak, 1.02);
}

} // namespace
