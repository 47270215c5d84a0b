#include "pipeline/ReadAhead.h"
#include "system/Failure.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <thread>

namespace
{

using skyfold::render::Failure;
using skyfold::render::ReadAhead;

// A programme whose sample n of channel c is n + 0.25 c, except at `nonFiniteAt` (a NaN on every
// channel); reading anything from `failAt` on fails.
class RampReader : public juce::AudioFormatReader
{
public:
    RampReader(int channels, juce::int64 length, juce::int64 failFrom = -1,
               juce::int64 nonFiniteSample = -1)
        : juce::AudioFormatReader(nullptr, "ramp"), failAt(failFrom), nonFiniteAt(nonFiniteSample)
    {
        sampleRate = 48000.0;
        bitsPerSample = 32;
        usesFloatingPointData = true;
        numChannels = (unsigned)channels;
        lengthInSamples = length;
    }

    bool readSamples(int* const* dest, int numDest, int offset, juce::int64 start,
                     int numSamples) override
    {
        if (failAt >= 0 && start + numSamples > failAt)
            return false;
        for (int ch = 0; ch < numDest; ++ch)
            if (dest[ch] != nullptr)
                for (int i = 0; i < numSamples; ++i)
                {
                    const juce::int64 n = start + i;
                    reinterpret_cast<float*>(dest[ch])[offset + i] =
                        n == nonFiniteAt ? std::numeric_limits<float>::quiet_NaN()
                                         : (float)n + 0.25f * (float)ch;
                }
        return true;
    }

private:
    const juce::int64 failAt, nonFiniteAt;
};

constexpr int chunkLength = 100;

// Every chunk in order, whole, the last one short; each stays as it was while it is held, though
// the reader runs ahead and the consumer is slow.
TEST(ReadAhead, HandsOutEveryChunkInOrderAndKeepsTheHeldOneIntact)
{
    for (const bool threaded : {true, false})
    {
        SCOPED_TRACE(threaded ? "threaded" : "inline");
        RampReader programme(2, 1234);
        ReadAhead reader(programme, chunkLength, threaded);
        for (int k = 0; k * chunkLength < 1234; ++k)
        {
            const auto& chunk = reader.next();
            ASSERT_EQ(chunk.length, std::min(chunkLength, 1234 - k * chunkLength)) << k;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < chunk.length; ++i)
                    ASSERT_EQ(chunk.source.getSample(ch, i),
                              (float)(k * chunkLength + i) + 0.25f * (float)ch)
                        << "chunk " << k << " channel " << ch << " sample " << i;
            EXPECT_EQ(chunk.nonFinite, 0);
        }
    }
}

// A mono programme fills both sides; a sample that is not a number is read as silence and
// counted once per channel of the programme.
TEST(ReadAhead, SilencesNonFiniteSamplesAndCountsThemPerProgrammeChannel)
{
    for (const int channels : {1, 2})
    {
        SCOPED_TRACE(channels);
        RampReader programme(channels, 300, -1, 150);
        ReadAhead reader(programme, chunkLength, true);
        reader.next();
        const auto& chunk = reader.next();
        EXPECT_EQ(chunk.nonFinite, channels);
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ(chunk.source.getSample(ch, 50), 0.0f);
            EXPECT_EQ(chunk.source.getSample(ch, 51),
                      151.0f + (channels == 1 ? 0.0f : 0.25f * (float)ch));
        }
    }
}

// The chunks before a read failure still arrive; the failure comes where it happened. Leaving
// early, or after the failure, stops the reader.
TEST(ReadAhead, AReadFailureArrivesWithItsChunk)
{
    for (const bool threaded : {true, false})
    {
        SCOPED_TRACE(threaded ? "threaded" : "inline");
        RampReader programme(2, 1000, 450);
        ReadAhead reader(programme, chunkLength, threaded);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(reader.next().source.getSample(0, 0), (float)(k * chunkLength));
        try
        {
            reader.next();
            FAIL() << "no failure";
        }
        catch (const Failure& failure)
        {
            EXPECT_STREQ(failure.what(), "reading the input failed at sample 400");
        }
    }
    RampReader longProgramme(2, 1000000);
    ReadAhead abandoned(longProgramme, chunkLength, true);
    abandoned.next();
}

} // namespace
