#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <vector>

// The processor must hand the engine the right buffer channel for every bed speaker and stem.
// Each case renders one block through the processor and through an engine driven directly
// with the same settings, then finds every engine output in the host buffer.
namespace
{

using namespace skyfold::test;
using Type = juce::AudioChannelSet::ChannelType;

constexpr int blockSize = 512;

struct Reference
{
    std::vector<std::vector<float>> bed, direct, ambience, lfe;

    static std::vector<float*> pointers(std::vector<std::vector<float>>& channels)
    {
        std::vector<float*> result;
        for (auto& channel : channels)
            result.push_back(channel.data());
        return result;
    }
};

std::vector<std::vector<float>> noise(int seed)
{
    juce::Random random(seed);
    std::vector<std::vector<float>> input(2, std::vector<float>(blockSize));
    for (auto& channel : input)
        for (auto& sample : channel)
            sample = random.nextFloat() - 0.5f;
    return input;
}

// Renders the block with a freshly prepared engine holding the processor's settings.
Reference renderDirectly(const skyfold::plugin::QuillmoorSkyfoldProcessor& processor,
                         const std::vector<std::vector<float>>& input, int bedWidth,
                         const int (&stemChannels)[3])
{
    skyfold::dsp::UpmixEngine engine;
    engine.prepare(48000.0, processor.readParameters());

    Reference r;
    r.bed.assign(static_cast<std::size_t>(bedWidth), std::vector<float>(blockSize));
    r.direct.assign(static_cast<std::size_t>(stemChannels[0]), std::vector<float>(blockSize));
    r.ambience.assign(static_cast<std::size_t>(stemChannels[1]), std::vector<float>(blockSize));
    r.lfe.assign(static_cast<std::size_t>(stemChannels[2]), std::vector<float>(blockSize));
    const float* in[] = {input[0].data(), input[1].data()};
    auto bed = Reference::pointers(r.bed);
    auto direct = Reference::pointers(r.direct);
    auto ambience = Reference::pointers(r.ambience);
    auto lfe = Reference::pointers(r.lfe);
    auto orNull = [](std::vector<float*>& p) { return p.empty() ? nullptr : p.data(); };
    engine.process(in, 2, bed.data(), bedWidth, orNull(direct), int(direct.size()),
                   orNull(ambience), int(ambience.size()), orNull(lfe), int(lfe.size()), blockSize);
    return r;
}

void expectChannel(const juce::AudioBuffer<float>& buffer, int bufferChannel,
                   const std::vector<float>& expected, const std::string& what)
{
    for (int i = 0; i < blockSize; ++i)
        ASSERT_EQ(buffer.getSample(bufferChannel, i), expected[static_cast<std::size_t>(i)])
            << what << " at buffer channel " << bufferChannel << ", sample " << i;
}

TEST(BedRouting, EverySpeakerOfTheBedLandsOnItsOwnChannelType)
{
    using S = juce::AudioChannelSet;
    struct Case
    {
        const char* name;
        S layout;
        std::vector<Type> speakers; // engine channel order
    };
    const Case cases[] = {
        {"7.1.4",
         S::create7point1point4(),
         {S::left, S::right, S::centre, S::LFE, S::leftSurroundSide, S::rightSurroundSide,
          S::leftSurroundRear, S::rightSurroundRear, S::topFrontLeft, S::topFrontRight,
          S::topRearLeft, S::topRearRight}},
        {"7.1.2",
         S::create7point1point2(),
         {S::left, S::right, S::centre, S::LFE, S::leftSurroundSide, S::rightSurroundSide,
          S::leftSurroundRear, S::rightSurroundRear, S::topSideLeft, S::topSideRight}},
        {"5.1",
         S::create5point1(),
         {S::left, S::right, S::centre, S::LFE, S::leftSurround, S::rightSurround}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        skyfold::plugin::QuillmoorSkyfoldProcessor processor;
        ASSERT_TRUE(processor.setBusesLayout(makeLayout(S::stereo(), c.layout)));
        setParameter(processor, "centerMode", 1.0f); // Discrete: the centre carries signal
        setParameter(processor, "lfeMode", 1.0f);    // and so does the LFE
        processor.prepareToPlay(48000.0, blockSize);

        const auto input = noise(11);
        const int width = c.layout.size();
        const auto reference = renderDirectly(processor, input, width, {0, 0, 0});

        juce::AudioBuffer<float> buffer(width, blockSize);
        buffer.clear();
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom(ch, 0, input[static_cast<std::size_t>(ch)].data(), blockSize);
        juce::MidiBuffer midi;
        processor.processBlock(buffer, midi);

        for (int k = 0; k < width; ++k)
        {
            const auto speaker = c.speakers[static_cast<std::size_t>(k)];
            const int channel = c.layout.getChannelIndexForType(speaker);
            ASSERT_GE(channel, 0);
            expectChannel(
                buffer, channel, reference.bed[static_cast<std::size_t>(k)],
                juce::AudioChannelSet::getAbbreviatedChannelTypeName(speaker).toStdString());
        }
    }
}

TEST(BedRouting, StemsReachTheirBusesAndAnAbsentBusGetsNoView)
{
    using S = juce::AudioChannelSet;
    // Direct and LFE on, ambience off: the direct stem is buffer channels 12-13, the LFE 14,
    // and the engine keeps the ambience in the bed.
    skyfold::plugin::QuillmoorSkyfoldProcessor processor;
    ASSERT_TRUE(processor.setBusesLayout(
        makeLayout(S::stereo(), S::create7point1point4(), S::stereo(), S::disabled(), S::mono())));
    setParameter(processor, "stemMode", 1.0f);
    setParameter(processor, "lfeMode", 1.0f);
    processor.prepareToPlay(48000.0, blockSize);
    ASSERT_EQ(processor.getChannelIndexInProcessBlockBuffer(false, 1, 0), 12);
    ASSERT_EQ(processor.getChannelIndexInProcessBlockBuffer(false, 3, 0), 14);

    const auto input = noise(12);
    const auto reference = renderDirectly(processor, input, 12, {2, 0, 1});

    juce::AudioBuffer<float> buffer(15, blockSize);
    buffer.clear();
    for (int ch = 0; ch < 2; ++ch)
        buffer.copyFrom(ch, 0, input[static_cast<std::size_t>(ch)].data(), blockSize);
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);

    expectChannel(buffer, 12, reference.direct[0], "direct L");
    expectChannel(buffer, 13, reference.direct[1], "direct R");
    expectChannel(buffer, 14, reference.lfe[0], "LFE stem");
    const auto bed = S::create7point1point4();
    expectChannel(buffer, bed.getChannelIndexForType(S::leftSurroundSide), reference.bed[4],
                  "Lss keeps the ambience");
    expectChannel(buffer, bed.getChannelIndexForType(S::centre), reference.bed[2], "C");
}

} // namespace
