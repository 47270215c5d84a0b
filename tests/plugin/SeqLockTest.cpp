#include "SeqLock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <thread>

namespace
{
// Larger than one cache line, odd-sized so the last word is partly padding of the copy.
struct Record
{
    std::array<std::uint32_t, 37> words{};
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
    SeqLock<Record> lock(filled(7));
    EXPECT_EQ(lock.read().words, filled(7).words);
    for (const std::uint32_t v : {1u, 0xFFFFFFFFu, 42u})
    {
        lock.publish(filled(v));
        const Record r = lock.read();
        EXPECT_EQ(r.words, filled(v).words);
        EXPECT_EQ(r.tail, static_cast<std::uint8_t>(v));
    }
}

// The writer publishes records whose words all hold one count; a reader that ever saw two
// counts in one copy would have been handed halves of two writes.
TEST(SeqLock, ConcurrentReaderNeverSeesATornValue)
{
    SeqLock<Record> lock(filled(0));
    constexpr std::uint32_t kWrites = 200000;
    std::atomic<bool> done{false};
    int torn = 0, backwards = 0, reads = 0;
    std::thread reader(
        [&]
        {
            std::uint32_t last = 0;
            while (!done.load())
            {
                const Record r = lock.read();
                const auto [low, high] = std::minmax_element(r.words.begin(), r.words.end());
                torn += *low != *high || r.tail != static_cast<std::uint8_t>(*low);
                backwards += *low < last;
                last = *low;
                ++reads;
            }
        });
    for (std::uint32_t v = 1; v <= kWrites; ++v)
        lock.publish(filled(v));
    done = true;
    reader.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(backwards, 0);
    EXPECT_GT(reads, 0);
    EXPECT_EQ(lock.read().words[0], kWrites);
}
} // namespace
