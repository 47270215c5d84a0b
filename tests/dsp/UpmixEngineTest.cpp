#include "AllocationCounter.h"
#include "EngineRig.h"
#include "Index.h"

#include <gtest/gtest.h>

namespace
{
using namespace skyfold::test;
using skyfold::dsp::EngineSettings;
using namespace skyfold::dsp::bed;

using skyfold::dsp::kInvSqrt2;

float dbToGain(float db)
{
    return std::pow(10.0f, db / 20.0f);
}

// Defaults with every height and side feed carrying signal, and no front punch.
EngineSettings busyBed()
{
    EngineSettings s;
    s.onPhase = 40.0f;
    s.offPhase = 70.0f;
    s.heightRear = 90.0f;
    s.separation = 70.0f;
    s.directWidth = 60.0f;
    s.centerMode = skyfold::dsp::CenterMode::composite;
    s.outputGain = -3.0f;
    return s;
}

// Weights of each output channel of a bed in the stereo fold of that bed's own layout.
struct StereoWeights
{
    double left;
    double right;
};
constexpr StereoWeights kToLeft{1.0, 0.0}, kToRight{0.0, 1.0}, kCentre{kInvSqrt2, kInvSqrt2},
    kNowhere{0.0, 0.0}, kLeftFold{kInvSqrt2, 0.0}, kRightFold{0.0, kInvSqrt2};

struct WidthCase
{
    int width;
    int compatibility;
    std::vector<StereoWeights> fold;
};

void PrintTo(const WidthCase& c, std::ostream* os)
{
    *os << c.width << " channels, compatibility " << c.compatibility;
}

class BedWidthFold : public testing::TestWithParam<WidthCase>
{
};

// Each host bed folds back to the source (times the gain) by its own layout's stereo fold:
// the narrower beds carry the heights in channels that fold at 0.7071 themselves.
TEST_P(BedWidthFold, FoldOfTheHostBedIsTheSource)
{
    const WidthCase& c = GetParam();
    EngineSettings s = busyBed();
    s.compatibility = static_cast<skyfold::dsp::Compatibility>(c.compatibility);
    const StereoSignal input = musicLike(9600, 48000.0, 0.3f);
    EngineRig rig(s, 48000.0, c.width);
    rig.render(input);
    const float gain = dbToGain(s.outputGain);
    double worst = 0.0;
    for (int n = 0; n < input.length(); ++n)
    {
        double left = 0.0;
        double right = 0.0;
        for (int ch = 0; ch < c.width; ++ch)
        {
            left += c.fold[idx(ch)].left * rig.bed()[idx(ch)][idx(n)];
            right += c.fold[idx(ch)].right * rig.bed()[idx(ch)][idx(n)];
        }
        worst = std::max({worst, std::abs(left - gain * input.left[idx(n)]),
                          std::abs(right - gain * input.right[idx(n)])});
    }
    EXPECT_LT(worst, 2e-6);
}

const std::vector<StereoWeights> kFold5_1 = {kToLeft,  kToRight,  kCentre,
                                             kNowhere, kLeftFold, kRightFold};
const std::vector<StereoWeights> kFold7_1 = {kToLeft,   kToRight,   kCentre,   kNowhere,
                                             kLeftFold, kRightFold, kLeftFold, kRightFold};
std::vector<StereoWeights> withHeights(std::vector<StereoWeights> base, double front, double rear)
{
    for (double w : {front, rear})
    {
        base.push_back({w, 0.0});
        base.push_back({0.0, w});
    }
    return base;
}

INSTANTIATE_TEST_SUITE_P(
    HostBeds, BedWidthFold,
    testing::Values(WidthCase{2, 0, {kToLeft, kToRight}}, WidthCase{6, 0, kFold5_1},
                    WidthCase{6, 1, kFold5_1}, WidthCase{8, 1, kFold7_1},
                    WidthCase{10,
                              0,
                              {kToLeft, kToRight, kCentre, kNowhere, kLeftFold, kRightFold,
                               kLeftFold, kRightFold, kLeftFold, kRightFold}},
                    WidthCase{12, 0, withHeights(kFold7_1, kInvSqrt2, kInvSqrt2)},
                    WidthCase{12, 1, withHeights(kFold7_1, kInvSqrt2, 0.5)}));

TEST(BedWidth, MonoBedIsTheFoldedStereoPair)
{
    const EngineSettings s = busyBed();
    const StereoSignal input = musicLike(4800, 48000.0, 0.3f);
    EngineRig rig(s, 48000.0, 1);
    rig.render(input);
    const float gain = dbToGain(s.outputGain);
    for (int n = 0; n < input.length(); ++n)
        ASSERT_NEAR(rig.bed()[0][idx(n)],
                    gain * kInvSqrt2 * (input.left[idx(n)] + input.right[idx(n)]), 2e-6);
}

// "Exact" compensates the rear heights at 0.5 in the front pair, while a 2.0 bed folds them at
// 0.7071: each side carries the difference times its rear height.
TEST(BedWidth, ExactStereoBedCarriesTheRearHeightDifference)
{
    EngineSettings s = busyBed();
    s.compatibility = skyfold::dsp::Compatibility::exact;
    const StereoSignal input = musicLike(9600, 48000.0, 0.3f);
    EngineRig stereo(s, 48000.0, 2);
    EngineRig full(s, 48000.0, 12);
    stereo.render(input);
    full.render(input);
    const float gain = dbToGain(s.outputGain);
    double heightPeak = 0.0;
    for (int n = 0; n < input.length(); ++n)
    {
        ASSERT_NEAR(stereo.bed()[0][idx(n)],
                    gain * input.left[idx(n)] + (kInvSqrt2 - 0.5) * full.bed()[idx(Ltr)][idx(n)],
                    2e-6);
        ASSERT_NEAR(stereo.bed()[1][idx(n)],
                    gain * input.right[idx(n)] + (kInvSqrt2 - 0.5) * full.bed()[idx(Rtr)][idx(n)],
                    2e-6);
        heightPeak = std::max(heightPeak, double(std::abs(full.bed()[idx(Ltr)][idx(n)])));
    }
    EXPECT_GT(heightPeak, 1e-3);
}

// Widths without a fold of their own take the first channels of the canonical frame.
TEST(BedWidth, FiveChannelBedIsTheFirstFiveCanonicalChannels)
{
    const EngineSettings s = busyBed();
    const StereoSignal input = musicLike(4800, 48000.0, 0.3f);
    EngineRig five(s, 48000.0, 5);
    EngineRig twelve(s, 48000.0, 12);
    five.render(input);
    twelve.render(input);
    ASSERT_EQ(five.bed().size(), 5u);
    for (int ch = 0; ch < 5; ++ch)
        EXPECT_EQ(five.bed()[idx(ch)], twelve.bed()[idx(ch)]) << ch;
}

EngineSettings routedStems()
{
    EngineSettings s;
    s.stemMode = skyfold::dsp::StemMode::complementaryObject;
    s.lfeMode = skyfold::dsp::LfeMode::parallelSend;
    s.directBusActive = s.ambienceBusActive = s.lfeBusActive = true;
    return s;
}

void expectSilent(const std::vector<float>& channel, const char* what)
{
    EXPECT_TRUE(std::all_of(channel.begin(), channel.end(), [](float x) { return x == 0.0f; }))
        << what;
}

TEST(Monitor, ExactSourcePutsTheSourceOnLeftAndRightAndSilencesTheRest)
{
    EngineSettings s = routedStems();
    s.monitor = skyfold::dsp::Monitor::exactSource;
    s.outputGain = -6.0f;
    const StereoSignal input = musicLike(4800, 48000.0);
    EngineRig rig(s);
    rig.render(input);
    const float gain = dbToGain(-6.0f);
    for (int n = 0; n < input.length(); ++n)
    {
        ASSERT_FLOAT_EQ(rig.bed()[idx(L)][idx(n)], input.left[idx(n)] * gain);
        ASSERT_FLOAT_EQ(rig.bed()[idx(R)][idx(n)], input.right[idx(n)] * gain);
    }
    for (int ch = C; ch < kChannels; ++ch)
        expectSilent(rig.bed()[idx(ch)], "bed channel");
    for (const Channels* aux : {&rig.direct(), &rig.ambience(), &rig.lfe()})
        for (const auto& channel : *aux)
            expectSilent(channel, "aux output");
}

TEST(Monitor, ItuDownmixPutsTheFoldOnLeftAndRight)
{
    EngineSettings s = busyBed();
    s.monitor = skyfold::dsp::Monitor::ituDownmix;
    const StereoSignal input = musicLike(4800, 48000.0, 0.3f);
    EngineRig rig(s);
    rig.render(input);
    const float gain = dbToGain(s.outputGain);
    for (int n = 0; n < input.length(); ++n)
    {
        ASSERT_NEAR(rig.bed()[idx(L)][idx(n)], gain * input.left[idx(n)], 2e-6);
        ASSERT_NEAR(rig.bed()[idx(R)][idx(n)], gain * input.right[idx(n)], 2e-6);
    }
    for (int ch = C; ch < kChannels; ++ch)
        expectSilent(rig.bed()[idx(ch)], "bed channel");
}

// The binaural monitor is the head model fed with the bed, sample by sample.
TEST(Monitor, BinauralRendersTheBed)
{
    EngineSettings s = busyBed();
    s.outputGain = 0.0f;
    const StereoSignal input = musicLike(9600, 48000.0, 0.3f);
    EngineRig bedRig(s);
    s.monitor = skyfold::dsp::Monitor::binaural;
    EngineRig binauralRig(s);
    bedRig.render(input);
    binauralRig.render(input);
    skyfold::dsp::BinauralMonitor head;
    head.prepare(48000.0);
    double level = 0.0;
    for (int n = 0; n < input.length(); ++n)
    {
        skyfold::dsp::BedFrame frame;
        for (int ch = 0; ch < kChannels; ++ch)
            frame[idx(ch)] = bedRig.bed()[idx(ch)][idx(n)];
        float left = 0.0f;
        float right = 0.0f;
        head.process(frame.data(), left, right);
        ASSERT_FLOAT_EQ(binauralRig.bed()[idx(L)][idx(n)], left);
        ASSERT_FLOAT_EQ(binauralRig.bed()[idx(R)][idx(n)], right);
        level = std::max(level, double(std::abs(left)));
    }
    EXPECT_GT(level, 0.05);
    for (int ch = C; ch < kChannels; ++ch)
        expectSilent(binauralRig.bed()[idx(ch)], "bed channel");
}

TEST(OutputStage, KillRampsEveryOutputToExactSilenceAndHoldsIt)
{
    EngineSettings s = routedStems();
    const int rate = 48000;
    EngineRig rig(s);
    rig.render(musicLike(rate / 2, rate));
    const int killedAt = rate / 2;
    rig.settings().kill = true;
    rig.render(musicLike(rate, rate, 0.5f, 9));
    const auto outputs = rig.allOutputs();
    ASSERT_EQ(outputs.size(), 17u);
    for (const std::vector<float>* channel : outputs)
    {
        const double before = rms(*channel, 0, killedAt);
        if (before < 1e-6)
            continue; // a channel that carries nothing here (rounding residue at most)
        double after80ms = 0.0;
        for (int n = killedAt + rate * 80 / 1000; n < killedAt + rate / 10; ++n)
            after80ms = std::max(after80ms, double(std::abs((*channel)[idx(n)])));
        EXPECT_LT(after80ms, before * 1e-3);
        // Exact zero from some sample on, and nothing after it.
        auto lastSound =
            std::find_if(channel->rbegin(), channel->rend(), [](float x) { return x != 0.0f; });
        const int silentFrom = int(channel->rend() - lastSound);
        EXPECT_LT(silentFrom, killedAt + rate * 3 / 4);
    }
}

TEST(OutputStage, GainActsAfterTheClip)
{
    EngineSettings s;
    s.monitor = skyfold::dsp::Monitor::exactSource;
    s.outputGain = 12.0f;
    StereoSignal input = silence(512);
    std::fill(input.left.begin(), input.left.end(), 1.5f);
    std::fill(input.right.begin(), input.right.end(), -0.25f);
    EngineRig rig(s);
    rig.render(input);
    const float gain = std::pow(10.0f, 12.0f / 20.0f);
    for (int n = 0; n < input.length(); ++n)
    {
        ASSERT_FLOAT_EQ(rig.bed()[idx(L)][idx(n)], gain);
        ASSERT_FLOAT_EQ(rig.bed()[idx(R)][idx(n)], -0.25f * gain);
    }
}

// Renders one block straight into caller-given buffers; the direct bus gets two channels.
struct DirectCall
{
    std::vector<std::vector<float>> bed;
    std::vector<std::vector<float>> direct;
};

DirectCall renderWithDirectBuffer(const EngineSettings& s, const StereoSignal& input)
{
    skyfold::dsp::UpmixEngine engine;
    engine.prepare(48000.0, s);
    const int length = input.length();
    DirectCall out{Channels(12, std::vector<float>(idx(length))),
                   Channels(2, std::vector<float>(idx(length), 7.0f))};
    const float* in[] = {input.left.data(), input.right.data()};
    std::vector<float*> bed, direct;
    for (auto& c : out.bed)
        bed.push_back(c.data());
    for (auto& c : out.direct)
        direct.push_back(c.data());
    engine.process(in, 2, bed.data(), 12, direct.data(), 2, nullptr, 0, nullptr, 0, length);
    return out;
}

// "Complementary Object" with the Direct bus inactive keeps the direct stem in the bed, and
// whatever buffer the host passes for that bus is written silent.
TEST(StemRouting, AbsentBusKeepsItsStemInTheBed)
{
    const StereoSignal input = musicLike(4800, 48000.0);
    EngineSettings fullBed;
    const DirectCall reference = renderWithDirectBuffer(fullBed, input);
    EngineSettings s = fullBed;
    s.stemMode = skyfold::dsp::StemMode::complementaryObject;
    s.directBusActive = false;
    const DirectCall routed = renderWithDirectBuffer(s, input);
    EXPECT_EQ(routed.bed, reference.bed);
    for (const auto& channel : routed.direct)
        expectSilent(channel, "direct output");
}

// A trimmed stem leaves the bed at its trim, and its output carries it at that trim.
TEST(StemRouting, TrimTakesTheStemOutAtTheTrimmedLevel)
{
    const StereoSignal input = musicLike(9600, 48000.0, 0.3f);
    EngineSettings s;
    s.onPhase = 30.0f;
    s.directWidth = 50.0f;
    EngineRig full(s);
    s.stemMode = skyfold::dsp::StemMode::complementaryObject;
    s.directBusActive = true;
    s.excludeAmbience = s.excludeLfe = false;
    EngineRig atUnity(s);
    s.auxDirectTrim = -6.0f;
    EngineRig trimmed(s);
    for (EngineRig* rig : {&full, &atUnity, &trimmed})
        rig->render(input);
    const double trim = dbToGain(-6.0f);
    double stemPeak = 0.0;
    for (int ch = 0; ch < kChannels; ++ch)
        for (int n = 0; n < input.length(); ++n)
        {
            const double stem = full.bed()[idx(ch)][idx(n)] - atUnity.bed()[idx(ch)][idx(n)];
            ASSERT_NEAR(full.bed()[idx(ch)][idx(n)] - trimmed.bed()[idx(ch)][idx(n)], trim * stem,
                        1e-6)
                << ch;
            stemPeak = std::max(stemPeak, std::abs(stem));
        }
    for (int side = 0; side < 2; ++side)
        for (int n = 0; n < input.length(); ++n)
            ASSERT_NEAR(trimmed.direct()[idx(side)][idx(n)],
                        trim * atUnity.direct()[idx(side)][idx(n)], 1e-6);
    EXPECT_GT(stemPeak, 0.05);
}

bool monitorUntouched(const skyfold::dsp::BinauralMonitor& monitor)
{
    for (const skyfold::dsp::SpeakerPaths& path : monitor.getPaths())
        if (path.line.writeIndex != 0 ||
            std::any_of(path.line.buffer.begin(), path.line.buffer.end(),
                        [](float x) { return x != 0.0f; }))
            return false;
    return true;
}

TEST(BinauralGuard, OffLeavesTheMonitorsIdleAndTheGainAtOne)
{
    const StereoSignal input = musicLike(9600, 48000.0);
    EngineRig rig(EngineSettings{});
    rig.render(input);
    EXPECT_TRUE(monitorUntouched(rig.engine().getSourceMonitor()));
    EXPECT_TRUE(monitorUntouched(rig.engine().getBedMonitor()));
    EXPECT_EQ(rig.engine().getSmoothers()[skyfold::dsp::Smoother::guardGain].getCurrent(), 1.0);
    EXPECT_EQ(rig.engine().getFrame().guardGain, 1.0f);
    EXPECT_FALSE(rig.engine().getFrame().guardPulling);
}

// As wide and diffuse as the controls go, with the guard at full strength.
EngineSettings diffusedBed()
{
    EngineSettings s;
    s.separation = 100.0f;
    s.ambienceLevel = 150.0f;
    s.decorrelation = 100.0f;
    s.surroundLevel = s.rearLevel = s.offPhase = 100.0f;
    s.directWidth = 100.0f;
    s.binauralGuard = 100.0f;
    return s;
}

// With all immersive feeds silent the bed is the source on L and R: both renders agree, and a
// measure that a diffused bed drove up falls back to zero.
TEST(BinauralGuard, BedEqualToTheSourceDrivesTheMeasureToZero)
{
    EngineRig rig(diffusedBed());
    rig.render(stereoNoise(48000, 0.3f, 8));
    ASSERT_GT(rig.engine().getGuard().getMeasure(), 0.1f);
    EngineSettings s;
    s.separation = 0.0f;
    s.directWidth = 0.0f;
    s.binauralGuard = 100.0f;
    rig.settings() = s;
    rig.render(stereoNoise(5 * 48000, 0.3f, 5));
    const skyfold::dsp::UpmixEngine& e = rig.engine();
    EXPECT_LT(e.getGuard().getMeasure(), 0.001f);
    EXPECT_FALSE(e.getFrame().guardPulling);
    EXPECT_GT(e.getFrame().guardGain, 0.999f);
    EXPECT_GT(e.getFrame().guardCorrelation, 0.999f);
    EXPECT_LT(e.getFrame().guardCombDb, 0.01f);
}

TEST(BinauralGuard, StronglyDiffusedBedPullsTheGuardGainDown)
{
    EngineRig rig(diffusedBed());
    rig.render(stereoNoise(48000, 0.3f, 8));
    const skyfold::dsp::UpmixEngine& e = rig.engine();
    EXPECT_LT(e.getFrame().guardGain, 0.8f);
    EXPECT_TRUE(e.getFrame().guardPulling);
    EXPECT_LT(e.getFrame().guardCorrelation, 0.9f);
    EXPECT_GT(e.getFrame().guardCombDb, 0.1f);
}

// After reset every smoothed control sits on its target, so the first block has no ramp.
TEST(Lifecycle, ResetLeavesNoRampInAnySmoothedGain)
{
    EngineSettings s = routedStems();
    s.outputGain = 6.0f;
    s.monitor = skyfold::dsp::Monitor::exactSource;
    s.lfeGain = -3.0f;
    s.auxDirectTrim = -4.0f;
    s.lowAnchor = 120.0f;
    s.decoPrecision = 40.0f;
    s.kill = false;
    EngineRig rig(EngineSettings{});
    rig.render(musicLike(4800, 48000.0));
    rig.settings() = s;
    rig.engine().setSettings(s);
    rig.engine().reset();
    const StereoSignal input = musicLike(512, 48000.0, 0.3f, 4);
    rig.render(input);
    const skyfold::dsp::UpmixEngine& e = rig.engine();
    for (int i = 0; i < skyfold::dsp::kSmootherCount; ++i)
    {
        const auto id = static_cast<skyfold::dsp::Smoother>(i);
        if (id != skyfold::dsp::Smoother::effectiveSeparation)
        {
            EXPECT_EQ(e.getSmoothers()[id].getCurrent(), e.getSmoothers()[id].getTarget()) << i;
        }
    }
    EXPECT_FLOAT_EQ(rig.bed()[L][4800], input.left[0] * dbToGain(6.0f));
}

TEST(Lifecycle, UnpreparedEngineWritesNothing)
{
    skyfold::dsp::UpmixEngine engine;
    const StereoSignal input = musicLike(256, 48000.0);
    Channels out(16, std::vector<float>(256, 3.0f));
    std::vector<float*> p;
    for (auto& c : out)
        p.push_back(c.data());
    const float* in[] = {input.left.data(), input.right.data()};
    engine.process(in, 2, p.data(), 12, p.data() + 12, 2, p.data() + 14, 1, p.data() + 15, 1, 256);
    for (const auto& c : out)
        EXPECT_TRUE(std::all_of(c.begin(), c.end(), [](float x) { return x == 3.0f; }));
}

// Every filter, delay line and monitor settles to exact zero: no denormal tail on any output.
TEST(Lifecycle, SilenceAfterLoudSignalReachesExactZeroEverywhere)
{
    for (int monitor : {0, 3})
    {
        EngineSettings s = everyFeature();
        s.monitor = static_cast<skyfold::dsp::Monitor>(monitor);
        const int rate = 48000;
        EngineRig rig(s);
        rig.render(concatenate(musicLike(rate, rate, 0.9f), silence(12 * rate)));
        for (const std::vector<float>* channel : rig.allOutputs())
            for (int n = 12 * rate; n < 13 * rate; ++n)
                ASSERT_EQ((*channel)[idx(n)], 0.0f) << "monitor " << monitor << " sample " << n;
    }
}

// A burst of NaN and infinity reads as silence: nothing is poisoned, and the 2.0 bed, which at
// the defaults is the source itself, is exact on every sample around the burst.
TEST(Lifecycle, NonFiniteInputBurstLeavesTheEngineExact)
{
    StereoSignal input = musicLike(24000, 48000.0, 0.4f);
    const float bad[] = {std::nanf(""), INFINITY, -INFINITY};
    for (int n = 9000; n < 9300; ++n)
    {
        input.left[idx(n)] = bad[n % 3];
        input.right[idx(n)] = bad[(n + 1) % 3];
    }
    EngineRig stereo(EngineSettings{}, 48000.0, 2);
    stereo.render(input);
    auto clean = [](float x) { return std::isfinite(x) ? x : 0.0f; };
    for (int n = 0; n < input.length(); ++n)
    {
        ASSERT_NEAR(stereo.bed()[0][idx(n)], clean(input.left[idx(n)]), 2e-6) << n;
        ASSERT_NEAR(stereo.bed()[1][idx(n)], clean(input.right[idx(n)]), 2e-6) << n;
    }
    EngineRig everything(everyFeature());
    everything.render(input);
    for (const std::vector<float>* channel : everything.allOutputs())
        ASSERT_TRUE(std::all_of(channel->begin(), channel->end(),
                                [](float x) { return std::isfinite(x); }));
    EXPECT_GT(rms(everything.bed()[L], 20000, 24000), 1e-3);
}

TEST(ProcessInterface, MonoInputFeedsBothSidesAndTheBedMayShareTheInput)
{
    const int length = 2048;
    const StereoSignal music = musicLike(length, 48000.0);
    skyfold::dsp::UpmixEngine separate, inPlace, mono;
    for (auto* e : {&separate, &inPlace, &mono})
        e->prepare(48000.0, EngineSettings{});
    Channels a(12, std::vector<float>(length));
    Channels b(12, std::vector<float>(length));
    Channels c(12, std::vector<float>(length));
    b[0] = music.left;
    b[1] = music.left;
    std::vector<float*> pa, pb, pc;
    for (int ch = 0; ch < 12; ++ch)
    {
        pa.push_back(a[idx(ch)].data());
        pb.push_back(b[idx(ch)].data());
        pc.push_back(c[idx(ch)].data());
    }
    const float* stereoIn[] = {music.left.data(), music.left.data()};
    const float* monoIn[] = {music.left.data()};
    const float* sharedIn[] = {b[0].data(), b[1].data()};
    separate.process(stereoIn, 2, pa.data(), 12, nullptr, 0, nullptr, 0, nullptr, 0, length);
    inPlace.process(sharedIn, 2, pb.data(), 12, nullptr, 0, nullptr, 0, nullptr, 0, length);
    mono.process(monoIn, 1, pc.data(), 12, nullptr, 0, nullptr, 0, nullptr, 0, length);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
}

TEST(ProcessInterface, ProcessNeverAllocates)
{
    EngineRig rig(everyFeature());
    const StereoSignal input = musicLike(512, 48000.0);
    const float* in[] = {input.left.data(), input.right.data()};
    Channels out(17, std::vector<float>(512));
    std::vector<float*> p;
    for (auto& c : out)
        p.push_back(c.data());
    skyfold::dsp::UpmixEngine& engine = rig.engine();
    AllocationCounter counter;
    for (int block = 0; block < 20; ++block)
    {
        engine.setSettings(rig.settings());
        engine.process(in, 2, p.data(), 12, p.data() + 12, 2, p.data() + 14, 2, p.data() + 16, 1,
                       512);
    }
    EXPECT_EQ(counter.count(), 0u);
}

} // namespace
