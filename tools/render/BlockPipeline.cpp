#include "BlockPipeline.h"

#include <algorithm>

namespace skyfold::render
{

BlockPipeline::BlockPipeline(std::vector<BlockStage> stageList, bool threaded, int numChannels,
                             int chunkLength, int numSlots)
    : stages(std::move(stageList)), slots((size_t)numSlots), taken(stages.size(), 0)
{
    for (auto& slot : slots)
        slot.audio.setSize(numChannels, chunkLength);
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

void BlockPipeline::stop()
{
    changed.notify_all();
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
    changed.wait(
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
    changed.notify_all();
}

void BlockPipeline::finish()
{
    if (!threads.empty())
    {
        std::unique_lock<std::mutex> lock(mutex);
        closed = true;
        changed.notify_all();
        changed.wait(lock, [this] { return failure != nullptr || slowest() == published; });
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
            changed.wait(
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
            changed.notify_all();
            return;
        }
        {
            const std::lock_guard<std::mutex> lock(mutex);
            ++taken[stage];
        }
        changed.notify_all();
    }
}

} // namespace skyfold::render
