#include "BinauralMonitor.h"
#include "Index.h"
#include "InverseSqrt2.h"
#include "SignalProbe.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
using skyfold::dsp::BinauralMonitor;
using namespace skyfold::test;

constexpr int kLength = 256;
constexpr float kPilot = 1e-3f;

struct EarResponses
{
    std::vector<double> left;
    std::vector<double> right;
};

BinauralMonitor preparedMonitor(double sampleRate = 48000.0)
{
    BinauralMonitor monitor;
    monitor.prepare(sampleRate);
    return monitor;
}

// Silent speakers are skipped, so a bare impulse would freeze in the line. Each speaker is
// instead fed a constant pilot with and without the impulse; the difference is the response.
EarResponses impulseResponses(int speaker, double sampleRate = 48000.0)
{
    BinauralMonitor withImpulse = preparedMonitor(sampleRate);
    BinauralMonitor pilotOnly = preparedMonitor(sampleRate);
    EarResponses r;
    for (int n = 0; n < kLength; ++n)
    {
        std::array<float, 12> a{};
        std::array<float, 12> b{};
        a[idx(speaker)] = kPilot + (n == 0 ? 1.0f : 0.0f);
        b[idx(speaker)] = kPilot;
        float la = 0.0f, ra = 0.0f, lb = 0.0f, rb = 0.0f;
        withImpulse.process(a.data(), la, ra);
        pilotOnly.process(b.data(), lb, rb);
        r.left.push_back(static_cast<double>(la) - lb);
        r.right.push_back(static_cast<double>(ra) - rb);
    }
    return r;
}

int onset(const std::vector<double>& response)
{
    for (int n = 0; n < static_cast<int>(response.size()); ++n)
        if (std::abs(response[idx(n)]) > 1e-6)
            return n;
    return -1;
}

double sum(const std::vector<double>& response)
{
    double total = 0.0;
    for (double s : response)
        total += s;
    return total;
}

void expectNear(const std::vector<double>& actual, const std::vector<double>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t n = 0; n < actual.size(); ++n)
        EXPECT_NEAR(actual[n], expected[n], 2e-6) << "sample " << n;
}
} // namespace

TEST(BinauralMonitor, EverySpeakerReachesEachEarWithItsLevelAndDelay)
{
    struct Case
    {
        int speaker;
        double gainLeft, gainRight;
        int onsetLeft, onsetRight;
    };
    // Broadband level (the head shadow is unity at DC) and the first sample to arrive.
    const Case cases[] = {
        {0, 0.8292, 0.5590, 7, 23},
        {1, 0.5590, 0.8292, 23, 7},
        {2, skyfold::dsp::kInvSqrt2, skyfold::dsp::kInvSqrt2, 15, 15},
        {3, skyfold::dsp::kInvSqrt2, skyfold::dsp::kInvSqrt2, 15, 15},
        {4, 0.9253, 0.3791, 1, 30},
        {5, 0.3791, 0.9253, 30, 1},
        {6, 0.8292, 0.5590, 7, 23},
        {7, 0.5590, 0.8292, 23, 7},
        {8, 0.8292, 0.5590, 7, 23},
        {9, 0.5590, 0.8292, 23, 7},
        {10, 0.8292, 0.5590, 7, 23},
        {11, 0.5590, 0.8292, 23, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.speaker);
        const EarResponses r = impulseResponses(c.speaker);
        EXPECT_NEAR(sum(r.left), 0.62 * c.gainLeft, 1e-4);
        EXPECT_NEAR(sum(r.right), 0.62 * c.gainRight, 1e-4);
        EXPECT_EQ(onset(r.left), c.onsetLeft);
        EXPECT_EQ(onset(r.right), c.onsetRight);
    }
}

TEST(BinauralMonitor, CentreArrivesAfter15Point6SamplesOnBothEars)
{
    const EarResponses r = impulseResponses(2);
    std::vector<double> expected(kLength, 0.0);
    expected[15] = 0.62 * skyfold::dsp::kInvSqrt2 * 0.4;
    expected[16] = 0.62 * skyfold::dsp::kInvSqrt2 * 0.6;
    expectNear(r.left, expected);
    EXPECT_EQ(r.left, r.right);

    // 0.325 ms per side at 44.1 kHz is 14.33 samples.
    EXPECT_EQ(onset(impulseResponses(2, 44100.0).left), 14);
}

