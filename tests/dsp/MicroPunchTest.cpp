#include "MicroPunch.h"
#include "Index.h"
#include "SignalProbe.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using skyfold::dsp::MicroPunch;
using namespace skyfold::test;

MicroPunch enabledPunch(double amountDb)
{
    MicroPunch punch;
    punch.prepare(48000.0);
    punch.setAmountDb(amountDb);
    punch.setEnabled(true);
    return punch;
}

// Applied gain in dB per sample for a constant level on all three channels.
std::vector<double> appliedGainForLevel(MicroPunch& punch, float level, int samples)
{
    std::vector<double> gains;
    for (int n = 0; n < samples; ++n)
    {
        float left = level;
        float right = -level;
        float centre = level * 0.5f;
        const double appliedDb = punch.process(left, right, centre);
        const double expected = std::pow(10.0, appliedDb / 20.0);
        // The returned figure is the gain the samples actually received.
        EXPECT_FLOAT_EQ(left, static_cast<float>(level * expected));
        EXPECT_FLOAT_EQ(centre, static_cast<float>(level * 0.5f * expected));
        gains.push_back(appliedDb);
    }
    return gains;
}

int firstIndexWhere(const std::vector<double>& values, int from, bool (*test)(double))
{
    for (int n = from; n < static_cast<int>(values.size()); ++n)
        if (test(values[idx(n)]))
            return n;
    return -1;
}
} // namespace

TEST(MicroPunch, DisabledPassesSamplesUntouched)
{
    MicroPunch punch = enabledPunch(2.0);
    punch.setEnabled(false);
    const auto noise = whiteNoise(3 * 512);
    for (std::size_t n = 0; n < noise.size(); n += 3)
    {
        float left = noise[n];
        float right = noise[n + 1];
        float centre = noise[n + 2];
        ASSERT_EQ(punch.process(left, right, centre), 0.0);
        ASSERT_EQ(left, noise[n]);
        ASSERT_EQ(right, noise[n + 1]);
        ASSERT_EQ(centre, noise[n + 2]);
    }
    // Disabled time leaves no trace: enabling now behaves as a freshly prepared punch.
    punch.setEnabled(true);
    MicroPunch fresh = enabledPunch(2.0);
    EXPECT_EQ(appliedGainForLevel(punch, 0.5f, 4800), appliedGainForLevel(fresh, 0.5f, 4800));
}

TEST(MicroPunch, SteadyLevelSettlesAtUnityGain)
{
    MicroPunch punch = enabledPunch(2.0);
    const auto gains = appliedGainForLevel(punch, 0.5f, 10 * 48000);
    EXPECT_NEAR(gains.back(), 0.0, 1e-4);
    // Between transients the target sits slightly below 0 dB: -0.175 x amount.
    EXPECT_NEAR(punch.getGainDb(), -0.35, 1e-6);
}

TEST(MicroPunch, StepFromSilenceLiftsQuicklyAndFallsBackSlowly)
{
    MicroPunch punch = enabledPunch(2.0);
    appliedGainForLevel(punch, 0.0f, 4800);
    const auto gains = appliedGainForLevel(punch, 1.0f, 2 * 48000);
    const auto peak = std::max_element(gains.begin(), gains.end());
    EXPECT_GT(*peak, 1.8);
    EXPECT_LE(*peak, 2.0);

    const int reachesLift = firstIndexWhere(gains, 0, [](double g) { return g > 1.6; });
    EXPECT_GE(reachesLift, 0);
    EXPECT_LT(reachesLift, 48 * 5); // within 5 ms

    const int peakAt = static_cast<int>(peak - gains.begin());
    const int fallsBelow10 = firstIndexWhere(gains, peakAt, [](double g) { return g < 0.18; });
    EXPECT_GT(fallsBelow10, 48 * 60);   // still lifting after 60 ms
    EXPECT_LT(fallsBelow10, 48 * 1000); // back down within a second
}
