#include "pipeline/BlockPipeline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

namespace
{

using skyfold::render::BlockPipeline;
using skyfold::render::BlockStage;
using skyfold::render::RenderedBlock;

constexpr int numChunks = 60;

// Publishes chunk k with k + 1 samples, each sample holding k.
void produce(BlockPipeline& pipeline)
{
    for (int k = 0; k < numChunks; ++k)
    {
        auto& slot = pipeline.acquire();
        for (int i = 0; i <= k; ++i)
            slot.audio.setSample(0, i, static_cast<float>(k));
        slot.block.source = {slot.audio.getReadPointer(0), slot.audio.getReadPointer(0)};
        slot.block.numSamples = k + 1;
        pipeline.publish();
    }
    pipeline.finish();
}

// What a stage saw: chunk lengths in order, and whether a chunk's samples had been
// overwritten (by the producer running a ring ahead) before the stage was done with it.
struct Seen
{
    std::vector<int> lengths;
    bool overwritten = false;
};

BlockStage recorder(Seen& seen, int sleepMicroseconds)
{
    return [&seen, sleepMicroseconds](const RenderedBlock& block)
    {
        const float expected = static_cast<float>(block.numSamples - 1);
        std::this_thread::sleep_for(std::chrono::microseconds(sleepMicroseconds));
        for (int i = 0; i < block.numSamples; ++i)
            seen.overwritten |= block.source[0][i] != expected;
        seen.lengths.push_back(block.numSamples);
    };
}

TEST(BlockPipeline, EveryStageSeesEveryChunkInOrderAndIntact)
{
    std::vector<int> expected(numChunks);
    for (int k = 0; k < numChunks; ++k)
        expected[(size_t)k] = k + 1;
    for (const bool threaded : {true, false})
    {
        SCOPED_TRACE(threaded ? "threaded" : "inline");
        Seen fast, slow, slower;
        {
            BlockPipeline pipeline({recorder(fast, 0), recorder(slow, 200), recorder(slower, 700)},
                                   threaded, 1, numChunks, 3);
            produce(pipeline);
        }
        for (const auto* seen : {&fast, &slow, &slower})
        {
            EXPECT_EQ(seen->lengths, expected);
            EXPECT_FALSE(seen->overwritten);
        }
    }
}

TEST(BlockPipeline, AStageFailureReachesTheProducerAndStopsTheRest)
{
    Seen other;
    auto failing = [](const RenderedBlock& block)
    {
        if (block.numSamples == 5)
            throw std::runtime_error("disk full");
    };
    try
    {
        BlockPipeline pipeline({failing, recorder(other, 100)}, true, 1, numChunks, 2);
        produce(pipeline);
        FAIL() << "the failure was lost";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "disk full");
    }
    EXPECT_LT(other.lengths.size(), (size_t)numChunks);
}

TEST(BlockPipeline, AnAbandonedPipelineStopsItsStages)
{
    Seen seen;
    {
        BlockPipeline pipeline({recorder(seen, 2000)}, true, 1, numChunks, 4);
        for (int k = 0; k < 4; ++k)
        {
            auto& slot = pipeline.acquire();
            slot.audio.setSample(0, 0, 0.0f);
            slot.block.source = {slot.audio.getReadPointer(0), slot.audio.getReadPointer(0)};
            slot.block.numSamples = 1;
            pipeline.publish();
        }
        // The producer fails here (an interruption): leaving the scope must not wait for the
        // stage to work through the whole ring.
    }
    EXPECT_LT(seen.lengths.size(), 4u);
}

} // namespace
