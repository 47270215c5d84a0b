#include "pipeline/ReadAhead.h"

#include "system/Failure.h"

#include <cmath>

namespace skyfold::render
{
namespace
{

// The processor plays a sample that is not a finite number as silence; so does the source the QC
// measures, or its loudness and its difference from the fold would say nothing. Returns how many
// there were.
juce::int64 silenceNonFinite(float* samples, int numSamples)
{
    juce::int64 silenced = 0;
    for (int i = 0; i < numSamples; ++i)
    {
        const bool finite = std::isfinite(samples[i]);
        silenced += finite ? 0 : 1;
        samples[i] = finite ? samples[i] : 0.0f;
    }
    return silenced;
}

} // namespace

ReadAhead::ReadAhead(juce::AudioFormatReader& source, int length, bool threaded)
    : programme(source), chunkLength(length),
      numChunks((source.lengthInSamples + length - 1) / length), ring(ringSize)
{
    for (auto& chunk : ring)
        chunk.source.setSize(2, chunkLength);
    if (threaded)
        reader = std::thread([this] { run(); });
}

ReadAhead::~ReadAhead()
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    chunkTaken.notify_one();
    if (reader.joinable())
        reader.join();
}

void ReadAhead::readChunk(juce::int64 index)
{
    auto& chunk = ring[(size_t)(index % ringSize)];
    const juce::int64 start = index * chunkLength;
    chunk.length =
        static_cast<int>(std::min<juce::int64>(chunkLength, programme.lengthInSamples - start));
    if (!programme.read(&chunk.source, 0, chunk.length, start, true, true))
        failFile("reading the input failed at sample " + juce::String(start));
    // A mono programme fills both sides with the same samples: count them once.
    chunk.nonFinite = 0;
    for (int ch = 0; ch < 2; ++ch)
    {
        const juce::int64 silenced =
            silenceNonFinite(chunk.source.getWritePointer(ch), chunk.length);
        chunk.nonFinite += ch < (int)programme.numChannels ? silenced : 0;
    }
}

void ReadAhead::run()
{
    for (juce::int64 index = 0; index < numChunks; ++index)
    {
        {
            // Chunk `index` takes the place of the one before the chunk being rendered.
            std::unique_lock<std::mutex> lock(mutex);
            chunkTaken.wait(lock,
                            [&] { return stopping || index < chunksHandedOut + ringSize - 1; });
            if (stopping)
                return;
        }
        try
        {
            readChunk(index);
        }
        catch (...)
        {
            const std::lock_guard<std::mutex> lock(mutex);
            failure = std::current_exception();
            chunkRead.notify_one();
            return;
        }
        {
            const std::lock_guard<std::mutex> lock(mutex);
            chunksRead = index + 1;
        }
        chunkRead.notify_one();
    }
}

const ReadAhead::Chunk& ReadAhead::next()
{
    if (!reader.joinable())
    {
        readChunk(chunksHandedOut);
        return ring[(size_t)(chunksHandedOut++ % ringSize)];
    }
    std::unique_lock<std::mutex> lock(mutex);
    chunkRead.wait(lock, [this] { return chunksRead > chunksHandedOut || failure != nullptr; });
    if (chunksRead == chunksHandedOut)
        std::rethrow_exception(failure);
    const auto& chunk = ring[(size_t)(chunksHandedOut++ % ringSize)];
    lock.unlock();
    chunkTaken.notify_one();
    return chunk;
}

} // namespace skyfold::render
