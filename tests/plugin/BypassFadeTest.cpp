#include "BypassFade.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace skyfold::test;

namespace
{

constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int numBlocks = 120;

// Every output channel of the host's buffer over a whole render, channel by channel.
using Render = std::vector<std::vector<float>>;

// Two sines, so the bed's steady sample-to-sample steps are small and known.
float programme(int ch, int n)
{
    const double f = ch == 0 ? 220.0 : 330.0;
    return static_cast<float>(0.5 * std::sin(2.0 * juce::MathConstants<double>::pi * f * n / rate));
}

// Renders with bypass switched on at the start of block `on` and off at `off`, both mid-signal.
Render render(const Layout& layout, int on, int off)
{
    skyfold::plugin::QuillmoorSkyfoldProcessor processor;
    EXPECT_TRUE(processor.setBusesLayout(layout));
    processor.prepareToPlay(rate, blockSize);
    const int numChannels =
        std::max(processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer(numChannels, blockSize);
    juce::MidiBuffer midi;
    Render out(static_cast<std::size_t>(processor.getTotalNumOutputChannels()));
    for (int block = 0; block < numBlocks; ++block)
    {
        if (block == on || block == off)
            setParameter(processor, "bypass", block == on ? 1.0f : 0.0f);
        buffer.clear();
        for (int ch = 0; ch < processor.getTotalNumInputChannels(); ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample(ch, i, programme(ch, block * blockSize + i));
        processor.processBlock(buffer, midi);
        for (std::size_t ch = 0; ch < out.size(); ++ch)
            out[ch].insert(out[ch].end(), buffer.getReadPointer(static_cast<int>(ch)),
                           buffer.getReadPointer(static_cast<int>(ch)) + blockSize);
    }
    return out;
}

float largestStep(const std::vector<float>& x)
{
    float step = 0.0f;
    for (std::size_t i = 1; i < x.size(); ++i)
        step = std::max(step, std::abs(x[i] - x[i - 1]));
    return step;
}

float peak(const std::vector<float>& x)
{
    float p = 0.0f;
    for (const float v : x)
        p = std::max(p, std::abs(v));
    return p;
}

struct Case
{
    const char* what;
    Layout layout;
};

const Case cases[] = {
    {"7.1.4 with stems", makeLayout(Set::stereo(), Set::create7point1point4(), Set::stereo(),
                                    Set::stereo(), Set::mono())},
    {"5.1", makeLayout(Set::stereo(), Set::create5point1())},
    {"mono bed", makeLayout(Set::stereo(), Set::mono())},
};

// Switching bypass either way moves no channel by more than its own steady steps plus what a
// crossfade over the fade's length allows; a hard switch moves the surrounds by their whole level.
TEST(BypassFade, TogglingMidSignalStepsNoChannelMoreThanTheCrossfade)
{
    const int fadeSamples =
        static_cast<int>(std::lround(rate * skyfold::plugin::BypassFade::fadeSeconds));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto processed = render(c.layout, -1, -1);
        const auto bypassed = render(c.layout, 0, -1);
        const auto toggled = render(c.layout, 40, 80);
        for (std::size_t ch = 0; ch < toggled.size(); ++ch)
        {
            const float steady = std::max(largestStep(processed[ch]), largestStep(bypassed[ch]));
            const float swing = peak(processed[ch]) + peak(bypassed[ch]);
            EXPECT_LE(largestStep(toggled[ch]), steady + swing / float(fadeSamples) + 1.0e-6f)
                << "channel " << ch;
        }
    }
}

// After the fade the bypass outputs are exact: the input on the front pair, a mono bed the
// input's sum at -3 dB like its processed fold, everything else silent.
TEST(BypassFade, SteadyBypassIsTheInputOnTheFrontPair)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto out = render(c.layout, 0, -1);
        const bool mono = out.size() == 1;
        for (std::size_t ch = 0; ch < out.size(); ++ch)
            for (int n = blockSize; n < numBlocks * blockSize; ++n)
            {
                const float expected = mono ? (programme(0, n) + programme(1, n)) * 0.70710678f
                                            : (ch < 2 ? programme(static_cast<int>(ch), n) : 0.0f);
                ASSERT_EQ(out[ch][static_cast<std::size_t>(n)], expected)
                    << "channel " << ch << " sample " << n;
            }
    }
}

TEST(BypassFade, TheHostsBypassIsTheBypassParameter)
{
    skyfold::plugin::QuillmoorSkyfoldProcessor processor;
    ASSERT_NE(processor.getBypassParameter(), nullptr);
    EXPECT_EQ(processor.getBypassParameter(), processor.parameters.getParameter("bypass"));
}

} // namespace
