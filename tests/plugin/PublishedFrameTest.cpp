#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{

using Set = juce::AudioChannelSet;
using Layout = juce::AudioProcessor::BusesLayout;

Layout layoutWith(Set bed, Set direct = Set::disabled())
{
    Layout layout;
    layout.inputBuses.add(Set::stereo());
    for (const auto& set : {bed, direct, Set::disabled(), Set::disabled()})
        layout.outputBuses.add(set);
    return layout;
}

void setParameter(QuillmoorSkyfoldProcessor& p, const char* id, float plain)
{
    auto* param = p.parameters.getParameter(id);
    ASSERT_NE(param, nullptr) << id;
    param->setValueNotifyingHost(param->convertTo0to1(plain));
}

// Runs `blocks` blocks of a two-tone stereo signal at `level` through the processor.
void render(QuillmoorSkyfoldProcessor& p, int blocks, float level, int blockSize = 512)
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

// Every mirrored field equals the engine frame's.
void expectMirrors(const PublishedFrame& p, const qmsk::FieldFrame& f)
{
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(p.inputPeakDb[i].load(), f.inputPeakDb[i]);
        EXPECT_EQ(p.directAuxPeakDb[i].load(), f.directAuxPeakDb[i]);
    }
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(p.outputPeakDb[c].load(), f.outputPeakDb[c]) << c;
    EXPECT_EQ(p.ambienceAuxPeakDb.load(), f.ambienceAuxPeakDb);
    EXPECT_EQ(p.lfeAuxPeakDb.load(), f.lfeAuxPeakDb);
    EXPECT_EQ(p.foldMatchPercent.load(), f.foldMatchPercent);
    EXPECT_EQ(p.foldShapePercent.load(), f.foldShapePercent);
    EXPECT_EQ(p.unitySumErrorDb.load(), f.unitySumErrorDb);
    EXPECT_EQ(p.foldLevelDb.load(), f.foldLevelDb);
    EXPECT_EQ(p.foldCorrelation.load(), f.foldCorrelation);
    EXPECT_EQ(p.foldInRange.load(), f.foldInRange);
    EXPECT_EQ(p.signalPresent.load(), f.signalPresent);
    EXPECT_EQ(p.mainOnlyFoldDb.load(), f.mainOnlyFoldDb);
    EXPECT_EQ(p.bassSumDb.load(), f.bassSumDb);
    EXPECT_EQ(p.phaseLockEngaged.load(), f.phaseLockEngaged);
    EXPECT_EQ(p.phaseLockReductionDb.load(), f.phaseLockReductionDb);
    EXPECT_EQ(p.guardPulling.load(), f.guardPulling);
    EXPECT_EQ(p.guardGain.load(), f.guardGain);
    EXPECT_EQ(p.guardCorrelation.load(), f.guardCorrelation);
    EXPECT_EQ(p.guardCombDb.load(), f.guardCombDb);
    EXPECT_EQ(p.inputClipped.load(), f.inputClipped);
    EXPECT_EQ(p.outputClipped.load(), f.outputClipped);
}

TEST(PublishedFrame, HoldsTheInitialValuesBeforeTheFirstBlock)
{
    QuillmoorSkyfoldProcessor processor;
    const PublishedFrame& p = processor.published;
    // A fresh frame carries exactly the initial values; the processor's own five fields too.
    expectMirrors(p, qmsk::FieldFrame{});
    EXPECT_EQ(p.inputPeakDb[0].load(), -200.0f);
    EXPECT_EQ(p.unitySumErrorDb.load(), -240.0f);
    EXPECT_FALSE(p.directBusActive || p.ambienceBusActive || p.lfeBusActive);
    EXPECT_EQ(p.hostSampleRate.load(), 48000.0);
    EXPECT_EQ(p.bedChannelCount.load(), 0);

    processor.prepareToPlay(44100.0, 512);
    expectMirrors(p, qmsk::FieldFrame{});
    EXPECT_EQ(p.hostSampleRate.load(), 44100.0);
    EXPECT_EQ(p.bedChannelCount.load(), 0);
}

TEST(PublishedFrame, PreparationPublishesTheHostRateAsGiven)
{
    QuillmoorSkyfoldProcessor processor;
    processor.prepareToPlay(0.0, 512);
    EXPECT_EQ(processor.published.hostSampleRate.load(), 0.0);
    EXPECT_EQ(processor.getEngine().sampleRate, 48000.0);
}

