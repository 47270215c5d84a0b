#include "PhaseRotator.h"
#include "SignalProbe.h"

#include <gtest/gtest.h>

namespace
{
using skyfold::dsp::PhaseRotator;
using namespace skyfold::test;

PhaseRotator targeted(double sampleRate, double frequency, double angle)
{
    PhaseRotator rotator;
    rotator.prepare(sampleRate);
    rotator.setTarget(frequency, angle);
    return rotator;
}

double step(PhaseRotator& r, double x)
{
    return r.process(x);
}

double phaseDegreesAt(const PhaseRotator& rotator, double frequency, double sampleRate)
{
    return std::arg(steadyResponse(rotator, step, frequency, sampleRate)) * 180.0 /
           3.141592653589793;
}
} // namespace

TEST(PhaseRotator, ZeroDegreesIsAnExactIdentity)
{
    PhaseRotator rotator = targeted(48000.0, 80.0, 0.0);
    EXPECT_EQ(rotator.getCoefficient(), 0.0);
    for (float s : whiteNoise(1024))
        ASSERT_EQ(rotator.process(s), static_cast<double>(s));
}

TEST(PhaseRotator, AnglesFrom179Point5DegreesInvert)
{
    for (double angle : {180.0, -180.0, 179.5, -179.5, 720.0})
    {
        SCOPED_TRACE(angle);
        PhaseRotator rotator = targeted(48000.0, 80.0, angle);
        EXPECT_TRUE(rotator.isInverting());
        EXPECT_EQ(rotator.getDegrees(), 0.0);
        for (float s : whiteNoise(256))
            ASSERT_EQ(rotator.process(s), -static_cast<double>(s));
    }
}

TEST(PhaseRotator, MeasuredPhaseAtTheTargetFrequencyIsTheTarget)
{
    struct Case
    {
        double rate, requested, angle, designedAt, expectedDegrees;
    };
    const Case cases[] = {
        {48000.0, 80.0, -90.0, 80.0, -90.0},       {44100.0, 80.0, -90.0, 80.0, -90.0},
        {48000.0, 240.0, -45.0, 240.0, -45.0},     {48000.0, 30.0, -150.0, 30.0, -150.0},
        {48000.0, 5.0, -90.0, 10.0, -90.0}, // below 10 Hz designs at 10 Hz
        {48000.0, 30000.0, -90.0, 21600.0, -90.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.rate << " Hz rate, " << c.requested << " Hz, " << c.angle << " deg");
        const PhaseRotator rotator = targeted(c.rate, c.requested, c.angle);
        EXPECT_FALSE(rotator.isInverting());
        EXPECT_EQ(rotator.getFrequency(), c.designedAt);
        EXPECT_NEAR(phaseDegreesAt(rotator, c.designedAt, c.rate), c.expectedDegrees, 1e-6);
        EXPECT_NEAR(std::abs(steadyResponse(rotator, step, 1000.0, c.rate)), 1.0, 1e-9);
    }
}

TEST(PhaseRotator, UnreachableAnglesEndAtTheCoefficientBound)
{
    // Reachable phases lie between the phase at c = -0.999 and 0 degrees: a lead ends at the
    // upper bound, a lag beyond the lower one (-169 degrees at 80 Hz) at the lower bound.
    struct Case
    {
        double frequency, angle, expectedCoefficient;
    };
    const Case cases[] = {
        {80.0, 90.0, 0.999},
        {80.0, 1.0, 0.999},
        {80.0, -179.4, -0.999}, // clamped to -179 rather than inverted
        {30.0, -170.0, -0.999},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.frequency << " Hz, " << c.angle << " deg");
        const PhaseRotator rotator = targeted(48000.0, c.frequency, c.angle);
        EXPECT_FALSE(rotator.isInverting());
        EXPECT_NEAR(rotator.getCoefficient(), c.expectedCoefficient, 1e-12);
    }
}

TEST(PhaseRotator, PrepareAtANewRateKeepsTheTarget)
{
    PhaseRotator rotator = targeted(48000.0, 80.0, -90.0);
    rotator.prepare(96000.0);
    EXPECT_NEAR(phaseDegreesAt(rotator, 80.0, 96000.0), -90.0, 1e-6);
    rotator.prepare(0.0);
    EXPECT_NEAR(phaseDegreesAt(rotator, 80.0, 48000.0), -90.0, 1e-6);
}

TEST(PhaseRotator, RetargetingKeepsTheStateRunning)
{
    // A 60 Hz tone while the angle moves from -90 to -100 degrees: no jump in the output.
    PhaseRotator rotator = targeted(48000.0, 80.0, -90.0);
    double previous = 0.0;
    double largestStep = 0.0;
    for (int n = 0; n < 24000; ++n)
    {
        if (n == 12000)
            rotator.setTarget(80.0, -100.0);
        const double y = rotator.process(std::sin(kTwoPi * 60.0 * n / 48000.0));
        if (n > 4800)
            largestStep = std::max(largestStep, std::abs(y - previous));
        previous = y;
    }
    EXPECT_LT(largestStep, 0.02);
}
