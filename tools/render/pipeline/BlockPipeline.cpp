#include "pipeline/BlockPipeline.h"

#include <algorithm>

namespace skyfold::render
{

BlockPipeline::BlockPipeline(std::vector<BlockStage> stageList, bool threaded, int numChannels,
                             int chunkLength, int numSlots)
    : stages(std::move(stageList)), slots((size_t)numSlots), chunkPublished(stages.size()),
      taken(stages.size(), 0)
{
    // Each channel a cache line longer than the chunk: channels a power of two apart would all
    // fall into the same cache sets, and a stage reading a frame across them would miss.
    constexpr int cacheLineFloats = 16;
    for (auto& slot : slots)
        slot.audio.setSize(numChannels, chunkLength + cacheLineFloats);
    if (threaded)
        for (size_t s = 0; s < stages.size(); ++s)
            threads.emplace_back([this, s] { runStage(s); });
}

BlockPipeline::~BlockPipeline()
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        abandoned = true;
    }
    stop();
}

void BlockPipeline::wakeStages()
{
    for (auto& signal : chunkPublished)
        signal.notify_one();
}

void BlockPipeline::stop()
{
    wakeStages();
    for (auto& thread : threads)
        thread.join();
    threads.clear();
}

std::uint64_t BlockPipeline::slowest() const
{
    return taken.empty() ? published : *std::min_element(taken.begin(), taken.end());
}

BlockPipeline::Slot& BlockPipeline::acquire()
{
    std::unique_lock<std::mutex> lock(mutex);
    chunkTaken.wait(
        lock, [this]
        { return failure != nullptr || threads.empty() || published - slowest() < slots.size(); });
    if (failure != nullptr)
        std::rethrow_exception(failure);
    return slots[published % slots.size()];
}

void BlockPipeline::publish()
{
    if (threads.empty())
    {
        const auto& block = slots[published % slots.size()].block;
        for (const auto& stage : stages)
            stage(block);
        ++published;
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex);
        ++published;
    }
    wakeStages();
}

void BlockPipeline::finish()
{
    if (!threads.empty())
    {
        std::unique_lock<std::mutex> lock(mutex);
        closed = true;
        wakeStages();
        chunkTaken.wait(lock, [this] { return failure != nullptr || slowest() == published; });
    }
    stop();
    if (failure != nullptr)
        std::rethrow_exception(failure);
}

void BlockPipeline::runStage(size_t stage)
{
    for (;;)
    {
        std::uint64_t next = 0;
        {
            std::unique_lock<std::mutex> lock(mutex);
            chunkPublished[stage].wait(
                lock, [&]
                { return abandoned || failure != nullptr || taken[stage] < published || closed; });
            if (abandoned || failure != nullptr || taken[stage] == published)
                return;
            next = taken[stage];
        }
        try
        {
            stages[stage](slots[next % slots.size()].block);
        }
        catch (...)
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (failure == nullptr)
                failure = std::current_exception();
            chunkTaken.notify_one();
            wakeStages();
            return;
        }
        {
            const std::lock_guard<std::mutex> lock(mutex);
            ++taken[stage];
        }
        chunkTaken.notify_one();
    }
}

} // namespace skyfold::render
