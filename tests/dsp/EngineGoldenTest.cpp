// Golden renders: every output sample and every block's analysis frame of a fixed set of
// renders, folded into one 64-bit hash per render. Speed work on the engine must not move a
// single bit, and this is the test that proves it.
//
// The expected hashes were recorded from real renders of the engine as it stood before any
// optimisation. Re-record them only for a deliberate change of the sound: run
//   build/tests/dsp_tests --gtest_filter='EngineGolden*'
// and copy each failing case's actual value (printed in hex) into the table below. A build at
// -O1 must give the same hashes as the release build: where they part, the optimiser has
// changed the arithmetic (GCC 12's vectoriser has dropped float roundings here before).
#include "EngineRig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>

namespace
{
using skyfold::test::concatenate;
using skyfold::test::EngineRig;
using skyfold::test::StereoSignal;

// FNV-1a over raw bytes: any changed bit of any value changes the hash.
class Fnv1a
{
public:
    void add(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i)
        {
            value_ ^= bytes[i];
            value_ *= 0x100000001b3ull;
        }
    }
    void add(float x)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        add(&bits, sizeof bits);
    }
    void add(bool b) { add(static_cast<float>(b)); }
    template <std::size_t N> void add(const std::array<float, N>& values)
    {
        for (float x : values)
            add(x);
    }
    std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = 0xcbf29ce484222325ull;
};

// The fields only the editor shows, which a render may leave out.
std::array<float, 4> editorMeasures(const skyfold::dsp::FieldFrame& f)
{
    return {f.foldMatchPercent, f.foldShapePercent, f.mainOnlyFoldDb, f.bassSumDb};
}

void addFrame(Fnv1a& h, const skyfold::dsp::FieldFrame& f, bool withEditorMeasures = true)
{
    h.add(f.inputPeakDb);
    h.add(f.outputPeakDb);
    h.add(f.directAuxPeakDb);
    h.add(f.ambienceAuxPeakDb);
    h.add(f.lfeAuxPeakDb);
    if (withEditorMeasures)
        for (float x : {f.foldMatchPercent, f.foldShapePercent})
            h.add(x);
    for (float x : {f.unitySumErrorDb, f.foldLevelDb, f.foldCorrelation})
        h.add(x);
    if (withEditorMeasures)
        for (float x : {f.mainOnlyFoldDb, f.bassSumDb})
            h.add(x);
    for (float x : {f.phaseLockReductionDb, f.guardGain, f.guardCorrelation, f.guardCombDb})
        h.add(x);
    for (bool b : {f.inputClipped, f.outputClipped, f.foldInRange, f.signalPresent,
                   f.phaseLockEngaged, f.guardPulling})
        h.add(b);
}

// The tests' random settings, plus what they leave out: Low Anchor, "Bass Split", LFE in the
// downmix, the monitors and Kill, and features switched fully off.
skyfold::dsp::EngineSettings everySetting(unsigned seed)
{
    skyfold::dsp::EngineSettings s = skyfold::test::randomSettings(seed);
    std::mt19937 g(seed + 1000);
    auto coin = [&] { return std::bernoulli_distribution(0.5)(g); };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(g); };
    s.lowAnchor = coin() ? std::uniform_real_distribution<float>(40, 300)(g) : 0.0f;
    s.lfeMode = static_cast<skyfold::dsp::LfeMode>(pick(3));
    s.downmixIncludeLfe = coin();
    s.monitor = static_cast<skyfold::dsp::Monitor>(pick(4));
    s.kill = pick(8) == 0;
    for (float* feature : {&s.microPunch, &s.decoPrecision, &s.midProtect, &s.binauralGuard})
        if (coin())
            *feature = 0.0f;
    return s;
}

// Music, a noise burst with a NaN and an infinity in it, silence long enough for tails to
// flush, then music again.
StereoSignal programme(double rate)
{
    const auto seconds = [rate](double s) { return static_cast<int>(s * rate); };
    StereoSignal noise = skyfold::test::stereoNoise(seconds(0.1), 0.7f, 11);
    noise.left[100] = std::numeric_limits<float>::quiet_NaN();
    noise.right[300] = std::numeric_limits<float>::infinity();
    StereoSignal s = skyfold::test::musicLike(seconds(0.45), rate);
    s = concatenate(std::move(s), noise);
    s = concatenate(std::move(s), skyfold::test::silence(seconds(0.35)));
    return concatenate(std::move(s), skyfold::test::musicLike(seconds(0.2), rate, 0.9f, 5));
}

struct GoldenCase
{
    const char* name;
    std::function<skyfold::dsp::EngineSettings()> first;  // from the start
    std::function<skyfold::dsp::EngineSettings()> second; // from the block holding the midpoint on
    double rate;
    int bedWidth;
    int blockSize;
    std::uint64_t expected;
};

skyfold::dsp::EngineSettings defaults()
{
    return {};
}
auto seeded(unsigned seed)
{
    return [seed] { return everySetting(seed); };
}

