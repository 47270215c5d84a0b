#pragma once

#include "Index.h"
#include "UpmixEngine.h"

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace skyfold::test
{

using Channels = std::vector<std::vector<float>>;

struct StereoSignal
{
    std::vector<float> left;
    std::vector<float> right;

    int length() const { return static_cast<int>(left.size()); }
};

// Independent uniform noise on both sides.
inline StereoSignal stereoNoise(int length, float amplitude, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> uniform(-amplitude, amplitude);
    StereoSignal s{std::vector<float>(idx(length)), std::vector<float>(idx(length))};
    for (int n = 0; n < length; ++n)
    {
        s.left[idx(n)] = uniform(generator);
        s.right[idx(n)] = uniform(generator);
    }
    return s;
}

// A mix with a panned chord, a bass line, kicks and hats: correlated between the sides, with
// sharp attacks and a real low end. Peaks stay near `amplitude`.
inline StereoSignal musicLike(int length, double sampleRate, float amplitude = 0.5f,
                              unsigned seed = 3)
{
    constexpr double twoPi = 6.283185307179586;
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    StereoSignal s{std::vector<float>(idx(length)), std::vector<float>(idx(length))};
    const double notes[] = {261.63, 329.63, 392.0, 493.88};
    const double pans[] = {0.2, 0.8, 0.45, 0.65};
    for (int n = 0; n < length; ++n)
    {
        const double t = n / sampleRate;
        double left = 0.0;
        double right = 0.0;
        for (int k = 0; k < 4; ++k)
        {
            const double v = 0.12 * std::sin(twoPi * notes[k] * t) *
                             (0.7 + 0.3 * std::sin(twoPi * (0.3 + 0.1 * k) * t));
            left += v * std::sqrt(1.0 - pans[k]);
            right += v * std::sqrt(pans[k]);
        }
        const double beat = std::fmod(t, 0.5);
        const double kick = 0.35 * std::exp(-beat * 18.0) *
                            std::sin(twoPi * (50.0 + 60.0 * std::exp(-beat * 30.0)) * beat);
        const double bass = 0.15 * std::sin(twoPi * 55.0 * t) * std::exp(-beat * 3.0);
        const double hatTime = std::fmod(t, 0.125);
        const double hat = 0.1 * std::exp(-hatTime * 150.0) * noise(generator);
        left += kick + bass + 0.6 * hat;
        right += kick + bass + hat;
        s.left[idx(n)] = static_cast<float>(amplitude * left);
        s.right[idx(n)] = static_cast<float>(amplitude * right);
    }
    return s;
}

inline StereoSignal concatenate(StereoSignal a, const StereoSignal& b)
{
    a.left.insert(a.left.end(), b.left.begin(), b.left.end());
    a.right.insert(a.right.end(), b.right.begin(), b.right.end());
    return a;
}

inline StereoSignal silence(int length)
{
    return {std::vector<float>(idx(length)), std::vector<float>(idx(length))};
}

// One prepared engine with host-style buffers: a bed of `bedWidth` channels and an aux output for
// every bus the settings mark active. Every rendered sample is kept.
class EngineRig
{
public:
    explicit EngineRig(const skyfold::dsp::EngineSettings& settings, double sampleRate = 48000.0,
                       int bedWidth = 12)
        : engine_(std::make_unique<skyfold::dsp::UpmixEngine>()), settings_(settings),
          bedWidth_(bedWidth)
    {
        engine_->prepare(sampleRate, settings);
    }

    skyfold::dsp::UpmixEngine& engine() { return *engine_; }
    // The settings each block of render() hands the engine first.
    skyfold::dsp::EngineSettings& settings() { return settings_; }

    // Renders `input` in blocks, the way the processor calls the engine; afterBlock(start, length)
    // runs after each block.
    template <typename AfterBlock>
    void render(const StereoSignal& input, int blockSize, AfterBlock afterBlock)
    {
        const skyfold::dsp::EngineSettings& s = settings_;
        for (int start = 0; start < input.length(); start += blockSize)
        {
            const int length = std::min(blockSize, input.length() - start);
            Channels bed(idx(bedWidth_), std::vector<float>(idx(length)));
            Channels direct(s.directBusActive ? 2u : 0u, std::vector<float>(idx(length)));
            Channels ambience(s.ambienceBusActive ? 2u : 0u, std::vector<float>(idx(length)));
            Channels lfe(s.lfeBusActive ? 1u : 0u, std::vector<float>(idx(length)));
            const float* in[] = {input.left.data() + start, input.right.data() + start};
            auto pointers = [](Channels& c)
            {
                std::vector<float*> p;
                for (auto& channel : c)
                    p.push_back(channel.data());
                return p;
            };
            auto bedPointers = pointers(bed);
            auto directPointers = pointers(direct);
            auto ambiencePointers = pointers(ambience);
            auto lfePointers = pointers(lfe);
            auto orNull = [](std::vector<float*>& p) { return p.empty() ? nullptr : p.data(); };
            engine_->setSettings(settings_);
            engine_->process(in, 2, orNull(bedPointers), bedWidth_, orNull(directPointers),
                             int(direct.size()), orNull(ambiencePointers), int(ambience.size()),
                             orNull(lfePointers), int(lfe.size()), length);
            append(bed_, bed);
            append(direct_, direct);
            append(ambience_, ambience);
            append(lfe_, lfe);
            afterBlock(start, length);
        }
    }

    void render(const StereoSignal& input, int blockSize = 512)
    {
        render(input, blockSize, [](int, int) {});
    }

    const Channels& bed() const { return bed_; }
    const Channels& direct() const { return direct_; }
    const Channels& ambience() const { return ambience_; }
    const Channels& lfe() const { return lfe_; }

    // Every output channel, bed first, then the aux outputs.
    std::vector<const std::vector<float>*> allOutputs() const
    {
        std::vector<const std::vector<float>*> all;
        for (const Channels* c : {&bed_, &direct_, &ambience_, &lfe_})
            for (const auto& channel : *c)
                all.push_back(&channel);
        return all;
    }

private:
    static void append(Channels& to, const Channels& block)
    {
        to.resize(block.size());
        for (std::size_t c = 0; c < block.size(); ++c)
            to[c].insert(to[c].end(), block[c].begin(), block[c].end());
    }

    std::unique_ptr<skyfold::dsp::UpmixEngine> engine_;
    skyfold::dsp::EngineSettings settings_;
    int bedWidth_;
    Channels bed_, direct_, ambience_, lfe_;
};

// Every parameter anywhere in its range, except the three that give up the exact fold (Low
// Anchor, "Bass Split", LFE in the downmix). The main output shows the bed; odd seeds route the
// stems to all three aux outputs.
inline skyfold::dsp::EngineSettings randomSettings(unsigned seed)
{
    std::mt19937 g(seed);
    auto uniform = [&](float lo, float hi)
    { return std::uniform_real_distribution<float>(lo, hi)(g); };
    auto coin = [&] { return std::bernoulli_distribution(0.5)(g); };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(g); };
    skyfold::dsp::EngineSettings s;
    s.centerMode = static_cast<skyfold::dsp::CenterMode>(pick(3));
    s.dropVox = coin();
    s.directWidth = uniform(0, 100);
    s.onPhase = uniform(0, 100);
    s.offPhase = uniform(0, 100);
    s.heightRear = uniform(0, 100);
    s.heightHighCut = uniform(2000, 20000);
    s.rearHighCut = uniform(2000, 20000);
    s.separation = uniform(0, 100);
    s.transientSens = uniform(0, 100);
    s.decorrelation = uniform(0, 100);
    s.microPunch = uniform(0, 100);
    s.hfCoherent = coin();
    s.hfCut = uniform(4000, 6000);
    s.binauralComp = uniform(0, 3);
    s.ambienceLevel = uniform(0, 150);
    s.surroundLevel = uniform(0, 100);
    s.rearLevel = uniform(0, 100);
    s.lfeMode = static_cast<skyfold::dsp::LfeMode>(pick(2));
    s.lfeLpf = uniform(40, 120);
    s.lfeSlope = static_cast<skyfold::dsp::LfeSlope>(coin() ? 24 : 12);
    s.lfeGain = uniform(-24, 6);
    s.lfePhase = uniform(-180, 180);
    s.verticalLfeExclude = coin();
    s.stemMode = static_cast<skyfold::dsp::StemMode>(seed % 2 == 1 ? 1 : pick(2));
    s.excludeDirect = coin();
    s.excludeAmbience = coin();
    s.excludeLfe = coin();
    s.auxDirectTrim = uniform(-24, 6);
    s.auxAmbienceTrim = uniform(-24, 6);
    s.auxLfeTrim = uniform(-24, 6);
    s.directBusActive = seed % 2 == 1 || coin();
    s.ambienceBusActive = seed % 2 == 1 || coin();
    s.lfeBusActive = seed % 2 == 1 || coin();
    s.compatibility = static_cast<skyfold::dsp::Compatibility>(pick(2));
    s.phaseLock = coin();
    s.decoPrecision = uniform(0, 100);
    s.midProtect = uniform(0, 100);
    s.anchorTrim = uniform(-3, 3);
    s.anchorTarget = static_cast<skyfold::dsp::AnchorTarget>(pick(2));
    s.anchorMono = coin();
    s.anchorLfe = coin();
    s.anchorStem = static_cast<skyfold::dsp::AnchorStem>(pick(2));
    s.binauralGuard = uniform(0, 100);
    s.outputGain = uniform(-24, 12);
    return s;
}

// Settings with every feature of the engine in use and all three stems on their own outputs.
inline skyfold::dsp::EngineSettings everyFeature()
{
    skyfold::dsp::EngineSettings s;
    s.binauralGuard = 100.0f;
    s.decoPrecision = 100.0f;
    s.midProtect = 100.0f;
    s.lowAnchor = 150.0f;
    s.anchorMono = true;
    s.anchorLfe = true;
    s.microPunch = 100.0f;
    s.monitor = skyfold::dsp::Monitor::binaural;
    s.lfeMode = skyfold::dsp::LfeMode::parallelSend;
    s.stemMode = skyfold::dsp::StemMode::complementaryObject;
    s.directBusActive = s.ambienceBusActive = s.lfeBusActive = true;
    return s;
}

inline double rms(const std::vector<float>& x, int from, int to)
{
    double sum = 0.0;
    for (int n = from; n < to; ++n)
        sum += double(x[idx(n)]) * x[idx(n)];
    return std::sqrt(sum / (to - from));
}

} // namespace skyfold::test