TEST(PublishedFrame, EveryBlockPublishesTheFrameAndTheProcessorsOwnValues)
{
    QuillmoorSkyfoldProcessor processor;
    ASSERT_TRUE(processor.setBusesLayout(layoutWith(Set::create7point1point4(), Set::stereo())));
    processor.prepareToPlay(48000.0, 512);
    render(processor, 8, 0.5f);
    const PublishedFrame& p = processor.published;
    expectMirrors(p, processor.getEngine().frame);
    EXPECT_GT(p.inputPeakDb[0].load(), -10.0f);
    EXPECT_TRUE(p.signalPresent.load());
    EXPECT_TRUE(p.directBusActive.load());
    EXPECT_FALSE(p.ambienceBusActive || p.lfeBusActive);
    EXPECT_EQ(p.bedChannelCount.load(), 12);
}

// In bypass the engine does not run: the levels repeat the last rendered frame while the
// bus flags, bed width and host rate stay current.
TEST(PublishedFrame, BypassFreezesTheLevelsButNotTheProcessorsValues)
{
    QuillmoorSkyfoldProcessor processor;
    processor.prepareToPlay(48000.0, 512);
    render(processor, 8, 0.1f);
    const PublishedFrame& p = processor.published;
    const float inputPeak = p.inputPeakDb[0].load();
    const float bedPeak = p.outputPeakDb[0].load();

    setParameter(processor, "bypass", 1.0f);
    ASSERT_TRUE(processor.setBusesLayout(layoutWith(Set::create5point1(), Set::stereo())));
    render(processor, 4, 0.9f);
    EXPECT_EQ(p.inputPeakDb[0].load(), inputPeak);
    EXPECT_EQ(p.outputPeakDb[0].load(), bedPeak);
    expectMirrors(p, processor.getEngine().frame);
    EXPECT_EQ(p.bedChannelCount.load(), 6);
    EXPECT_TRUE(p.directBusActive.load());

    processor.prepareToPlay(96000.0, 512);
    render(processor, 1, 0.9f);
    EXPECT_EQ(p.hostSampleRate.load(), 96000.0);

    setParameter(processor, "bypass", 0.0f);
    render(processor, 4, 0.9f);
    EXPECT_GT(p.inputPeakDb[0].load(), inputPeak + 10.0f);
}

TEST(PublishedFrame, EmptyBlockPublishesNothing)
{
    QuillmoorSkyfoldProcessor processor;
    processor.prepareToPlay(48000.0, 512);
    render(processor, 4, 0.5f);
    const PublishedFrame& p = processor.published;
    const float inputPeak = p.inputPeakDb[0].load();
    ASSERT_TRUE(processor.setBusesLayout(layoutWith(Set::create5point1(), Set::stereo())));
    juce::AudioBuffer<float> empty(processor.getTotalNumOutputChannels(), 0);
    juce::MidiBuffer midi;
    processor.processBlock(empty, midi);
    EXPECT_EQ(p.bedChannelCount.load(), 12);
    EXPECT_FALSE(p.directBusActive.load());
    EXPECT_EQ(p.inputPeakDb[0].load(), inputPeak);
}

// A reader copying every field while blocks run, as the editor's timer does. Built with
// -DSKYFOLD_SANITIZER=thread this runs under ThreadSanitizer.
TEST(PublishedFrame, ReaderThreadSeesOnlyWholeValues)
{
    QuillmoorSkyfoldProcessor processor;
    processor.prepareToPlay(48000.0, 256);
    const PublishedFrame& p = processor.published;
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    bool sane = true;
    std::thread reader(
        [&]
        {
            while (!done.load())
            {
                float sum = 0.0f;
                for (const auto* group : {&p.inputPeakDb, &p.directAuxPeakDb})
                    for (const auto& v : *group)
                        sum += v.load();
                for (const auto& v : p.outputPeakDb)
                    sum += v.load();
                for (const auto* v :
                     {&p.ambienceAuxPeakDb, &p.lfeAuxPeakDb, &p.foldMatchPercent,
                      &p.foldShapePercent, &p.unitySumErrorDb, &p.foldLevelDb, &p.foldCorrelation,
                      &p.mainOnlyFoldDb, &p.bassSumDb, &p.phaseLockReductionDb, &p.guardGain,
                      &p.guardCorrelation, &p.guardCombDb})
                    sum += v->load();
                for (const auto* flag : {&p.foldInRange, &p.signalPresent, &p.phaseLockEngaged,
                                         &p.guardPulling, &p.inputClipped, &p.outputClipped,
                                         &p.directBusActive, &p.ambienceBusActive, &p.lfeBusActive})
                    sum += flag->load() ? 1.0f : 0.0f;
                sum +=
                    static_cast<float>(p.hostSampleRate.load() * 1e-6 + p.bedChannelCount.load());
                sane = sane && std::isfinite(sum);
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
    EXPECT_GT(reads.load(), 0);
}

} // namespace
