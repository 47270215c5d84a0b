#include "Butterworth.h"
#include "SignalProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
using skyfold::dsp::Butterworth;
using namespace skyfold::test;

enum class Design
{
    Butterworth12,
    Butterworth24,
    LinkwitzRiley12,
    LinkwitzRiley24,
};

Butterworth designed(Design design, double cutoff, double sampleRate)
{
    Butterworth filter;
    filter.cutoff = cutoff;
    filter.order = design == Design::Butterworth24 ? 24 : 12;
    filter.prepare(sampleRate);
    if (design == Design::LinkwitzRiley12)
        filter.setLinkwitzRiley(cutoff, 12);
    if (design == Design::LinkwitzRiley24)
        filter.setLinkwitzRiley(cutoff, 24);
    return filter;
}

double lowpassStep(Butterworth& f, double x)
{
    return f.lowpass(x);
}

double highpassStep(Butterworth& f, double x)
{
    return f.highpass(x);
}

// Both outputs of one design driven by the same input and added.
struct CrossoverPair
{
    Butterworth low;
    Butterworth high;
};

double pairSumStep(CrossoverPair& p, double x)
{
    return p.low.lowpass(x) + p.high.highpass(x);
}

bool anySubnormal(const std::vector<double>& values)
{
    for (double v : values)
        if (std::fpclassify(v) == FP_SUBNORMAL)
            return true;
    return false;
}
} // namespace

TEST(Butterworth, MagnitudeAtCutoffMatchesTheDesign)
{
    struct Case
    {
        Design design;
        double expectedDb;
    };
    // True Butterworth (and a single sqrt(2) section) is half power at the cutoff, LR4 is -6 dB.
    const Case cases[] = {
        {Design::Butterworth12, -3.0103},
        {Design::Butterworth24, -3.0103},
        {Design::LinkwitzRiley12, -3.0103},
        {Design::LinkwitzRiley24, -6.0206},
    };
    for (double rate : {48000.0, 44100.0})
        for (double cutoff : {80.0, 1000.0, 5000.0})
            for (const Case& c : cases)
            {
                SCOPED_TRACE(testing::Message() << "rate " << rate << " cutoff " << cutoff
                                                << " design " << static_cast<int>(c.design));
                const Butterworth filter = designed(c.design, cutoff, rate);
                EXPECT_NEAR(toDb(std::abs(steadyResponse(filter, lowpassStep, cutoff, rate))),
                            c.expectedDb, 0.001);
                EXPECT_NEAR(toDb(std::abs(steadyResponse(filter, highpassStep, cutoff, rate))),
                            c.expectedDb, 0.001);
            }
}

TEST(Butterworth, SteepnessFollowsTheOrder)
{
    // One octave above a 1 kHz low-pass: about 12 dB per octave per section.
    for (double rate : {48000.0, 44100.0})
    {
        const double at12 = toDb(std::abs(steadyResponse(
            designed(Design::Butterworth12, 1000.0, rate), lowpassStep, 2000.0, rate)));
        const double at24 = toDb(std::abs(steadyResponse(
            designed(Design::Butterworth24, 1000.0, rate), lowpassStep, 2000.0, rate)));
        EXPECT_NEAR(at12, -12.3, 0.3);
        EXPECT_NEAR(at24, -24.1, 0.3);
    }
}

TEST(Butterworth, LinkwitzRileyPairSumsToUnitMagnitude)
{
    for (double rate : {48000.0, 44100.0})
        for (double cutoff : {80.0, 1000.0})
        {
            const CrossoverPair pair{designed(Design::LinkwitzRiley24, cutoff, rate),
                                     designed(Design::LinkwitzRiley24, cutoff, rate)};
            for (double f = 20.0; f < 20000.0; f *= 1.5)
            {
                SCOPED_TRACE(testing::Message()
                             << "rate " << rate << " cutoff " << cutoff << " at " << f << " Hz");
                EXPECT_NEAR(std::abs(steadyResponse(pair, pairSumStep, f, rate)), 1.0, 1e-6);
            }
        }
}