TEST(BinauralMonitor, SideSpeakerIsNearOneSampleAndShadowedOnTheFarEar)
{
    const EarResponses r = impulseResponses(5); // Rss
    // Near ear: the 0.78-sample delay is held at one sample, with no shadow.
    std::vector<double> expectedRight(kLength, 0.0);
    expectedRight[1] = 0.62 * 0.9253;
    for (std::size_t n = 0; n < expectedRight.size(); ++n)
        EXPECT_NEAR(r.right[n], expectedRight[n], 1e-4) << n;

    // Far ear: 30.42 samples of delay, then 71.25 % of a 3300 Hz one-pole low-pass. Dividing
    // out the level and the fractional delay leaves the shadow: 1/(1+j) at its corner from the
    // low-pass share, and only the dry share of 0.2875 at Nyquist.
    const double fraction = 30.42f - 30.0f;
    const auto delayShape = [fraction](double frequency)
    {
        const double w = kTwoPi * frequency / 48000.0;
        return std::abs((1.0 - fraction) + fraction * std::polar(1.0, -w));
    };
    const double level = 0.62 * 0.3791;
    const auto shadowAt = [&](double frequency)
    { return std::abs(spectrumAt(r.left, frequency, 48000.0)) / (level * delayShape(frequency)); };
    EXPECT_NEAR(shadowAt(3300.0), std::abs(0.2875 + 0.7125 / std::complex<double>(1.0, 1.0)), 1e-3);
    EXPECT_NEAR(shadowAt(24000.0), 0.2875, 1e-3);
}

TEST(BinauralMonitor, SpeakerThatFallsSilentResumesItsLine)
{
    const auto first = whiteNoise(20, 1.0f, 3);
    const auto second = whiteNoise(40, 1.0f, 4);
    BinauralMonitor paused = preparedMonitor();
    BinauralMonitor continuous = preparedMonitor();
    const auto render = [](BinauralMonitor& monitor, float lss)
    {
        std::array<float, 12> in{};
        in[4] = lss;
        std::array<float, 2> out{};
        monitor.process(in.data(), out[0], out[1]);
        return out;
    };
    for (float s : first)
    {
        render(paused, s);
        render(continuous, s);
    }
    for (int n = 0; n < 100; ++n)
    {
        const auto out = render(paused, n % 2 ? 0.0f : 5e-10f);
        ASSERT_EQ(out[0], 0.0f);
        ASSERT_EQ(out[1], 0.0f);
    }
    // After the pause the line plays on from where it stopped, its older samples included.
    for (float s : second)
        ASSERT_EQ(render(paused, s), render(continuous, s));
}

TEST(BinauralMonitor, SilenceRendersExactZero)
{
    BinauralMonitor monitor = preparedMonitor();
    const auto noise = whiteNoise(12 * 200);
    float left = 1.0f;
    float right = 1.0f;
    for (std::size_t n = 0; n < noise.size(); n += 12)
        monitor.process(&noise[n], left, right);
    ASSERT_NE(left, 0.0f);
    for (const float quiet : {0.0f, -0.0f, 9e-10f, -9e-10f, 1e-40f})
    {
        const std::array<float, 12> in = {quiet, quiet, quiet, quiet, quiet, quiet,
                                          quiet, quiet, quiet, quiet, quiet, quiet};
        monitor.process(in.data(), left, right);
        EXPECT_EQ(left, 0.0f) << quiet;
        EXPECT_EQ(right, 0.0f) << quiet;
    }
}

TEST(BinauralMonitor, ResetForgetsEverythingPlayed)
{
    const BinauralMonitor fresh = preparedMonitor();
    BinauralMonitor used = fresh;
    const auto noise = whiteNoise(12 * 300);
    float left = 0.0f;
    float right = 0.0f;
    for (std::size_t n = 0; n < noise.size(); n += 12)
        used.process(&noise[n], left, right);
    used.reset();
    BinauralMonitor reference = fresh;
    for (std::size_t n = 0; n < noise.size(); n += 12)
    {
        float l1 = 0.0f, r1 = 0.0f, l2 = 0.0f, r2 = 0.0f;
        used.process(&noise[n], l1, r1);
        reference.process(&noise[n], l2, r2);
        ASSERT_EQ(l1, l2);
        ASSERT_EQ(r1, r2);
    }
}
