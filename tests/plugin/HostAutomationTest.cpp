#include "AllocationCounter.h"
#include "BlockingCallCounter.h"
#include "Parameters.h"
#include "ProcessorHarness.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace skyfold::test;

namespace
{

constexpr int blockSize = 512;

// A stereo programme of seeded noise, one block at a time.
class Programme
{
public:
    void next(juce::AudioBuffer<float>& buffer)
    {
        buffer.clear();
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample(ch, i, random.nextFloat() * 0.5f - 0.25f);
    }

private:
    juce::Random random{29};
};

// A host's audio thread that writes every parameter before each block, as hosts apply
// automation inside their process call, "preset" moving to another item every time. It counts
// what the writes and the block cost on that thread.
TEST(HostAutomation, EveryParameterAutomatedEachBlockAllocatesLocksAndWritesNothing)
{
    Processor processor;
    ASSERT_TRUE(processor.setBusesLayout(makeLayout(Set::stereo(), Set::create7point1point4(),
                                                    Set::stereo(), Set::stereo(), Set::mono())));
    processor.prepareToPlay(48000.0, blockSize);
    juce::AudioBuffer<float> buffer(processor.getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    auto& preset = parameter(processor, "preset");
    const auto parameters = processor.getParameters();

    std::size_t allocations = 0, locks = 0, writes = 0;
    std::atomic<bool> done{false};
    std::thread audio(
        [&]
        {
            juce::Random random(3);
            Programme programme;
            for (int block = 0; block < 300; ++block)
            {
                programme.next(buffer);
                const AllocationCounter allocationCounter;
                {
                    const BlockingCallCounter blockingCounter;
                    for (auto* p : parameters)
                        if (p != &preset)
                            p->setValueNotifyingHost(random.nextFloat());
                    preset.setValueNotifyingHost(preset.convertTo0to1(
                        static_cast<float>(block % (skyfold::plugin::numFactoryPresets + 1))));
                    // The framework's parameters take their own listener lock on every write,
                    // whoever wrote: only the system calls of the writes are the plug-in's.
                    writes += blockingCounter.writes();
                }
                const BlockingCallCounter blockingCounter;
                processor.processBlock(buffer, midi);
                allocations += allocationCounter.count();
                locks += blockingCounter.locks();
                writes += blockingCounter.writes();
            }
            done = true;
        });
    // The message thread runs meanwhile, as in a host, taking whatever the blocks post.
    pumpMessagesUntil([&] { return done.load(); }, 60000);
    audio.join();

    EXPECT_EQ(allocations, 0u);
    if (!BlockingCallCounter::available())
        GTEST_SKIP() << "locks and writes are not counted in a sanitized build";
    EXPECT_EQ(locks, 0u);
    EXPECT_EQ(writes, 0u);

    // The last request still reaches the parameters, from the message thread's poll.
    const int last = 299 % (skyfold::plugin::numFactoryPresets + 1);
    const auto* values = skyfold::plugin::factoryPreset(last);
    ASSERT_NE(values, nullptr);
    EXPECT_TRUE(pumpMessagesUntil(
        [&] { return plainValue(processor, "separation") == values->separation; }, 2000));
}

// Renders 40 blocks offline with "preset" set to "Ambient Bloom" before block 20, as a host's
// automation does, giving the message thread time to run around the change; or, for the
// reference, with the preset's values written directly before block 20.
std::vector<float> renderOffline(bool automated)
{
    Processor processor;
    processor.setNonRealtime(true);
    processor.prepareToPlay(48000.0, blockSize);
    juce::AudioBuffer<float> buffer(processor.getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    Programme programme;
    std::vector<float> output;
    for (int block = 0; block < 40; ++block)
    {
        if (automated && block >= 19 && block <= 21)
            pumpMessages(100); // longer than the poll's period
        if (block == 20)
        {
            if (automated)
                setPlain(processor, "preset", 4.0f);
            else
                processor.applyFactoryPreset(4);
        }
        programme.next(buffer);
        processor.processBlock(buffer, midi);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            output.insert(output.end(), buffer.getReadPointer(ch),
                          buffer.getReadPointer(ch) + blockSize);
    }
    return output;
}

TEST(HostAutomation, OfflinePresetChangeLandsInTheBlockItArrivesIn)
{
    const auto reference = renderOffline(false);
    const auto first = renderOffline(true);
    const auto second = renderOffline(true);
    ASSERT_EQ(first.size(), reference.size());
    EXPECT_TRUE(first == reference);
    EXPECT_TRUE(second == first);
}

} // namespace