TEST(Butterworth, InactiveFromJustBelowNyquistPassesBitExact)
{
    const auto noise = whiteNoise(512);
    struct Case
    {
        const char* name;
        std::function<void(Butterworth&)> design;
    };
    const Case cases[] = {
        {"LR 20 kHz at 44.1 kHz", [](Butterworth& f) { f.setLinkwitzRiley(20000.0, 24); }},
        {"2nd order at exactly 0.45 fs", [](Butterworth& f) { f.setSecondOrder(19845.0); }},
        {"prepare at exactly 0.45 fs",
         [](Butterworth& f)
         {
             f.cutoff = 19845.0;
             f.order = 24;
             f.prepare(44100.0);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Butterworth filter;
        filter.prepare(44100.0);
        c.design(filter);
        for (float s : noise)
        {
            ASSERT_EQ(filter.lowpass(s), static_cast<double>(s));
            ASSERT_EQ(filter.highpass(s), static_cast<double>(s));
        }
    }
}

TEST(Butterworth, CutoffBelowFiveHertzIsDesignedAtFiveHertz)
{
    const auto noise = whiteNoise(4096);
    for (double cutoff : {0.0, -100.0, 2.0})
    {
        SCOPED_TRACE(cutoff);
        Butterworth low = designed(Design::Butterworth24, cutoff, 48000.0);
        Butterworth reference = designed(Design::Butterworth24, 5.0, 48000.0);
        EXPECT_TRUE(low.active);
        for (float s : noise)
            ASSERT_EQ(low.lowpass(s), reference.lowpass(s));
    }
    const Butterworth zero = designed(Design::Butterworth24, 0.0, 48000.0);
    EXPECT_NEAR(toDb(std::abs(steadyResponse(zero, lowpassStep, 5.0, 48000.0, 480000))), -3.0103,
                0.001);
}

TEST(Butterworth, SecondOrderRunsStageAAlone)
{
    // A filter left with a 3 kHz LR4 stage B must sound exactly like a fresh 2nd-order design.
    const auto noise = whiteNoise(4096);
    Butterworth retuned = designed(Design::LinkwitzRiley24, 3000.0, 48000.0);
    retuned.setSecondOrder(1000.0);
    Butterworth fresh = designed(Design::Butterworth12, 1000.0, 48000.0);
    for (float s : noise)
    {
        ASSERT_EQ(retuned.lowpass(s), fresh.lowpass(s));
        ASSERT_EQ(retuned.highpass(s), fresh.highpass(s));
    }
}

TEST(Butterworth, LoudInputDecaysToExactZero)
{
    const auto noise = whiteNoise(2000, 1000.0f);
    for (const auto step : {lowpassStep, highpassStep})
    {
        Butterworth filter = designed(Design::Butterworth24, 80.0, 48000.0);
        for (float s : noise)
            step(filter, s);
        std::vector<double> tail;
        for (int n = 0; n < 3 * 48000; ++n)
            tail.push_back(step(filter, 0.0));
        EXPECT_FALSE(anySubnormal(tail));
        EXPECT_EQ(tail.back(), 0.0);
        for (const skyfold::dsp::SvfStage* stage : {&filter.stageA, &filter.stageB})
        {
            EXPECT_EQ(stage->ic1eq, 0.0);
            EXPECT_EQ(stage->ic2eq, 0.0);
        }
    }
}

TEST(Butterworth, RetuningKeepsTheStateSoASweepDoesNotClick)
{
    // A 1 kHz tone through a low-pass whose cutoff glides from 2 kHz to 3 kHz between blocks.
    Butterworth swept = designed(Design::LinkwitzRiley24, 2000.0, 48000.0);
    double previous = 0.0;
    double largestStep = 0.0;
    for (int n = 0; n < 48000; ++n)
    {
        if (n % 64 == 0 && n >= 4800)
            swept.setLinkwitzRiley(std::min(3000.0, 2000.0 + (n - 4800) * 0.05), 24);
        const double y = swept.lowpass(std::sin(kTwoPi * 1000.0 * n / 48000.0));
        if (n > 4800)
            largestStep = std::max(largestStep, std::abs(y - previous));
        previous = y;
    }
    // A full-scale 1 kHz sine moves at most 2*pi*1000/48000 = 0.131 per sample.
    EXPECT_LT(largestStep, 0.14);

    // And the design calls leave the integrators exactly where they were.
    const skyfold::dsp::SvfStage before = swept.stageA;
    swept.setSecondOrder(500.0);
    EXPECT_EQ(swept.stageA.ic1eq, before.ic1eq);
    EXPECT_EQ(swept.stageA.ic2eq, before.ic2eq);
}

// The engine asks for every design on every block and a section skips the one it holds: a
// changed cutoff, damping or rate must never leave the old coefficients in place.
TEST(Butterworth, DesigningAgainGivesWhatAFreshSectionGives)
{
    struct Step
    {
        double rate;
        double cutoff;
        double damping;
    };
    constexpr double lr = Butterworth::kLinkwitzRileyDamping;
    constexpr double second = Butterworth::kSecondOrderDamping;
    const Step steps[] = {
        {48000.0, 1000.0, lr},      {48000.0, 1000.0, lr},      {48000.0, 2000.0, lr},
        {48000.0, 1000.0, lr},      {48000.0, 1000.0, second},  {44100.0, 1000.0, second},
        {44100.0, 30000.0, second}, {96000.0, 30000.0, second}, {96000.0, 2.0, second},
    };
    skyfold::dsp::SvfStage reused;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(testing::Message()
                     << step.rate << " Hz, " << step.cutoff << " Hz, " << step.damping);
        reused.sampleRate = step.rate;
        reused.design(step.cutoff, step.damping);
        skyfold::dsp::SvfStage fresh;
        fresh.sampleRate = step.rate;
        fresh.design(step.cutoff, step.damping);
        EXPECT_EQ(reused.a1, fresh.a1);
        EXPECT_EQ(reused.a2, fresh.a2);
        EXPECT_EQ(reused.a3, fresh.a3);
        EXPECT_EQ(reused.k, fresh.k);
    }
}

// The engine runs stereo filters as pairs and skips steps while a filter rests on silence;
// both must give the scalar filter's results bit for bit, signed zeros included.
TEST(Butterworth, PairLanesAndRestShortcutsMatchTheScalarFilterBitForBit)
{
    auto bits = [](double x)
    {
        std::uint64_t b;
        std::memcpy(&b, &x, sizeof b);
        return b;
    };
    // Noise, then silence long enough for the states to flush to zero, then signed zeros.
    std::vector<float> left = whiteNoise(2000, 1.0f, 1);
    std::vector<float> right = whiteNoise(2000, 1.0f, 2);
    for (int n = 0; n < 48000; ++n)
    {
        left.push_back(n % 3 == 0 ? -0.0f : 0.0f);
        right.push_back(n % 5 == 0 ? -0.0f : 0.0f);
    }
    for (const Design design : {Design::Butterworth12, Design::Butterworth24,
                                Design::LinkwitzRiley12, Design::LinkwitzRiley24})
        for (const double cutoff : {2000.0, 30000.0}) // the second leaves the filter inactive
            for (const bool high : {false, true})
            {
                SCOPED_TRACE(testing::Message() << int(design) << " " << cutoff << " " << high);
                Butterworth l = designed(design, cutoff, 48000.0);
                Butterworth r = l;
                Butterworth shortcut = l;
                skyfold::dsp::ButterworthPair pair;
                pair.cutoff = l.cutoff;
                pair.order = l.order;
                pair.prepare(48000.0);
                if (design == Design::LinkwitzRiley12 || design == Design::LinkwitzRiley24)
                    pair.setLinkwitzRiley(cutoff, l.order);
                for (std::size_t n = 0; n < left.size(); ++n)
                {
                    const skyfold::dsp::DoublePair x{left[n], right[n]};
                    const skyfold::dsp::DoublePair y =
                        high ? pair.highpassFromRest(x) : pair.lowpassFromRest(x);
                    const double expectedL = high ? l.highpass(left[n]) : l.lowpass(left[n]);
                    const double expectedR = high ? r.highpass(right[n]) : r.lowpass(right[n]);
                    const double viaShortcut = high ? shortcut.highpassFromRest(left[n])
                                                    : shortcut.lowpassFromRest(left[n]);
                    ASSERT_EQ(bits(y.left()), bits(expectedL)) << n;
                    ASSERT_EQ(bits(y.right()), bits(expectedR)) << n;
                    ASSERT_EQ(bits(viaShortcut), bits(expectedL)) << n;
                }
                EXPECT_TRUE(pair.atRest());
            }
}
