#include "AllocationCounter.h"
#include "PluginProcessor.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace skyfold::test;

// Fills every channel with a distinct, recognisable ramp.
void fillRamps(juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample(ch, i,
                             0.01f * static_cast<float>(ch + 1) + 0.0001f * static_cast<float>(i));
}

bool channelIsSilent(const juce::AudioBuffer<float>& buffer, int ch)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (buffer.getSample(ch, i) != 0.0f)
            return false;
    return true;
}

TEST(ProcessorLayouts, AcceptsAnyBusUpToSixteenChannelsBesideABed)
{
    skyfold::plugin::QuillmoorSkyfoldProcessor processor;
    struct Case
    {
        const char* what;
        Layout layout;
        bool accepted;
    };
    const Case cases[] = {
        {"default 7.1.4", makeLayout(Set::stereo(), Set::create7point1point4()), true},
        {"5.1 bed", makeLayout(Set::stereo(), Set::create5point1()), true},
        {"7.1.2 bed", makeLayout(Set::stereo(), Set::create7point1point2()), true},
        {"16-channel bed", makeLayout(Set::stereo(), Set::discreteChannels(16)), true},
        {"mono input", makeLayout(Set::mono(), Set::create7point1point4()), true},
        {"all aux buses",
         makeLayout(Set::stereo(), Set::create7point1point4(), Set::stereo(), Set::stereo(),
                    Set::mono()),
         true},
        {"stems without a bed",
         makeLayout(Set::stereo(), Set::disabled(), Set::stereo(), Set::stereo(), Set::mono()),
         false},
        {"no output at all", makeLayout(Set::stereo(), Set::disabled()), false},
        {"17-channel input", makeLayout(Set::discreteChannels(17), Set::stereo()), false},
        {"17-channel bed", makeLayout(Set::stereo(), Set::discreteChannels(17)), false},
        {"17-channel direct", makeLayout(Set::stereo(), Set::stereo(), Set::discreteChannels(17)),
         false},
        {"17-channel ambience",
         makeLayout(Set::stereo(), Set::stereo(), Set::stereo(), Set::discreteChannels(17)), false},
        {"17-channel LFE",
         makeLayout(Set::stereo(), Set::stereo(), Set::stereo(), Set::stereo(),
                    Set::discreteChannels(17)),
         false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(processor.checkBusesLayoutSupported(c.layout), c.accepted) << c.what;

    auto fiveOutputs = makeLayout(Set::stereo(), Set::stereo());
    fiveOutputs.outputBuses.add(Set::mono());
    EXPECT_FALSE(processor.checkBusesLayoutSupported(fiveOutputs));
}

TEST(ProcessorShape, BusesAndFixedAnswers)
{
    skyfold::plugin::QuillmoorSkyfoldProcessor processor;
    EXPECT_EQ(processor.getName(), "Quillmoor Skyfold");
    ASSERT_EQ(processor.getBusCount(true), 1);
    ASSERT_EQ(processor.getBusCount(false), 4);
    EXPECT_EQ(processor.getBus(true, 0)->getName(), "Input");

    struct Bus
    {
        const char* name;
        int channels;
        bool enabled;
    };
    const Bus outputs[] = {{"7.1.4 Bed", 12, true},
                           {"Direct / Lead", 2, false},
                           {"Ambience / Height", 2, false},
                           {"LFE", 1, false}};
    for (int b = 0; b < 4; ++b)
    {
        const auto* bus = processor.getBus(false, b);
        EXPECT_EQ(bus->getName(), outputs[b].name);
        EXPECT_EQ(bus->getDefaultLayout().size(), outputs[b].channels) << outputs[b].name;
        EXPECT_EQ(bus->isEnabledByDefault(), outputs[b].enabled) << outputs[b].name;
    }
    EXPECT_EQ(processor.getBus(false, 0)->getDefaultLayout(), Set::create7point1point4());

    EXPECT_EQ(processor.getTailLengthSeconds(),
              skyfold::plugin::QuillmoorSkyfoldProcessor::tailSeconds);
    EXPECT_FALSE(processor.acceptsMidi());
    EXPECT_FALSE(processor.producesMidi());
    EXPECT_FALSE(processor.isMidiEffect());
    EXPECT_TRUE(processor.hasEditor());
    EXPECT_EQ(processor.getNumPrograms(), 1);
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    EXPECT_EQ(processor.getProgramName(0), "");
}

TEST(ProcessorPreparation, NonPositiveRateRunsTheEngineAt48kButKeepsTheHostValue)
{
    skyfold::plugin::QuillmoorSkyfoldProcessor processor;
    EXPECT_FALSE(processor.getEngine().isPrepared());
    processor.prepareToPlay(0.0, 512);
    EXPECT_TRUE(processor.getEngine().isPrepared());
    EXPECT_EQ(processor.getEngine().getSampleRate(), 48000.0);
    EXPECT_EQ(processor.getHostSampleRate(), 0.0);
    EXPECT_EQ(processor.getLatencySamples(), 0);

    processor.prepareToPlay(96000.0, 64);
    EXPECT_EQ(processor.getEngine().getSampleRate(), 96000.0);
    EXPECT_EQ(processor.getHostSampleRate(), 96000.0);
    EXPECT_EQ(processor.getLatencySamples(), 0);
}

TEST(ProcessorSettings, SnapshotConvertsParametersAndReadsBusFlags)
{
    skyfold::plugin::QuillmoorSkyfoldProcessor processor;
    auto s = processor.readParameters();
    EXPECT_EQ(s.lfeSlope, skyfold::dsp::LfeSlope::db24);
    EXPECT_FLOAT_EQ(s.lfeGain, -10.0f);
    EXPECT_TRUE(s.hfCoherent);
    EXPECT_FALSE(s.directBusActive);
    EXPECT_FALSE(s.ambienceBusActive);
    EXPECT_FALSE(s.lfeBusActive);

    setParameter(processor, "lfeSlope", 0.0f);
    setParameter(processor, "monitor", 3.0f);
    setParameter(processor, "centerMode", 2.0f);
    setParameter(processor, "stemMode", 1.0f);
    setParameter(processor, "lowAnchor", 150.0f);
    setParameter(processor, "rearHighCut", 12000.0f);
    setParameter(processor, "kill", 1.0f);
    ASSERT_TRUE(processor.setBusesLayout(makeLayout(Set::stereo(), Set::create7point1point4(),
                                                    Set::stereo(), Set::disabled(), Set::mono())));
    s = processor.readParameters();
    EXPECT_EQ(s.lfeSlope, skyfold::dsp::LfeSlope::db12);
    EXPECT_EQ(s.monitor, skyfold::dsp::Monitor::binaural);
    EXPECT_EQ(s.centerMode, skyfold::dsp::CenterMode::composite);
    EXPECT_EQ(s.stemMode, skyfold::dsp::StemMode::complementaryObject);
    EXPECT_FLOAT_EQ(s.lowAnchor, 150.0f);
    EXPECT_NEAR(s.rearHighCut, 12000.0f, 0.5f);
    EXPECT_TRUE(s.kill);
    EXPECT_TRUE(s.directBusActive);
    EXPECT_FALSE(s.ambienceBusActive);
    EXPECT_TRUE(s.lfeBusActive);
}

class ProcessorBlock : public ::testing::Test
{
protected:
    void prepare(const Layout& layout, int blockSize = 256)
    {
        ASSERT_TRUE(processor.setBusesLayout(layout));
        processor.prepareToPlay(48000.0, blockSize);
        buffer.setSize(
            std::max(processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()),
            blockSize);
    }

    skyfold::plugin::QuillmoorSkyfoldProcessor processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

TEST_F(ProcessorBlock, BypassPassesTheInputAndSilencesTheRest)
{
    prepare(makeLayout(Set::stereo(), Set::create7point1point4(), Set::stereo(), Set::stereo(),
                       Set::mono()));
    ASSERT_EQ(buffer.getNumChannels(), 17);
    setParameter(processor, "bypass", 1.0f);
    processor.processBlock(buffer, midi); // the crossfade into bypass
    fillRamps(buffer);
    const juce::AudioBuffer<float> before(buffer);

    processor.processBlock(buffer, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ(buffer.getSample(ch, i), before.getSample(ch, i));
    for (int ch = 2; ch < 17; ++ch)
        EXPECT_TRUE(channelIsSilent(buffer, ch)) << "channel " << ch;
}

TEST_F(ProcessorBlock, BypassWithAMonoInputClearsTheSecondSide)
{
    prepare(makeLayout(Set::mono(), Set::create5point1()));
    setParameter(processor, "bypass", 1.0f);
    processor.processBlock(buffer, midi); // the crossfade into bypass
    fillRamps(buffer);
    processor.processBlock(buffer, midi);
    EXPECT_FALSE(channelIsSilent(buffer, 0));
    for (int ch = 1; ch < 6; ++ch)
        EXPECT_TRUE(channelIsSilent(buffer, ch)) << "channel " << ch;
}

TEST_F(ProcessorBlock, ChannelsAboveTwelveAreSilentInBothPaths)
{
    prepare(makeLayout(Set::stereo(), Set::discreteChannels(16)));
    for (const float bypass : {0.0f, 1.0f})
    {
        setParameter(processor, "bypass", bypass);
        fillRamps(buffer);
        processor.processBlock(buffer, midi);
        for (int ch = 12; ch < 16; ++ch)
            EXPECT_TRUE(channelIsSilent(buffer, ch)) << "channel " << ch << " bypass " << bypass;
    }
}

// The offline renderer hands the processor its previous chunk's output in every channel but the
// input's: whatever a buffer held, every output channel of every bus comes out the same.
TEST(ProcessorOutputs, EveryChannelIsWrittenWhateverTheBufferHeld)
{
    const Set stems[] = {Set::stereo(), Set::stereo(), Set::mono()};
    const Layout layouts[] = {
        makeLayout(Set::stereo(), Set::create7point1point4(), stems[0], stems[1], stems[2]),
        makeLayout(Set::stereo(), Set::create9point1point6(), stems[0], Set::disabled(), stems[2]),
        makeLayout(Set::stereo(), Set::create5point1(), stems[0], stems[1], stems[2]),
        makeLayout(Set::mono(), Set::stereo(), Set::mono(), stems[1], stems[2]),
        makeLayout(Set::stereo(), Set::mono(), stems[0], stems[1], stems[2]),
    };
    constexpr int blockSize = 256;
    for (const auto& layout : layouts)
    {
        SCOPED_TRACE(layout.getMainOutputChannelSet().getDescription());
        skyfold::plugin::QuillmoorSkyfoldProcessor clean, dirty;
        for (auto* p : {&clean, &dirty})
        {
            ASSERT_TRUE(p->setBusesLayout(layout));
            p->prepareToPlay(48000.0, blockSize);
        }
        const int channels =
            std::max(clean.getTotalNumInputChannels(), clean.getTotalNumOutputChannels());
        const int inputs = clean.getMainBusNumInputChannels();
        juce::AudioBuffer<float> a(channels, blockSize), b(channels, blockSize);
        juce::MidiBuffer midi;
        for (int block = 0; block < 8; ++block)
        {
            fillRamps(b); // last block's leftovers stand in for anything
            a.clear();
            for (int ch = 0; ch < inputs; ++ch)
                for (int i = 0; i < blockSize; ++i)
                {
                    const float x = std::sin(0.05f * (float)(block * blockSize + i) + (float)ch);
                    a.setSample(ch, i, x);
                    b.setSample(ch, i, x);
                }
            clean.processBlock(a, midi);
            dirty.processBlock(b, midi);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_EQ(a.getSample(ch, i), b.getSample(ch, i))
                        << "channel " << ch << " block " << block;
        }
    }
}

TEST_F(ProcessorBlock, EmptyBlockTouchesNothing)
{
    prepare(makeLayout(Set::stereo(), Set::create7point1point4()));
    juce::AudioBuffer<float> empty(12, 0);
    processor.processBlock(empty, midi);
    EXPECT_EQ(empty.getNumSamples(), 0);
}

TEST_F(ProcessorBlock, ProcessingAllocatesNothing)
{
    // The full bed, one that takes folds, and one with speakers the engine leaves silent.
    for (const auto& bed :
         {Set::create7point1point4(), Set::create5point1point4(), Set::create9point1point6()})
    {
        SCOPED_TRACE(bed.getDescription());
        prepare(makeLayout(Set::stereo(), bed, Set::stereo(), Set::stereo(), Set::mono()), 512);
        setParameter(processor, "bypass", 0.0f);
        setParameter(processor, "stemMode", 1.0f);
        setParameter(processor, "monitor", 3.0f);
        setParameter(processor, "binauralGuard", 100.0f);
        setParameter(processor, "lowAnchor", 150.0f);

        juce::Random random(7);
        std::size_t allocations = 0;
        for (int block = 0; block < 200; ++block)
        {
            if (block == 100)
                setParameter(processor, "bypass", 1.0f);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample(ch, i, random.nextFloat() * 2.0f - 1.0f);
            const skyfold::test::AllocationCounter counter;
            processor.processBlock(buffer, midi);
            allocations += counter.count();
        }
        EXPECT_EQ(allocations, 0u);
    }
}

} // namespace
