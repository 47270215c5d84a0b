#include "Lr4Crossover.h"
#include "SignalProbe.h"

#include <gtest/gtest.h>

namespace
{
using skyfold::dsp::Lr4Crossover;
using namespace skyfold::test;

Lr4Crossover preparedAt(double sampleRate, double cutoff)
{
    Lr4Crossover crossover;
    crossover.prepare(sampleRate);
    crossover.setCutoff(cutoff);
    return crossover;
}

// The left channel's bands; the right channel is fed the same signal inverted.
double lowLeftStep(Lr4Crossover& c, double x)
{
    return c.split(x, -x).lowLeft;
}
double highLeftStep(Lr4Crossover& c, double x)
{
    return c.split(x, -x).highLeft;
}
double sumLeftStep(Lr4Crossover& c, double x)
{
    const auto b = c.split(x, -x);
    return b.lowLeft + b.highLeft;
}
double sumRightStep(Lr4Crossover& c, double x)
{
    const auto b = c.split(-x, x);
    return b.lowRight + b.highRight;
}
} // namespace

TEST(Lr4Crossover, CutoffIsClampedBetween20HzAnd045Fs)
{
    Lr4Crossover crossover;
    crossover.prepare(0.0); // stands for 48 kHz
    crossover.setCutoff(10.0);
    EXPECT_EQ(crossover.getCutoff(), 20.0);
    crossover.setCutoff(30000.0);
    EXPECT_EQ(crossover.getCutoff(), 21600.0);
}

TEST(Lr4Crossover, AtTheTopEverythingGoesToTheLowBand)
{
    Lr4Crossover crossover = preparedAt(48000.0, 30000.0);
    const auto left = whiteNoise(1024, 1.0f, 1);
    const auto right = whiteNoise(1024, 1.0f, 2);
    for (std::size_t n = 0; n < left.size(); ++n)
    {
        const auto bands = crossover.split(left[n], right[n]);
        ASSERT_EQ(bands.lowLeft, static_cast<double>(left[n]));
        ASSERT_EQ(bands.lowRight, static_cast<double>(right[n]));
        ASSERT_EQ(bands.highLeft, 0.0);
        ASSERT_EQ(bands.highRight, 0.0);
    }
}

TEST(Lr4Crossover, BandsAreMinus6DbAtTheCrossoverAndSumToUnitMagnitude)
{
    for (double rate : {48000.0, 44100.0})
    {
        SCOPED_TRACE(rate);
        const Lr4Crossover crossover = preparedAt(rate, 200.0);
        EXPECT_NEAR(toDb(std::abs(steadyResponse(crossover, lowLeftStep, 200.0, rate))), -6.0206,
                    0.001);
        EXPECT_NEAR(toDb(std::abs(steadyResponse(crossover, highLeftStep, 200.0, rate))), -6.0206,
                    0.001);
        for (double f = 20.0; f < 20000.0; f *= 1.5)
        {
            SCOPED_TRACE(f);
            EXPECT_NEAR(std::abs(steadyResponse(crossover, sumLeftStep, f, rate)), 1.0, 1e-6);
            EXPECT_NEAR(std::abs(steadyResponse(crossover, sumRightStep, f, rate)), 1.0, 1e-6);
        }
    }
}

TEST(Lr4Crossover, ChannelsStaySeparate)
{
    Lr4Crossover crossover = preparedAt(48000.0, 200.0);
    for (float s : whiteNoise(2048))
    {
        const auto bands = crossover.split(s, 0.0);
        ASSERT_EQ(bands.lowRight, 0.0);
        ASSERT_EQ(bands.highRight, 0.0);
    }
}

TEST(Lr4Crossover, MovingTheCrossoverKeepsTheSignalRunning)
{
    // The low band of a steady 100 Hz tone, with the crossover moved from 200 to 300 Hz
    // mid-stream, glides to its new phase without a jump (a cleared state would jump by ~0.9).
    Lr4Crossover crossover = preparedAt(48000.0, 200.0);
    double previous = 0.0;
    double largestStep = 0.0;
    for (int n = 0; n < 24000; ++n)
    {
        if (n == 12030)
            crossover.setCutoff(300.0);
        const double y = lowLeftStep(crossover, std::sin(kTwoPi * 100.0 * n / 48000.0));
        if (n > 4800)
            largestStep = std::max(largestStep, std::abs(y - previous));
        previous = y;
    }
    EXPECT_LT(largestStep, 2.0 * kTwoPi * 100.0 / 48000.0);
}
