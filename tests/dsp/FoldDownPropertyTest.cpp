#include "EngineRig.h"
#include "Index.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
using namespace skyfold::test;
using skyfold::dsp::EngineSettings;
using namespace skyfold::dsp::bed;

using skyfold::dsp::kInvSqrt2;

struct Pair
{
    double left;
    double right;
};

// The ITU fold of a 7.1.4 frame to 2.0; "Exact" takes the rear heights at 0.5.
Pair ituDownmix(const skyfold::dsp::BedFrame& f, bool exact)
{
    const double rearHeight = exact ? 0.5 : kInvSqrt2;
    return {f[L] + kInvSqrt2 * (double(f[C]) + f[Lss] + f[Lrs] + f[Ltf]) + rearHeight * f[Ltr],
            f[R] + kInvSqrt2 * (double(f[C]) + f[Rss] + f[Rrs] + f[Rtf]) + rearHeight * f[Rtr]};
}

float dbToGain(float db)
{
    return std::pow(10.0f, db / 20.0f);
}

// The factory presets' own fields (the rest of each preset is the defaults).
EngineSettings preset(int centerMode, int compatibility, bool dropVox, bool verticalLfeExclude,
                      bool excludeLfe, std::array<float, 11> levels, std::array<float, 3> cuts,
                      int lfeSlope)
{
    EngineSettings s;
    s.centerMode = static_cast<skyfold::dsp::CenterMode>(centerMode);
    s.compatibility = static_cast<skyfold::dsp::Compatibility>(compatibility);
    s.dropVox = dropVox;
    s.verticalLfeExclude = verticalLfeExclude;
    s.excludeLfe = excludeLfe;
    s.separation = levels[0];
    s.transientSens = levels[1];
    s.decorrelation = levels[2];
    s.directWidth = levels[3];
    s.onPhase = levels[4];
    s.offPhase = levels[5];
    s.heightRear = levels[6];
    s.ambienceLevel = levels[7];
    s.surroundLevel = levels[8];
    s.rearLevel = levels[9];
    s.microPunch = levels[10];
    s.rearHighCut = cuts[0];
    s.heightHighCut = cuts[1];
    s.lfeLpf = cuts[2];
    s.lfeSlope = static_cast<skyfold::dsp::LfeSlope>(lfeSlope);
    return s;
}

const std::vector<EngineSettings>& presetSettings()
{
    static const std::vector<EngineSettings> presets = {
        preset(0, 0, false, true, true, {32, 60, 62, 20, 0, 28, 65, 100, 70, 60, 0},
               {16000, 16000, 80}, 24),
        preset(1, 1, true, true, true, {24, 75, 55, 12, 0, 20, 55, 90, 60, 55, 0},
               {14000, 14000, 90}, 24),
        preset(1, 0, false, true, true, {55, 55, 75, 45, 10, 55, 85, 115, 90, 85, 0},
               {18000, 17000, 70}, 24),
        preset(0, 0, false, true, true, {72, 40, 85, 35, 25, 70, 90, 120, 95, 90, 0},
               {15000, 13000, 90}, 12),
        preset(2, 1, false, true, true, {50, 50, 70, 30, 15, 45, 85, 105, 80, 80, 0},
               {17000, 16000, 60}, 24),
        preset(0, 0, false, true, true, {35, 65, 70, 25, 55, 45, 100, 100, 70, 70, 0},
               {16000, 18000, 80}, 24),
        preset(0, 0, false, true, true, {45, 60, 65, 20, 0, 40, 70, 100, 75, 70, 0},
               {16000, 16000, 80}, 24),
        preset(0, 0, false, true, true, {30, 60, 60, 15, 0, 25, 60, 100, 70, 60, 0},
               {16000, 16000, 80}, 24),
        preset(0, 0, false, false, false, {35, 60, 60, 20, 0, 30, 65, 100, 75, 70, 0},
               {16000, 16000, 80}, 24),
        preset(0, 1, true, true, true, {18, 80, 45, 10, 0, 14, 40, 85, 55, 50, 0},
               {14000, 14000, 100}, 24),
    };
    return presets;
}

struct FoldCase
{
    EngineSettings settings;
    double sampleRate;
    bool music;
};

void PrintTo(const FoldCase& c, std::ostream* os)
{
    *os << (c.music ? "music" : "noise") << " at " << c.sampleRate;
}

