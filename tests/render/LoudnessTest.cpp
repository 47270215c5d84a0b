#include "qc/Loudness.h"
#include "ChunkedFeed.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{

using skyfold::render::LoudnessMeter;

constexpr double twoPi = 6.283185307179586;

// The reading the QC always reported: libebur128's integrated loudness.
double libraryLoudness(const std::vector<float>& interleaved, int channels, int rate, int chunk)
{
    // The mode asks for integrated loudness and nothing more.
    ebur128_state* state = ebur128_init((unsigned)channels, (unsigned long)rate, EBUR128_MODE_I);
    skyfold::test::feedInChunks(interleaved, channels, chunk,
                                [&](const float* frames, size_t count)
                                { ebur128_add_frames_float(state, frames, count); });
    double lufs = 0.0;
    // When no block passes the gate the library still reports success and gives minus infinity, so
    // silence and very short signals compare like the others.
    EXPECT_EQ(ebur128_loudness_global(state, &lufs), EBUR128_SUCCESS);
    ebur128_destroy(&state);
    return lufs;
}

// Takes the same arguments as libraryLoudness and cuts the chunks with the same helper, so the two
// calls differ in nothing but the meter.
double meterLoudness(const std::vector<float>& interleaved, int channels, int rate, int chunk)
{
    LoudnessMeter meter(channels, rate);
    skyfold::test::feedInChunks(interleaved, channels, chunk,
                                [&](const float* frames, size_t count)
                                { meter.add(frames, (int)count); });
    return meter.integrated();
}

// The library's first block: four hops of 100 ms, each rounded to whole samples.
int firstBlockFrames(int rate)
{
    // Adding 5 before the division rounds to the nearest: 22058 gives a hop of 2206 and a block of
    // 8824 frames, where plain division would give 2205 and 8820.
    return 4 * ((rate + 5) / 10);
}

// These are plain function pointers, so the lambdas in the table must not capture anything; what
// they need comes in as arguments.
struct Signal
{
    const char* name;
    int (*frames)(int rate);
    // Time in seconds, channel, the frame's index and the whole length.
    float (*sample)(double t, int ch, int i, int length, std::mt19937& random);
};

// The distribution is new on each call, but the sequence lives in the generator, which has to be
// passed on by reference.
float noise(std::mt19937& random)
{
    return std::uniform_real_distribution<float>(-1.0f, 1.0f)(random);
}

const Signal signals[] = {
    // Long enough to wrap the library's ring many times, ending part-way through a hop.
    {"chords and noise", [](int rate) { return rate * 63 / 10 + rate / 37; },
     [](double t, int ch, int, int, std::mt19937& random)
     {
         return (float)(0.3 * std::sin(twoPi * (220.0 + 110.0 * ch) * t) +
                        0.2 * std::sin(twoPi * 55.0 * t) * (std::fmod(t, 0.5) < 0.25 ? 1.0 : 0.0) +
                        0.1 * std::sin(twoPi * 3000.0 * t + ch) + 0.05 * noise(random));
     }},
    // The quiet bed passes the absolute gate and not the relative one.
    {"loud burst over a quiet bed", [](int rate) { return rate * 47 / 10; },
     [](double t, int, int, int, std::mt19937& random)
     { return (float)((t > 2.0 && t < 2.7 ? 0.7 : 0.01) * noise(random)); }},
    // Quiet passages 13 and 16 LU under the loud one: the relative gate (about 14.4 LU under it)
    // keeps
    // the first in the reading and leaves the second out, so a gate 1.5 LU off changes one.
    {"a passage 13 LU under the loud one", [](int rate) { return rate * 9 / 2; },
     [](double t, int, int, int, std::mt19937& random)
     { return (float)((t < 1.5 ? 0.5 : 0.5 * 0.223872114) * noise(random)); }},
    {"a passage 16 LU under the loud one", [](int rate) { return rate * 9 / 2; },
     [](double t, int, int, int, std::mt19937& random)
     { return (float)((t < 1.5 ? 0.5 : 0.5 * 0.158489319) * noise(random)); }},
    {"loud burst in digital silence", [](int rate) { return rate * 3; },
     [](double t, int ch, int, int, std::mt19937&)
     { return t > 1.0 && t < 1.5 ? (float)(0.5 * std::sin(twoPi * 997.0 * t + ch)) : 0.0f; }},
    // The filter's state decays through the denormal range in the silence.
    {"a tone stopping into long silence", [](int rate) { return rate * 6; },
     [](double t, int, int, int, std::mt19937&)
     { return t < 0.9 ? (float)(0.8 * std::sin(twoPi * 60.0 * t)) : 0.0f; }},
    {"float denormals", [](int rate) { return rate * 2; },
     [](double, int, int i, int, std::mt19937&)
     {
         return (i % 3 == 0 ? 1.0f : -1.0f) * std::numeric_limits<float>::denorm_min() *
                (float)(i % 50);
     }},
    {"shorter than a block", [](int rate) { return firstBlockFrames(rate) - 1; },
     [](double, int, int, int, std::mt19937& random) { return 0.5f * noise(random); }},
    {"exactly one block", firstBlockFrames,
     [](double, int, int, int, std::mt19937& random) { return 0.5f * noise(random); }},
    {"silence", [](int rate) { return rate * 2; },
     [](double, int, int, int, std::mt19937&) { return 0.0f; }},
    {"-80 dB", [](int rate) { return rate * 2; },
     [](double t, int, int, int, std::mt19937&)
     { return (float)(0.0001 * std::sin(twoPi * 1000.0 * t)); }},
    {"near the absolute gate", [](int rate) { return rate * 3; },
     [](double t, int, int, int, std::mt19937& random)
     { return (float)(0.00042 * (1.0 + 0.3 * std::sin(twoPi * 0.7 * t)) * noise(random)); }},
    {"a NaN late on", [](int rate) { return rate * 2; },
     [](double t, int ch, int i, int length, std::mt19937&)
     {
         return i == length - length / 5 && ch == 0 ? std::numeric_limits<float>::quiet_NaN()
                                                    : (float)(0.3 * std::sin(twoPi * 440.0 * t));
     }},
    {"an infinity late on", [](int rate) { return rate * 2; },
     [](double t, int, int i, int length, std::mt19937&)
     {
         return i == length - length / 3 ? -std::numeric_limits<float>::infinity()
                                         : (float)(0.3 * std::sin(twoPi * 440.0 * t));
     }},
};

