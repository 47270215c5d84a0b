#include "Conformance.h"
#include "InverseSqrt2.h"

#include <cmath>
#include <vector>

namespace skyfold::test
{

// A continuous stereo programme: a tone per side and a deterministic noise, the same sample
// for the same position whatever the block sizes.
float programme(int channel, juce::int64 n, double rate)
{
    auto hash = static_cast<juce::uint32>(n) * 2654435761u + static_cast<juce::uint32>(channel);
    hash ^= hash >> 15;
    hash *= 2246822519u;
    hash ^= hash >> 13;
    const double noise = static_cast<double>(hash & 0xffff) / 32768.0 - 1.0;
    const double t = static_cast<double>(n) / rate;
    return static_cast<float>(0.3 * std::sin(6.283185307179586 * (220.0 + 110.0 * channel) * t) +
                              0.05 * noise);
}

namespace
{

using Set = juce::AudioChannelSet;
constexpr double minus3dB = skyfold::dsp::kInvSqrt2;
constexpr float largestOutput = 4.0f; // full scale after +12 dB of output gain
constexpr double foldTolerance = 1.0e-5;

// Gain of main output channel `ch` (of `numOut`) into one side of the ITU stereo fold. Beds of
// 6, 8, 10 and 12 channels fold alike: the centre to both sides, every channel after the LFE to
// its side (even to the left, odd to the right), all at -3 dB.
double foldGain(int ch, int numOut, int side)
{
    if (numOut <= 2 || ch < 2)
        return ch == side ? 1.0 : 0.0;
    if (ch == 2)
        return minus3dB;
    if (ch == 3 || ch >= 12)
        return 0.0;
    return ch % 2 == side ? minus3dB : 0.0;
}

// Largest |fold - source| of a block; a mono output is compared with the source's mono sum.
double foldError(const juce::AudioBuffer<float>& out, int numOut,
                 const juce::AudioBuffer<float>& source)
{
    double worst = 0.0;
    for (int i = 0; i < source.getNumSamples(); ++i)
    {
        const double inL = source.getSample(0, i), inR = source.getSample(1, i);
        if (numOut == 1)
        {
            worst = std::max(worst, std::abs(out.getSample(0, i) - minus3dB * (inL + inR)));
            continue;
        }
        double foldL = 0.0, foldR = 0.0;
        for (int ch = 0; ch < numOut; ++ch)
        {
            foldL += foldGain(ch, numOut, 0) * out.getSample(ch, i);
            foldR += foldGain(ch, numOut, 1) * out.getSample(ch, i);
        }
        worst = std::max({worst, std::abs(foldL - inL), std::abs(foldR - inR)});
    }
    return worst;
}

// Drives a plug-in the way a host's audio callback does, one block at a time, and checks every
// output sample: finite, not subnormal, within full scale after the largest output gain; the
// main output's channels from 12 up silent; the auxiliary outputs silent when asked; and at the
// default settings the main output folding back to the source.
class Host
{
public:
    Host(juce::AudioProcessor& p, double sampleRate, int maxBlock) : plugin(p), rate(sampleRate)
    {
        prepare(sampleRate, maxBlock);
    }

    void prepare(double sampleRate, int maxBlock)
    {
        rate = sampleRate;
        // A plug-in wrapper gives the processor its rate and block size before preparing it; a
        // hosted instance does that itself. (Told first, the framework's VST3 host takes the
        // new block size for one it already has and skips preparing the plug-in again.)
        if (dynamic_cast<juce::AudioPluginInstance*>(&plugin) == nullptr)
            plugin.setRateAndBufferSizeDetails(sampleRate, maxBlock);
        plugin.prepareToPlay(sampleRate, maxBlock);
        EXPECT_EQ(plugin.getLatencySamples(), 0) << "at " << sampleRate << " Hz";
    }

