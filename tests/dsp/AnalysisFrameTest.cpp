#include "EngineRig.h"
#include "Index.h"

#include <gtest/gtest.h>

namespace
{
using namespace skyfold::test;
using skyfold::dsp::EngineSettings;
using skyfold::dsp::FieldFrame;

double peakDb(const std::vector<float>& x, int from = 0)
{
    double peak = 0.0;
    for (std::size_t n = idx(from); n < x.size(); ++n)
        peak = std::max(peak, double(std::abs(x[n])));
    return 20.0 * std::log10(peak);
}

TEST(AnalysisFrame, DefaultsShowAnExactFoldOnMusic)
{
    EngineRig rig(EngineSettings{});
    rig.render(musicLike(3 * 48000, 48000.0));
    const FieldFrame& f = rig.engine().getFrame();
    EXPECT_GT(f.foldMatchPercent, 99.99f);
    EXPECT_GT(f.foldShapePercent, 99.9f);
    EXPECT_LT(f.unitySumErrorDb, -120.0f);
    EXPECT_NEAR(f.foldLevelDb, 0.0f, 0.01f);
    EXPECT_TRUE(f.foldInRange);
    EXPECT_NEAR(f.bassSumDb, 0.0f, 1.5f);
    EXPECT_NEAR(f.mainOnlyFoldDb, 0.0f, 0.01f);
    EXPECT_TRUE(f.signalPresent);
    EXPECT_FALSE(f.inputClipped);
    EXPECT_FALSE(f.outputClipped);
}

TEST(AnalysisFrame, SignalPresentFollowsTheSilenceTimer)
{
    const int rate = 48000;
    EngineRig rig(EngineSettings{});
    const FieldFrame& f = rig.engine().getFrame();
    rig.render(silence(rate / 2));
    EXPECT_FALSE(f.signalPresent) << "no signal since reset";
    rig.render(musicLike(rate / 2, rate));
    EXPECT_TRUE(f.signalPresent);
    rig.render(silence(rate * 9 / 10));
    EXPECT_TRUE(f.signalPresent) << "0.9 s of silence";
    rig.render(silence(rate / 5));
    EXPECT_FALSE(f.signalPresent) << "1.1 s of silence";
    rig.render(musicLike(512, rate));
    EXPECT_TRUE(f.signalPresent);
}

TEST(AnalysisFrame, InputClipLatchesUntilResetAndOutputClipFollowsTheBlock)
{
    EngineSettings s;
    s.monitor = skyfold::dsp::Monitor::exactSource;
    s.outputGain = 6.0f;
    EngineRig rig(s);
    const FieldFrame& f = rig.engine().getFrame();
    StereoSignal loud = silence(512);
    std::fill(loud.left.begin(), loud.left.end(), 1.01f);
    rig.render(loud);
    EXPECT_TRUE(f.inputClipped);
    EXPECT_TRUE(f.outputClipped);
    rig.render(musicLike(2048, 48000.0, 0.1f));
    EXPECT_TRUE(f.inputClipped) << "latched";
    EXPECT_FALSE(f.outputClipped) << "this block only";
    rig.engine().reset();
    EXPECT_FALSE(f.inputClipped);
}

TEST(AnalysisFrame, OutputPeaksCoverTheHostBedOnly)
{
    EngineRig rig(EngineSettings{}, 48000.0, 6);
    rig.render(musicLike(4800, 48000.0), 4800);
    const FieldFrame& f = rig.engine().getFrame();
    for (int ch : {0, 1, 4, 5})
        EXPECT_NEAR(f.outputPeakDb[idx(ch)], peakDb(rig.bed()[idx(ch)]), 1e-3) << ch;
    for (int ch : {2, 3})
        EXPECT_EQ(f.outputPeakDb[idx(ch)], -240.0f) << "silent centre and LFE read as digital zero";
    for (int ch = 6; ch < 12; ++ch)
        EXPECT_EQ(f.outputPeakDb[idx(ch)], -200.0f) << ch;
}

// The aux meters read the sends after the clip and before the output gain.
TEST(AnalysisFrame, AuxPeaksReadEachStemBeforeTheGain)
{
    EngineSettings s;
    s.stemMode = skyfold::dsp::StemMode::complementaryObject;
    s.lfeMode = skyfold::dsp::LfeMode::parallelSend;
    s.outputGain = -12.0f;
    s.directBusActive = s.ambienceBusActive = s.lfeBusActive = true;
    EngineRig rig(s);
    const FieldFrame& f = rig.engine().getFrame();
    EXPECT_EQ(f.lfeAuxPeakDb, -200.0f);
    const int length = 4096;
    rig.render(musicLike(length, 48000.0), length);
    std::vector<float> ambienceSum(length);
    for (int n = 0; n < length; ++n)
        ambienceSum[idx(n)] = rig.ambience()[0][idx(n)] + rig.ambience()[1][idx(n)];
    EXPECT_NEAR(f.directAuxPeakDb[0], peakDb(rig.direct()[0]) + 12.0, 0.01);
    EXPECT_NEAR(f.directAuxPeakDb[1], peakDb(rig.direct()[1]) + 12.0, 0.01);
    EXPECT_NEAR(f.ambienceAuxPeakDb, peakDb(ambienceSum) + 12.0, 0.01);
    EXPECT_NEAR(f.lfeAuxPeakDb, peakDb(rig.lfe()[0]) + 12.0, 0.01);
    EXPECT_GT(f.lfeAuxPeakDb, -60.0f);
}

TEST(AnalysisFrame, RoutedStemsShowInTheMainOnlyFoldWhileTheFullFoldStaysExact)
{
    EngineSettings s;
    s.stemMode = skyfold::dsp::StemMode::complementaryObject;
    s.directBusActive = s.ambienceBusActive = s.lfeBusActive = true;
    EngineRig rig(s);
    rig.render(musicLike(2 * 48000, 48000.0));
    const FieldFrame& f = rig.engine().getFrame();
    EXPECT_LT(f.mainOnlyFoldDb, -3.0f);
    EXPECT_GT(f.foldMatchPercent, 99.99f);
    EXPECT_LT(f.unitySumErrorDb, -120.0f);
}

TEST(AnalysisFrame, BassSplitShowsInTheFoldMatchAndTheBassSum)
{
    EngineSettings s;
    s.lfeMode = skyfold::dsp::LfeMode::bassSplit;
    EngineRig rig(s);
    rig.render(musicLike(2 * 48000, 48000.0));
    const FieldFrame& f = rig.engine().getFrame();
    EXPECT_LT(f.foldMatchPercent, 95.0f);
    EXPECT_LT(f.bassSumDb, -3.0f) << "the LFE returns the bass 10 dB down";
}

// Noise whose two sides correlate at `correlation`: a shared part and an opposed part.
StereoSignal correlatedNoise(int length, double correlation)
{
    const StereoSignal parts = stereoNoise(length, 0.3f, 12);
    const auto shared = static_cast<float>(std::sqrt(0.5 * (1.0 + correlation)));
    const auto opposed = static_cast<float>(std::sqrt(0.5 * (1.0 - correlation)));
    StereoSignal s = parts;
    for (std::size_t n = 0; n < s.left.size(); ++n)
    {
        s.left[n] = shared * parts.left[n] + opposed * parts.right[n];
        s.right[n] = shared * parts.left[n] - opposed * parts.right[n];
    }
    return s;
}

// Phase lock engages from the fold's correlation estimate, below 0.4, and thins the sides. The
// estimate after a render is what the next block's update reads.
TEST(AnalysisFrame, PhaseLockEngagesBelowACorrelationOfPointFour)
{
    struct Case
    {
        bool phaseLock;
        double correlation;
        bool engaged;
    };
    for (const Case c : {Case{true, 0.35, true}, Case{true, 0.45, false}, Case{false, 0.35, false}})
    {
        EngineSettings s;
        s.phaseLock = c.phaseLock;
        EngineRig rig(s);
        rig.render(correlatedNoise(48000, c.correlation));
        skyfold::dsp::UpmixEngine& engine = rig.engine();
        const float estimate = engine.getFrame().foldCorrelation;
        ASSERT_NEAR(estimate, c.correlation, 0.04) << "the estimate sits on the case's side";
        engine.setSettings(s);
        const double lock = c.engaged ? 0.35 : 1.0;
        const skyfold::dsp::EngineSmoothers& smoothers = engine.getSmoothers();
        EXPECT_EQ(engine.getFrame().phaseLockEngaged, c.engaged) << estimate;
        EXPECT_FLOAT_EQ(engine.getFrame().phaseLockReductionDb, c.engaged ? -9.1186390f : 0.0f);
        EXPECT_DOUBLE_EQ(smoothers[skyfold::dsp::Smoother::surroundLevel].getTarget(), 0.75 * lock);
        EXPECT_DOUBLE_EQ(smoothers[skyfold::dsp::Smoother::offPhase].getTarget(), 0.35 * lock);
        EXPECT_DOUBLE_EQ(smoothers[skyfold::dsp::Smoother::directWidth].getTarget(), 0.25 * lock);
        EXPECT_DOUBLE_EQ(smoothers[skyfold::dsp::Smoother::rearLevel].getTarget(),
                         double(70.0f * 0.01));
    }
}

// The same 40 Hz and 1 kHz tones on both sides, `bass` and 0.5 - bass in amplitude.
StereoSignal bassAndTreble(double bass)
{
    constexpr double twoPi = 6.283185307179586;
    StereoSignal s = silence(48000);
    for (int n = 0; n < s.length(); ++n)
    {
        const double t = n / 48000.0;
        s.left[idx(n)] = s.right[idx(n)] = static_cast<float>(
            bass * std::sin(twoPi * 40.0 * t) + (0.5 - bass) * std::sin(twoPi * 1000.0 * t));
    }
    return s;
}

// The fold is in range within 3 dB of the source's level and above a correlation of 0.4. Each
// case's measure lands just inside or just outside one bound: "Bass Split" takes the bass out of
// the fold, an LFE returned in the fold at +6 dB adds to it.
TEST(AnalysisFrame, FoldInRangeWithinThreeDecibelsAndACorrelationOfPointFour)
{
    EngineSettings split;
    split.lfeMode = skyfold::dsp::LfeMode::bassSplit;
    EngineSettings returned;
    returned.lfeMode = skyfold::dsp::LfeMode::parallelSend;
    returned.downmixIncludeLfe = true;
    returned.lfeGain = 6.0f;
    struct Case
    {
        const char* name;
        EngineSettings settings;
        StereoSignal input;
        bool levelBound; // else the correlation's
        bool inRange;
    };
    const Case cases[] = {
        {"bass split, about -2.7 dB", split, bassAndTreble(0.24), true, true},
        {"bass split, about -3.3 dB", split, bassAndTreble(0.26), true, false},
        {"LFE returned, about +2.7 dB", returned, bassAndTreble(0.175), true, true},
        {"LFE returned, about +3.4 dB", returned, bassAndTreble(0.2), true, false},
        {"correlation about 0.45", EngineSettings{}, correlatedNoise(48000, 0.45), false, true},
        {"correlation about 0.35", EngineSettings{}, correlatedNoise(48000, 0.35), false, false},
    };
    for (const Case& c : cases)
    {
        EngineRig rig(c.settings);
        rig.render(c.input);
        const FieldFrame& f = rig.engine().getFrame();
        if (c.levelBound)
        {
            ASSERT_NEAR(std::abs(f.foldLevelDb), 3.0f, 0.5f) << c.name;
            ASSERT_GT(f.foldCorrelation, 0.9f) << c.name;
        }
        else
        {
            ASSERT_NEAR(f.foldCorrelation, 0.4f, 0.1f) << c.name;
            ASSERT_LT(std::abs(f.foldLevelDb), 0.5f) << c.name;
        }
        EXPECT_EQ(f.foldInRange, c.inRange)
            << c.name << ": " << f.foldLevelDb << " dB, correlation " << f.foldCorrelation;
    }
}

TEST(AnalysisFrame, OppositePolaritySourceEngagesPhaseLock)
{
    EngineSettings s;
    s.phaseLock = true;
    StereoSignal input = stereoNoise(48000, 0.3f, 2);
    input.right = input.left;
    for (float& x : input.right)
        x = -x;
    EngineRig rig(s);
    rig.render(input);
    const FieldFrame& f = rig.engine().getFrame();
    EXPECT_LT(f.foldCorrelation, -0.9f);
    EXPECT_FALSE(f.foldInRange);
    EXPECT_TRUE(f.phaseLockEngaged);
    EXPECT_FLOAT_EQ(f.phaseLockReductionDb, -9.11863899230957f);
}

TEST(AnalysisFrame, ResetRestoresTheFrameButKeepsTheFoldLevelAndCorrelation)
{
    EngineSettings s;
    s.stemMode = skyfold::dsp::StemMode::complementaryObject;
    s.directBusActive = true;
    s.binauralGuard = 100.0f;
    s.separation = 100.0f;
    s.ambienceLevel = 150.0f;
    StereoSignal input = stereoNoise(48000, 1.2f, 6);
    EngineRig rig(s);
    rig.render(input);
    skyfold::dsp::UpmixEngine& e = rig.engine();
    const float foldLevel = e.getFrame().foldLevelDb;
    const float foldCorrelation = e.getFrame().foldCorrelation;
    ASSERT_NE(foldLevel, 0.0f);
    e.reset();
    const FieldFrame& f = e.getFrame();
    for (float db : f.inputPeakDb)
        EXPECT_EQ(db, -200.0f);
    for (float db : f.outputPeakDb)
        EXPECT_EQ(db, -200.0f);
    EXPECT_EQ(f.directAuxPeakDb[0], -200.0f);
    EXPECT_EQ(f.ambienceAuxPeakDb, -200.0f);
    EXPECT_EQ(f.lfeAuxPeakDb, -200.0f);
    EXPECT_FALSE(f.inputClipped || f.outputClipped || f.signalPresent || f.guardPulling);
    EXPECT_EQ(f.foldMatchPercent, 100.0f);
    EXPECT_EQ(f.foldShapePercent, 100.0f);
    EXPECT_EQ(f.mainOnlyFoldDb, 0.0f);
    EXPECT_EQ(f.bassSumDb, 0.0f);
    EXPECT_EQ(f.guardCombDb, 0.0f);
    EXPECT_EQ(f.guardGain, 1.0f);
    EXPECT_EQ(f.guardCorrelation, 1.0f);
    EXPECT_EQ(f.foldLevelDb, foldLevel);
    EXPECT_EQ(f.foldCorrelation, foldCorrelation);
}

} // namespace
