#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace skyfold::render
{

// Reads the programme a couple of chunks ahead of the processor, on a thread of its own, so the
// processor's thread only renders. Each chunk holds both sides (a mono programme fills both),
// every sample that is not a finite number read as silence.
class ReadAhead
{
public:
    struct Chunk
    {
        juce::AudioBuffer<float> source; // two channels
        int length = 0;
        // Samples read as silence, counted once per channel of the programme.
        juce::int64 nonFinite = 0;
    };

    // Without `threaded`, next() reads each chunk itself.
    ReadAhead(juce::AudioFormatReader& programme, int chunkLength, bool threaded);
    // Stops the reader where it is.
    ~ReadAhead();

    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The chunk after the one it last returned, which stays valid until the next call; waits
    // for it. Throws a Failure where the programme cannot be read.
    const Chunk& next();

private:
    static constexpr int ringSize = 3; // the chunk being rendered and two read ahead

    void readChunk(juce::int64 index);
    void run();

    juce::AudioFormatReader& programme;
    const int chunkLength;
    const juce::int64 numChunks;
    std::vector<Chunk> ring;

    std::mutex mutex;
    std::condition_variable chunkTaken, chunkRead;
    juce::int64 chunksRead = 0, chunksHandedOut = 0;
    bool stopping = false;
    std::exception_ptr failure; // where reading stopped
    std::thread reader;
};

} // namespace skyfold::render