enum class Measures
{
    hashed,    // worked out and in the hash
    notHashed, // worked out, left out of the hash
    leftOut,   // not worked out (they must keep their first values), left out of the hash
};

// One hash over the bed, the aux outputs and the analysis frame of every block.
std::uint64_t renderHash(const GoldenCase& c, Measures measures = Measures::hashed)
{
    const StereoSignal input = programme(c.rate);
    EngineRig rig(c.first(), c.rate, c.bedWidth);
    rig.engine().setEditorMeasures(measures != Measures::leftOut);
    const auto untouched = editorMeasures(rig.engine().getFrame());
    Fnv1a frames;
    const int midpoint = input.length() / 2;
    rig.render(input, c.blockSize,
               [&](int start, int length)
               {
                   addFrame(frames, rig.engine().getFrame(), measures == Measures::hashed);
                   if (measures == Measures::leftOut)
                   {
                       EXPECT_EQ(editorMeasures(rig.engine().getFrame()), untouched) << c.name;
                   }
                   if (start <= midpoint && midpoint < start + length)
                   {
                       // The host's buses stay as they are; everything else moves.
                       skyfold::dsp::EngineSettings next = c.second();
                       const skyfold::dsp::EngineSettings& now = rig.settings();
                       next.directBusActive = now.directBusActive;
                       next.ambienceBusActive = now.ambienceBusActive;
                       next.lfeBusActive = now.lfeBusActive;
                       rig.settings() = next;
                   }
               });
    Fnv1a h;
    for (const std::vector<float>* channel : rig.allOutputs())
        h.add(channel->data(), channel->size() * sizeof(float));
    const std::uint64_t frameHash = frames.value();
    h.add(&frameHash, sizeof frameHash);
    return h.value();
}

std::string hex(std::uint64_t v)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(v));
    return text;
}

const GoldenCase kCases[] = {
    {"defaults", defaults, defaults, 48000.0, 12, 512, 0xf1d1645a9a9ae3d6ull},
    {"everyFeature", skyfold::test::everyFeature, skyfold::test::everyFeature, 48000.0, 12, 512,
     0xd4725d38527c3af1ull},
    {"everyFeature44k", skyfold::test::everyFeature, skyfold::test::everyFeature, 44100.0, 12, 441,
     0x94400114e35990e4ull},
    {"featuresFadeIn", defaults, skyfold::test::everyFeature, 48000.0, 12, 256,
     0x456442ebe2f7be02ull},
    {"featuresFadeOut", skyfold::test::everyFeature, defaults, 44100.0, 12, 512,
     0x57c6c9de88a8b2efull},
    {"defaults51", defaults, defaults, 44100.0, 6, 173, 0x1fd480589cdf412bull},
    {"everyFeatureStereo", skyfold::test::everyFeature, skyfold::test::everyFeature, 48000.0, 2,
     512, 0x5318c40a0466a78aull},
    {"randomA", seeded(1), seeded(2), 48000.0, 12, 512, 0x1a8cc10aa26a87d3ull},
    {"randomB", seeded(3), seeded(4), 44100.0, 12, 300, 0xe127ebe71930e889ull},
    {"randomC", seeded(5), seeded(6), 48000.0, 6, 64, 0x79654b281943d2f8ull},
    {"randomD", seeded(7), seeded(8), 44100.0, 2, 512, 0x35c1f0f5fda68573ull},
    {"randomE", seeded(9), seeded(10), 48000.0, 10, 1000, 0x47f7c50da01f0839ull},
    {"randomF", seeded(11), seeded(12), 44100.0, 8, 256, 0x3e1729c1883db03aull},
    {"everyFeatureMono", skyfold::test::everyFeature, skyfold::test::everyFeature, 48000.0, 1, 512,
     0x1480928ba63d563dull},
};

TEST(EngineGolden, EveryRenderMatchesItsRecordedHash)
{
    for (const GoldenCase& c : kCases)
        EXPECT_EQ(hex(renderHash(c)), hex(c.expected)) << c.name;
}

// A render nobody watches leaves the editor's measures out: every output and every other field
// of every frame stays the same to the bit (the phase lock hears the fold's correlation).
TEST(EngineGolden, LeavingOutTheEditorsMeasuresChangesNothingElse)
{
    for (const GoldenCase& c : kCases)
        EXPECT_EQ(hex(renderHash(c, Measures::leftOut)), hex(renderHash(c, Measures::notHashed)))
            << c.name;
}

// The hash must see the renders: a tenth of a decibel on the output gain moves it.
TEST(EngineGolden, HashSeesEveryChange)
{
    GoldenCase c = kCases[0];
    const std::uint64_t reference = renderHash(c);
    EXPECT_EQ(renderHash(c), reference) << "renders are repeatable";
    c.second = []
    {
        skyfold::dsp::EngineSettings s;
        s.outputGain = -0.1f;
        return s;
    };
    EXPECT_NE(renderHash(c), reference);
}
} // namespace
