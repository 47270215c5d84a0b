#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>
#include <type_traits>

namespace skyfold::plugin
{

// A value one thread publishes whole and others copy out whole. The writer never waits, locks
// or allocates, so it may be the audio thread; a reader that overlaps a write tries again, so
// every copy it gets comes from a single write. The value travels as its bytes, so a field
// added to T is published with no further code.
template <typename T> class SeqLock
{
    static_assert(std::is_trivially_copyable_v<T>, "published as its bytes");

public:
    explicit SeqLock(const T& initial = T{}) noexcept { publish(initial); }

    // One writer at a time.
    void publish(const T& value) noexcept
    {
        Words words{};
        std::memcpy(words.data(), static_cast<const void*>(&value), sizeof(T));
        // A reader that sees any word of this write also sees the odd count stored before it
        // (release word, acquire load), so it knows to try again. Acquire and release, not
        // fences: they cost nothing extra on x86 and ThreadSanitizer understands them.
        const auto before = sequence.load(std::memory_order_relaxed);
        sequence.store(before + 1, std::memory_order_relaxed);
        for (std::size_t i = 0; i < kWords; ++i)
            slots[i].store(words[i], std::memory_order_release);
        sequence.store(before + 2, std::memory_order_release);
    }

    // Copies every byte of the latest value into `into`, padding included.
    void read(T& into) const noexcept
    {
        Words words{};
        for (;;)
        {
            const auto before = sequence.load(std::memory_order_acquire);
            if ((before & 1u) == 0)
            {
                for (std::size_t i = 0; i < kWords; ++i)
                    words[i] = slots[i].load(std::memory_order_acquire);
                if (sequence.load(std::memory_order_relaxed) == before)
                    break;
            }
            // The writer is part-way through: let it finish.
            std::this_thread::yield();
        }
        std::memcpy(static_cast<void*>(&into), words.data(), sizeof(T));
    }

    T read() const noexcept
    {
        T value;
        read(value);
        return value;
    }

private:
    using Word = std::uint32_t;
    static_assert(std::atomic<Word>::is_always_lock_free);
    static constexpr std::size_t kWords = (sizeof(T) + sizeof(Word) - 1) / sizeof(Word);
    using Words = std::array<Word, kWords>;

    std::atomic<std::uint32_t> sequence{0};
    std::array<std::atomic<Word>, kWords> slots{};
};

} // namespace skyfold::plugin