std::vector<float> render(const Signal& signal, int channels, int rate)
{
    // The fixed seed makes the signal the same on every run. Values are drawn frame by frame and
    // channel by channel, so changing the loop order would change the noise.
    std::mt19937 random(2024);
    const int length = signal.frames(rate);
    std::vector<float> interleaved;
    interleaved.reserve((size_t)length * (size_t)channels);
    for (int i = 0; i < length; ++i)
        for (int ch = 0; ch < channels; ++ch)
            interleaved.push_back(signal.sample((double)i / rate, ch, i, length, random));
    return interleaved;
}

// Common rates and odd ones: 22058 rounds its hop up, and 44103 makes the library's ring five
// hops long instead of four. Every chunk size gives the library's reading to the last bit.
TEST(LoudnessMeter, ReadsExactlyWhatTheLoudnessLibraryReads)
{
    for (const int rate : {8000, 22058, 44100, 44103, 48000, 88200, 96000, 192000})
        for (const int channels : {1, 2})
            for (const auto& signal : signals)
            {
                // Rendered outside the chunk loop, so all chunk sizes are tested on the same
                // samples.
                const auto interleaved = render(signal, channels, rate);
                // Single frames, a size that fits no hop evenly, exactly one hop at 48000 Hz, and
                // more than two hops at once.
                for (const int chunk : {1, 37, 4800, 10000})
                {
                    SCOPED_TRACE(testing::Message() << signal.name << ", " << rate << " Hz, "
                                                    << channels << " ch, chunks of " << chunk);
                    // Equality is exact on purpose: a tolerance would hide a different order of
                    // additions or a different rounding.
                    EXPECT_EQ(meterLoudness(interleaved, channels, rate, chunk),
                              libraryLoudness(interleaved, channels, rate, chunk));
                }
            }
}

TEST(LoudnessMeter, ReadsTheReferenceToneAtItsLevel)
{
    // A 1 kHz sine at -23 dBFS in both channels reads -23 LUFS; in one channel 3 dB less.
    const int rate = 48000;
    // The peak is about 0.0708. A sine's mean power lies 3 dB below its peak, and summing two
    // equal channels adds those 3 dB again, which gives -23 for stereo and -26 for mono.
    std::vector<float> stereo, mono;
    for (int i = 0; i < rate * 5; ++i)
    {
        const auto x = (float)(std::pow(10.0, -23.0 / 20.0) * std::sin(twoPi * 1000.0 * i / rate));
        stereo.insert(stereo.end(), {x, x});
        mono.push_back(x);
    }
    EXPECT_NEAR(meterLoudness(stereo, 2, rate, 4800), -23.0, 0.05);
    EXPECT_NEAR(meterLoudness(mono, 1, rate, 4800), -26.0, 0.05);
}

TEST(LoudnessMeter, AnUnmeasurableRateReadsMinusInfinity)
{
    // Samples are there to be measured, so the minus infinity comes from the rate and not from a
    // lack of input.
    const std::vector<float> tone(20000, 0.5f);
    for (const int rate : {0, 15, 2822401})
    {
        LoudnessMeter meter(1, rate);
        // Adding must be harmless even when the rate was refused, as the caller gets no error from
        // the constructor here.
        meter.add(tone.data(), (int)tone.size());
        EXPECT_EQ(meter.integrated(), -HUGE_VAL) << rate;
    }
}

} // namespace
