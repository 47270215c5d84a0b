#include "Parameters.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

using namespace skyfold::test;

namespace
{

constexpr int blockSize = 512;

// Seconds from the end of a 0.5 s full-scale noise burst until every output (bed and stems)
// stays below -100 dBFS, measured over `listenSeconds` of silence after it.
double decayAfterBurst(skyfold::plugin::QuillmoorSkyfoldProcessor& processor, double rate,
                       double listenSeconds)
{
    processor.prepareToPlay(rate, blockSize);
    const int numChannels =
        std::max(processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    const int numOut = processor.getTotalNumOutputChannels();
    juce::AudioBuffer<float> buffer(numChannels, blockSize);
    juce::MidiBuffer midi;
    juce::Random random(11);
    const auto burst = static_cast<juce::int64>(0.5 * rate);
    const auto total = burst + static_cast<juce::int64>(listenSeconds * rate);
    const float floor = std::pow(10.0f, -100.0f / 20.0f);
    juce::int64 lastLoud = burst;
    for (juce::int64 start = 0; start < total; start += blockSize)
    {
        buffer.clear();
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                if (start + i < burst)
                    buffer.setSample(ch, i, random.nextFloat() * 2.0f - 1.0f);
        processor.processBlock(buffer, midi);
        for (int ch = 0; ch < numOut; ++ch)
            for (int i = 0; i < blockSize; ++i)
                if (std::abs(buffer.getSample(ch, i)) >= floor)
                    lastLoud = std::max(lastLoud, start + i + 1);
    }
    return static_cast<double>(lastLoud - burst) / rate;
}

struct Setting
{
    const char* id;
    float value;
};

struct Case
{
    const char* what;
    int preset;
    std::vector<Setting> settings;
};

// The longest decays found: the decorrelators' allpass coefficient grows with "decorrelation",
// and every level on the way out lengthens the time to -100 dBFS.
const Case worstCases[] = {
    {"Ambient Bloom at +12 dB", 4, {{"outputGain", 12}}},
    {"every ambience control at its top, +12 dB",
     4,
     {{"outputGain", 12},
      {"decorrelation", 100},
      {"ambienceLevel", 150},
      {"separation", 100},
      {"surroundLevel", 100},
      {"rearLevel", 100},
      {"heightRear", 100},
      {"onPhase", 100},
      {"offPhase", 100},
      {"directWidth", 100},
      {"transientSens", 0},
      {"rearHighCut", 20000},
      {"heightHighCut", 20000},
      {"lfeMode", 1},
      {"lfeGain", 6}}},
};

TEST(Tail, TheWorstDecayEndsInsideTheReportedTail)
{
    double worst = 0.0;
    for (const auto& c : worstCases)
        for (const double rate : {8000.0, 22050.0, 44100.0, 96000.0})
        {
            SCOPED_TRACE(juce::String(c.what) + " at " + juce::String(rate));
            skyfold::plugin::QuillmoorSkyfoldProcessor processor;
            ASSERT_TRUE(
                processor.setBusesLayout(makeLayout(Set::stereo(), Set::create7point1point4(),
                                                    Set::stereo(), Set::stereo(), Set::mono())));
            processor.applyFactoryPreset(c.preset);
            for (const auto& setting : c.settings)
                setParameter(processor, setting.id, setting.value);
            const double tail = processor.getTailLengthSeconds();
            const double decay = decayAfterBurst(processor, rate, tail + 1.0);
            std::printf("%s at %g Hz: %.3f s to -100 dBFS (tail %.2f s)\n", c.what, rate, decay,
                        tail);
            EXPECT_LE(decay, tail);
            worst = std::max(worst, decay);
        }
    // The tail is the decay's, not a number picked to be safe: a host holds every idle track
    // that long.
    EXPECT_GT(worst, 0.75 * skyfold::plugin::QuillmoorSkyfoldProcessor::tailSeconds);
}

} // namespace
