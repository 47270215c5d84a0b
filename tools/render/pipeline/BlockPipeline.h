#pragma once

#include "pipeline/RenderLoop.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace skyfold::render
{

// A bounded ring of chunks between the thread that runs the processor and the stages that take
// its output (meters, file writers), each stage on a thread of its own. Every stage sees every
// chunk, in order, so its results are what it would give on one thread; the producer waits
// while the slowest stage is a whole ring behind, so memory stays flat on any length.
class BlockPipeline
{
public:
    // A chunk of audio: the processor's host buffer channels, then the two source channels,
    // and the view of it the stages receive.
    struct Slot
    {
        juce::AudioBuffer<float> audio;
        std::vector<const float*> bed;
        RenderedBlock block;
    };

    // Without `threaded`, publish() runs the stages itself, one after the other.
    BlockPipeline(std::vector<BlockStage> stages, bool threaded, int numChannels, int chunkLength,
                  int numSlots = 4);
    // Stops the stages where they are and waits for them (after a failure or an interruption).
    ~BlockPipeline();

    BlockPipeline(const BlockPipeline&) = delete;
    BlockPipeline& operator=(const BlockPipeline&) = delete;

    // The slot to fill next; waits for a free one. Rethrows the failure of a stage.
    Slot& acquire();
    // Hands the acquired slot, its block filled in, to every stage.
    void publish();
    // Waits until every stage has taken every chunk. Rethrows the failure of a stage.
    void finish();

private:
    void runStage(size_t stage);
    void stop();
    void wakeStages();
    std::uint64_t slowest() const;

    std::vector<BlockStage> stages;
    std::vector<Slot> slots;

    std::mutex mutex;
    // Each waiter has a signal of its own, so a stage finishing a chunk wakes only the
    // producer, and a published chunk wakes only the stages.
    std::condition_variable chunkTaken;
    std::vector<std::condition_variable> chunkPublished; // one per stage
    std::vector<std::uint64_t> taken;                    // chunks each stage has finished
    std::uint64_t published = 0;
    bool closed = false, abandoned = false;
    std::exception_ptr failure;
    std::vector<std::thread> threads;
};

} // namespace skyfold::render