std::vector<FoldCase> foldCases()
{
    std::vector<EngineSettings> settings;
    for (unsigned seed = 1; seed <= 32; ++seed)
        settings.push_back(randomSettings(seed));
    settings.insert(settings.end(), presetSettings().begin(), presetSettings().end());
    std::vector<FoldCase> cases;
    for (const EngineSettings& s : settings)
        for (double rate : {44100.0, 48000.0})
            for (bool music : {false, true})
                cases.push_back({s, rate, music});
    return cases;
}

class FoldDownProperty : public testing::TestWithParam<FoldCase>
{
};

// Rendered one sample per call so every sample's full bed and stems can be read back.
TEST_P(FoldDownProperty, FullBedFoldsToTheSourceAndBedPlusStemsIsTheFullBed)
{
    const FoldCase& c = GetParam();
    const EngineSettings& s = c.settings;
    const int length = 4096;
    const StereoSignal input =
        c.music ? musicLike(length, c.sampleRate, 0.4f) : stereoNoise(length, 0.4f, 11);
    EngineRig rig(s, c.sampleRate);
    const skyfold::dsp::StemFrame& stems = rig.engine().getStems();

    const bool complementary = s.stemMode == skyfold::dsp::StemMode::complementaryObject;
    const bool directToAux = complementary && s.excludeDirect && s.directBusActive;
    const bool ambienceToAux = complementary && s.excludeAmbience && s.ambienceBusActive;
    const bool lfeToAux = complementary && s.excludeLfe && s.lfeBusActive;
    const float gain = dbToGain(s.outputGain);
    const float trimDirect = dbToGain(s.auxDirectTrim);
    const float trimAmbience = dbToGain(s.auxAmbienceTrim);
    const float trimLfe = dbToGain(s.auxLfeTrim);
    const bool punch = s.microPunch > 0.5f;

    double worstFold = 0.0;
    double worstUnity = 0.0;
    double worstAux = 0.0;
    double heightEnergy = 0.0;
    rig.render(
        input, 1,
        [&](int n, int)
        {
            const Pair dm =
                ituDownmix(stems.full, s.compatibility == skyfold::dsp::Compatibility::exact);
            worstFold = std::max({worstFold, std::abs(dm.left - input.left[idx(n)]),
                                  std::abs(dm.right - input.right[idx(n)])});
            heightEnergy += double(stems.full[Ltf]) * stems.full[Ltf];
            for (int ch = 0; ch < kChannels; ++ch)
            {
                // The front punch lifts L, C and R after the stems leave; the rest is bed times
                // gain.
                if (punch && (ch == L || ch == C || ch == R))
                    continue;
                const double returned =
                    rig.bed()[idx(ch)][idx(n)] / gain +
                    (directToAux ? trimDirect * stems.direct[idx(ch)] : 0.0) +
                    (ambienceToAux ? trimAmbience * stems.ambience[idx(ch)] : 0.0) +
                    (lfeToAux ? trimLfe * stems.lfeStem[idx(ch)] : 0.0);
                worstUnity = std::max(worstUnity, std::abs(returned - stems.full[idx(ch)]));
            }
            if (s.directBusActive)
                worstAux = std::max(
                    worstAux, std::abs(rig.direct()[0][idx(n)] -
                                       (directToAux ? gain * trimDirect * stems.direct[L] : 0.0)));
            if (s.lfeBusActive)
                worstAux = std::max(
                    worstAux, std::abs(rig.lfe()[0][idx(n)] -
                                       (lfeToAux ? gain * trimLfe * stems.lfeStem[LFE] : 0.0)));
        });
    EXPECT_LT(worstFold, 2e-6);
    EXPECT_LT(worstUnity, 2e-5);
    EXPECT_LT(worstAux, 2e-5);
    if (s.offPhase > 5.0f && s.separation > 5.0f && s.ambienceLevel > 5.0f)
    {
        EXPECT_GT(heightEnergy, 1e-9) << "the fold must be exact with the heights in use";
    }
}

INSTANTIATE_TEST_SUITE_P(SeededAndFactorySettings, FoldDownProperty,
                         testing::ValuesIn(foldCases()));

double sineRmsRatio(const std::vector<float>& out, const std::vector<float>& in, int from)
{
    return rms(out, from, int(out.size())) / rms(in, from, int(in.size()));
}