    bool process(int numSamples, bool foldsToSource, bool auxSilent = true)
    {
        const int numIn = plugin.getTotalNumInputChannels();
        const int numOut = plugin.getTotalNumOutputChannels();
        const int numMain = plugin.getMainBusNumOutputChannels();
        juce::AudioBuffer<float> buffer(std::max(numIn, numOut), numSamples);
        juce::AudioBuffer<float> source(2, numSamples);
        buffer.clear();
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
                source.setSample(ch, i, programme(ch, position + i, rate));
        for (int ch = 0; ch < std::min(numIn, 2); ++ch)
            buffer.copyFrom(ch, 0, source, ch, 0, numSamples);
        if (numIn == 1)
            source.copyFrom(1, 0, source, 0, 0, numSamples); // a mono input feeds both sides
        plugin.processBlock(buffer, midi);
        position += numSamples;

        int bad = 0, loudAux = 0, loudExtra = 0;
        for (int ch = 0; ch < numOut; ++ch)
            for (int i = 0; i < numSamples; ++i)
            {
                const float x = buffer.getSample(ch, i);
                bad += !std::isfinite(x) || std::fpclassify(x) == FP_SUBNORMAL ||
                               std::abs(x) > largestOutput
                           ? 1
                           : 0;
                loudExtra += ch >= 12 && ch < numMain && x != 0.0f ? 1 : 0;
                loudAux += auxSilent && ch >= numMain && x != 0.0f ? 1 : 0;
            }
        EXPECT_EQ(bad, 0) << "non-finite, subnormal or over-range samples";
        EXPECT_EQ(loudExtra, 0) << "bed channels from 12 up must be silent";
        EXPECT_EQ(loudAux, 0) << "stems must be silent in the full bed";
        const double error =
            foldsToSource && numSamples > 0 ? foldError(buffer, numMain, source) : 0.0;
        EXPECT_LT(error, foldTolerance) << "the fold of " << numMain << " channels";
        return bad == 0 && loudExtra == 0 && loudAux == 0 && error < foldTolerance;
    }

private:
    juce::AudioProcessor& plugin;
    double rate;
    juce::int64 position = 0;
    juce::MidiBuffer midi;
};

juce::AudioProcessor::BusesLayout layoutWith(const juce::AudioProcessor& plugin, Set main,
                                             std::array<Set, 3> aux)
{
    auto layout = plugin.getBusesLayout();
    layout.outputBuses.getReference(0) = main;
    for (int b = 1; b < layout.outputBuses.size() && b <= 3; ++b)
        layout.outputBuses.getReference(b) = aux[(size_t)(b - 1)];
    return layout;
}

TEST_P(Conformance, EverySampleRateAndBlockSize)
{
    const double rates[] = {8000,  11025, 16000,  22050,  32000,  44100, 48000,
                            88200, 96000, 176400, 192000, 352800, 384000};
    const int blocks[] = {1, 2, 3, 31, 32, 64, 500, 512, 1024, 4096, 8192};
    for (const double rate : rates)
    {
        Host host(*plugin, rate, 8192);
        for (const int block : blocks)
        {
            SCOPED_TRACE(juce::String(rate) + " Hz, blocks of " + juce::String(block));
            // About 2000 samples per block size: short, but hundreds of calls for tiny blocks.
            for (int done = 0; done < 2048; done += block)
                if (!host.process(block, true))
                    return;
        }
        plugin->releaseResources();
    }
}

TEST_P(Conformance, ReportsItsTailAtEveryRate)
{
    for (const double rate : {22050.0, 44100.0, 48000.0, 96000.0, 192000.0})
    {
        Host host(*plugin, rate, 512);
        EXPECT_NEAR(plugin->getTailLengthSeconds(), GetParam().tailSeconds, 1.0e-6) << rate;
        plugin->releaseResources();
    }
}

TEST_P(Conformance, BlockSizesVaryingFromCallToCall)
{
    Host host(*plugin, 48000.0, 4096);
    for (const int block : {512, 1, 0, 4096, 3, 31, 2, 500, 0, 64, 1024, 7, 32, 4096, 1, 333})
    {
        SCOPED_TRACE(block);
        if (!host.process(block, true))
            return;
    }
}

TEST_P(Conformance, PreparedAgainWithoutRelease)
{
    Host host(*plugin, 44100.0, 512);
    for (int i = 0; i < 4; ++i)
        host.process(512, true);
    host.prepare(96000.0, 1024);
    for (int i = 0; i < 4; ++i)
        host.process(1024, true);
    host.prepare(96000.0, 1024);
    for (int i = 0; i < 4; ++i)
        host.process(700, true);
}

TEST_P(Conformance, EveryBusLayoutSwitchedBetweenBlocks)
{
    if (!GetParam().canChangeLayout)
        GTEST_SKIP() << GetParam().name << " fixes its ports when it is loaded";

    const Set mains[] = {Set::mono(),
                         Set::stereo(),
                         Set::create5point1(),
                         Set::create7point1(),
                         Set::create7point1point2(),
                         Set::create7point1point4(),
                         Set::create9point1point6()}; // 16 channels
    const Set auxChoices[] = {Set::disabled(), Set::mono(), Set::stereo()};
    Host host(*plugin, 48000.0, 256);
    for (const auto& main : mains)
        for (const auto& direct : auxChoices)
            for (const auto& ambience : auxChoices)
                for (const auto& lfe : auxChoices)
                {
                    const auto layout = layoutWith(*plugin, main, {direct, ambience, lfe});
                    SCOPED_TRACE(main.getDescription() + " / " + direct.getDescription() + " / " +
                                 ambience.getDescription() + " / " + lfe.getDescription());
                    // Hosts stop processing, change the layout and prepare again.
                    plugin->releaseResources();
                    ASSERT_TRUE(plugin->setBusesLayout(layout));
                    ASSERT_EQ(plugin->getMainBusNumOutputChannels(), main.size());
                    host.prepare(48000.0, 256);
                    if (!host.process(256, true) || !host.process(100, true))
                        return;
                }
}

TEST_P(Conformance, EveryParameterAutomatedInSubBlocks)
{
    // Stems routed out and every aux bus on, so automation reaches every output path.
    if (GetParam().canChangeLayout)
    {
        ASSERT_TRUE(plugin->setBusesLayout(layoutWith(
            *plugin, Set::create7point1point4(), {Set::stereo(), Set::stereo(), Set::mono()})));
    }
    Host host(*plugin, 48000.0, 512);
    constexpr int subBlock = 32;
    constexpr int steps = 24;
    for (auto* parameter : plugin->getParameters())
    {
        SCOPED_TRACE(parameter->getName(64));
        const float initial = parameter->getValue();
        // Up the whole range and back, one new value per 32-sample sub-block, as hosts split
        // their blocks at automation points.
        for (int step = 0; step <= 2 * steps; ++step)
        {
            const float value = static_cast<float>(step <= steps ? step : 2 * steps - step) / steps;
            parameter->setValueNotifyingHost(value);
            if (!host.process(subBlock, false, false))
                return;
        }
        parameter->setValueNotifyingHost(initial);
        host.process(subBlock, false, false);
    }
}

// A state blob as text, so a mismatch shows what differs; the bytes are compared as well.
juce::String stateText(const juce::MemoryBlock& blob)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), (int)blob.getSize());
    return xml != nullptr ? xml->toString() : blob.toBase64Encoding();
}

TEST_P(Conformance, StateRestoresByteIdentical)
{
    juce::Random random(77);
    for (auto* parameter : plugin->getParameters())
        parameter->setValueNotifyingHost(random.nextFloat());
    juce::MemoryBlock saved;
    plugin->getStateInformation(saved);

    auto other = GetParam().create();
    ASSERT_NE(other, nullptr);
    other->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    juce::MemoryBlock restored;
    other->getStateInformation(restored);
    EXPECT_EQ(stateText(restored), stateText(saved)) << "restored into a fresh instance";
    EXPECT_EQ(restored, saved);

    for (auto* parameter : plugin->getParameters())
        parameter->setValueNotifyingHost(random.nextFloat());
    plugin->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    juce::MemoryBlock again;
    plugin->getStateInformation(again);
    EXPECT_EQ(stateText(again), stateText(saved)) << "restored over other settings";
    EXPECT_EQ(again, saved);
}

} // namespace
} // namespace skyfold::test
