#include "SeqLock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <thread>

namespace
{
// Many cache lines, so a copy and a write often overlap; odd-sized, so the last word the lock
// carries is partly padding.
struct Record
{
    std::array<std::uint32_t, 1021> words{};
    std::uint8_t tail = 0;
};

Record filled(std::uint32_t value)
{
    Record r;
    r.words.fill(value);
    r.tail = static_cast<std::uint8_t>(value);
    return r;
}

TEST(SeqLock, ReadsBackTheInitialAndEachPublishedValue)
{
    skyfold::plugin::SeqLock<Record> lock(filled(7));
    EXPECT_EQ(lock.read().words, filled(7).words);
    for (const std::uint32_t v : {1u, 0xFFFFFFFFu, 42u})
    {
        lock.publish(filled(v));
        const Record r = lock.read();
        EXPECT_EQ(r.words, filled(v).words);
        EXPECT_EQ(r.tail, static_cast<std::uint8_t>(v));
    }
}

// The writer publishes records whose words all hold one count, until the reader has made
// many copies; a reader that ever saw two counts in one copy was handed halves of two writes.
TEST(SeqLock, ConcurrentReaderNeverSeesATornValue)
{
    skyfold::plugin::SeqLock<Record> lock(filled(0));
    constexpr int kReads = 20000;
    std::atomic<int> reads{0};
    int torn = 0, backwards = 0;
    std::thread reader(
        [&]
        {
            std::uint32_t last = 0;
            for (int n = 0; n < kReads; ++n)
            {
                const Record r = lock.read();
                const auto [low, high] = std::minmax_element(r.words.begin(), r.words.end());
                torn += *low != *high || r.tail != static_cast<std::uint8_t>(*low);
                backwards += *low < last;
                last = *low;
                reads.store(n + 1, std::memory_order_relaxed);
            }
        });
    std::uint32_t writes = 0;
    // After each write the writer waits for one whole read, as the audio thread pauses between
    // blocks. The next write still lands in the middle of the reader's next copy often enough;
    // a writer publishing back to back could keep a slowed (loaded or sanitized) reader
    // retrying for minutes.
    while (reads.load(std::memory_order_relaxed) < kReads)
    {
        const int before = reads.load(std::memory_order_relaxed);
        lock.publish(filled(++writes));
        while (reads.load(std::memory_order_relaxed) == before)
            std::this_thread::yield();
    }
    reader.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(backwards, 0);
    EXPECT_EQ(lock.read().words[0], writes);
}
} // namespace
