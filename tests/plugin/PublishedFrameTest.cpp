#include "PluginProcessor.h"
#include "ProcessorHarness.h"
#include "PublishedStatus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

namespace
{

using namespace skyfold::test;

Layout layoutWith(Set bed, Set direct = Set::disabled())
{
    return makeLayout(Set::stereo(), bed, direct);
}

// Runs `blocks` blocks of a two-tone stereo signal at `level` through the processor.
void render(skyfold::plugin::QuillmoorSkyfoldProcessor& p, int blocks, float level,
            int blockSize = 512)
{
    const int channels = std::max(p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer(channels, blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        for (int i = 0; i < blockSize; ++i)
        {
            const double t = (b * blockSize + i) / 48000.0;
            buffer.setSample(0, i, level * static_cast<float>(std::sin(6.2831853 * 220.0 * t)));
            buffer.setSample(1, i, level * static_cast<float>(std::sin(6.2831853 * 330.0 * t)));
        }
        p.processBlock(buffer, midi);
    }
}

// The frame travels as its bytes, so equal bytes mean every field arrived, padding included.
bool sameBytes(const skyfold::dsp::FieldFrame& a, const skyfold::dsp::FieldFrame& b)
{
    return std::memcmp(&a, &b, sizeof(skyfold::dsp::FieldFrame)) == 0;
}

skyfold::dsp::FieldFrame publishedFrame(const skyfold::plugin::PublishedFrame& p)
{
    skyfold::dsp::FieldFrame frame;
    p.frame.read(frame);
    return frame;
}

void expectMirrors(const skyfold::plugin::PublishedFrame& p, const skyfold::dsp::FieldFrame& f)
{
    skyfold::dsp::FieldFrame got;
    p.frame.read(got);
    EXPECT_TRUE(sameBytes(got, f));
}

TEST(PublishedFrame, HoldsTheInitialValuesBeforeTheFirstBlock)
{
    skyfold::plugin::QuillmoorSkyfoldProcessor processor;
    const skyfold::plugin::PublishedFrame& p = processor.published;
    auto expectInitial = [&p]
    {
        const auto f = publishedFrame(p);
        for (const float level : f.outputPeakDb)
            EXPECT_EQ(level, -200.0f);
        EXPECT_EQ(f.inputPeakDb[0], -200.0f);
        EXPECT_EQ(f.unitySumErrorDb, -240.0f);
        EXPECT_EQ(f.foldMatchPercent, 100.0f);
        EXPECT_TRUE(f.foldInRange);
        EXPECT_FALSE(f.signalPresent);
        EXPECT_FALSE(p.directBusActive || p.ambienceBusActive || p.lfeBusActive);
        EXPECT_EQ(p.bedChannelCount.load(), 0);
    };
    expectInitial();
    EXPECT_EQ(p.hostSampleRate.load(), 48000.0);
    processor.prepareToPlay(44100.0, 512);
    expectInitial();
    EXPECT_EQ(p.hostSampleRate.load(), 44100.0);
}

// Whatever the record holds reaches the editor's status: every byte is set unlike a fresh
// frame's, so a byte the publication or the copy drops shows as a mismatch.
TEST(PublishedFrame, EveryByteOfTheRecordReachesTheEditorStatus)
{
    const skyfold::dsp::FieldFrame fresh;
    std::array<unsigned char, sizeof(skyfold::dsp::FieldFrame)> bytes;
    std::memcpy(bytes.data(), &fresh, bytes.size());
    for (auto& b : bytes)
        b = static_cast<unsigned char>(~b);
    skyfold::dsp::FieldFrame pattern;
    std::memcpy(&pattern, bytes.data(), bytes.size());

    skyfold::plugin::PublishedFrame published;
    published.frame.publish(pattern);
    skyfold::ui::StatusState status;
    skyfold::plugin::copyPublished(published, status);
    EXPECT_TRUE(sameBytes(status.frame, pattern));
}

TEST(PublishedFrame, PreparationPublishesTheHostRateAsGiven)
{
    skyfold::plugin::QuillmoorSkyfoldProcessor processor;
    processor.prepareToPlay(0.0, 512);
    EXPECT_EQ(processor.published.hostSampleRate.load(), 0.0);
    EXPECT_EQ(processor.getEngine().getSampleRate(), 48000.0);
}

TEST(PublishedFrame, EveryBlockPublishesTheFrameAndTheProcessorsOwnValues)
{
    skyfold::plugin::QuillmoorSkyfoldProcessor processor;
    ASSERT_TRUE(processor.setBusesLayout(layoutWith(Set::create7point1point4(), Set::stereo())));
    processor.prepareToPlay(48000.0, 512);
    render(processor, 8, 0.5f);
    const skyfold::plugin::PublishedFrame& p = processor.published;
    expectMirrors(p, processor.getEngine().getFrame());
    EXPECT_GT(publishedFrame(p).inputPeakDb[0], -10.0f);
    EXPECT_TRUE(publishedFrame(p).signalPresent);
    EXPECT_TRUE(p.directBusActive.load());
    EXPECT_FALSE(p.ambienceBusActive || p.lfeBusActive);
    EXPECT_EQ(p.bedChannelCount.load(), 12);
}

// A prepared processor with a few quiet blocks published on the default 7.1.4 bed.
class PublishedAfterBlocks : public testing::Test
{
protected:
    void SetUp() override
    {
        processor.prepareToPlay(48000.0, 512);
        render(processor, 8, 0.1f);
        inputPeak = publishedFrame(p).inputPeakDb[0];
    }

    skyfold::plugin::QuillmoorSkyfoldProcessor processor;
    const skyfold::plugin::PublishedFrame& p = processor.published;
    float inputPeak = 0.0f;
};

// Once bypass has faded in, the levels repeat the last processed frame (the engine runs on
// underneath, unheard) while the bus flags, bed width and host rate stay current.
TEST_F(PublishedAfterBlocks, BypassFreezesTheLevelsButNotTheProcessorsValues)
{
    setParameter(processor, "bypass", 1.0f);
    render(processor, 1, 0.1f); // the crossfade into bypass still runs the engine
    const auto lastProcessed = publishedFrame(p);
    inputPeak = lastProcessed.inputPeakDb[0];
    const float bedPeak = lastProcessed.outputPeakDb[0];

    ASSERT_TRUE(processor.setBusesLayout(layoutWith(Set::create5point1(), Set::stereo())));
    render(processor, 4, 0.9f);
    EXPECT_EQ(publishedFrame(p).inputPeakDb[0], inputPeak);
    EXPECT_EQ(publishedFrame(p).outputPeakDb[0], bedPeak);
    EXPECT_TRUE(sameBytes(publishedFrame(p), lastProcessed));
    EXPECT_EQ(p.bedChannelCount.load(), 6);
    EXPECT_TRUE(p.directBusActive.load());

    processor.prepareToPlay(96000.0, 512);
    render(processor, 1, 0.9f);
    EXPECT_EQ(p.hostSampleRate.load(), 96000.0);

    setParameter(processor, "bypass", 0.0f);
    render(processor, 4, 0.9f);
    EXPECT_GT(publishedFrame(p).inputPeakDb[0], inputPeak + 10.0f);
}

TEST_F(PublishedAfterBlocks, EmptyBlockPublishesNothing)
{
    ASSERT_TRUE(processor.setBusesLayout(layoutWith(Set::create5point1(), Set::stereo())));
    juce::AudioBuffer<float> empty(processor.getTotalNumOutputChannels(), 0);
    juce::MidiBuffer midi;
    processor.processBlock(empty, midi);
    EXPECT_EQ(p.bedChannelCount.load(), 12);
    EXPECT_FALSE(p.directBusActive.load());
    EXPECT_EQ(publishedFrame(p).inputPeakDb[0], inputPeak);
}

// A reader copying the status while blocks run, as the editor's timer does: each copy is one
// block's frame. Built with -DSKYFOLD_SANITIZER=thread this runs under ThreadSanitizer.
TEST(PublishedFrame, ReaderThreadSeesOnlyWholeFrames)
{
    skyfold::plugin::QuillmoorSkyfoldProcessor processor;
    processor.prepareToPlay(48000.0, 256);
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    bool sane = true;
    std::thread reader(
        [&]
        {
            skyfold::ui::StatusState status;
            while (!done.load())
            {
                skyfold::plugin::copyPublished(processor.published, status);
                const auto& f = status.frame;
                sane = sane && std::isfinite(f.inputPeakDb[0] + f.foldCorrelation + f.guardGain) &&
                       f.inputPeakDb[0] <= 0.0f;
                reads.fetch_add(1);
            }
        });
    for (int round = 0; round < 40; ++round)
    {
        setParameter(processor, "bypass", round % 5 == 4 ? 1.0f : 0.0f);
        render(processor, 4, 0.05f * static_cast<float>(round % 8), 256);
    }
    while (reads.load() < 10)
        std::this_thread::yield();
    done = true;
    reader.join();
    EXPECT_TRUE(sane);
}

} // namespace