StereoSignal sine(double frequency, double sampleRate, int length, bool leftOnly)
{
    StereoSignal s = silence(length);
    for (int n = 0; n < length; ++n)
    {
        s.left[idx(n)] =
            static_cast<float>(0.3 * std::sin(6.283185307179586 * frequency * n / sampleRate));
        s.right[idx(n)] = leftOnly ? 0.0f : 0.5f * s.left[idx(n)];
    }
    return s;
}

struct AnchorCase
{
    float lowAnchor;
    int target;
    int stem;
    bool anchorLfe;
    int lfeMode;
};

class LowAnchorFold : public testing::TestWithParam<AnchorCase>
{
};

EngineSettings anchorSettings(const AnchorCase& c)
{
    EngineSettings s;
    s.lowAnchor = c.lowAnchor;
    s.anchorTarget = static_cast<skyfold::dsp::AnchorTarget>(c.target);
    s.anchorStem = static_cast<skyfold::dsp::AnchorStem>(c.stem);
    s.anchorLfe = c.anchorLfe;
    s.lfeMode = static_cast<skyfold::dsp::LfeMode>(c.lfeMode);
    s.monitor = skyfold::dsp::Monitor::ituDownmix; // the fold on L and R
    s.separation = 80.0f;
    s.offPhase = 80.0f;
    return s;
}

// With Low Anchor on, the fold is the crossover's low plus high band: an allpass copy of the
// source. Whole periods are measured in the second half of each run.
TEST_P(LowAnchorFold, FoldHasUnitMagnitudeAtEveryFrequency)
{
    const EngineSettings s = anchorSettings(GetParam());
    for (double frequency : {24.0, 60.0, 120.0, 200.0, 300.0, 1000.0, 6000.0})
    {
        const int length = 24000;
        const StereoSignal input = sine(frequency, 48000.0, length, true);
        EngineRig rig(s);
        rig.render(input);
        EXPECT_NEAR(sineRmsRatio(rig.bed()[L], input.left, 12000), 1.0, 1e-3) << frequency << " Hz";
        EXPECT_LT(rms(rig.bed()[R], 12000, length), 1e-5) << frequency << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P(AnchorSettings, LowAnchorFold,
                         testing::Values(AnchorCase{80, 0, 0, false, 0},
                                         AnchorCase{150, 1, 1, true, 1},
                                         AnchorCase{300, 1, 0, true, 0},
                                         AnchorCase{50, 0, 1, false, 1}));

// Anchor Mono: lows present only on the left come out at half level on both sides.
TEST(AnchorMonoFold, LowsOfOneSideReachBothSidesAtHalfLevel)
{
    EngineSettings s = anchorSettings({150, 0, 0, false, 0});
    s.anchorMono = true;
    const StereoSignal input = sine(24.0, 48000.0, 48000, true);
    EngineRig rig(s);
    rig.render(input);
    EXPECT_NEAR(sineRmsRatio(rig.bed()[L], input.left, 24000), 0.5, 0.01);
    EXPECT_NEAR(sineRmsRatio(rig.bed()[R], input.left, 24000), 0.5, 0.01);
}

// "Bass Split" moves the LFE band out of the bed: the fold is the source through the LFE
// high-pass, sample for sample.
TEST(BassSplitFold, FoldLacksExactlyTheBandSentToTheLfe)
{
    EngineSettings s;
    s.lfeMode = skyfold::dsp::LfeMode::bassSplit;
    s.lfeLpf = 100.0f;
    s.monitor = skyfold::dsp::Monitor::ituDownmix;
    const StereoSignal input = musicLike(9600, 48000.0);
    EngineRig rig(s);
    rig.render(input);
    skyfold::dsp::Butterworth highpass;
    highpass.setSampleRate(48000.0);
    highpass.setLinkwitzRiley(100.0, 24);
    double worst = 0.0;
    double removed = 0.0;
    for (int n = 0; n < input.length(); ++n)
    {
        const double expected = highpass.highpass(input.left[idx(n)]);
        worst = std::max(worst, std::abs(rig.bed()[idx(L)][idx(n)] - expected));
        removed = std::max(removed, std::abs(double(input.left[idx(n)]) - expected));
    }
    EXPECT_LT(worst, 2e-6);
    EXPECT_GT(removed, 0.05);
}

} // namespace
