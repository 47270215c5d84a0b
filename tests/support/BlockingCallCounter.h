#pragma once

#include <cstddef>

namespace skyfold::test
{

// Counts, on the arming thread while a scope is armed, the calls that can block an audio
// thread: mutex and read-write lock acquisitions, and write() / send(), which the framework's
// message queue uses to wake the message thread. The test binary's own definitions of these
// functions stand in front of the C library's. Sanitizer runtimes intercept the same functions,
// so in a sanitized build nothing is interposed and `available()` is false.
class BlockingCallCounter
{
public:
    BlockingCallCounter();
    ~BlockingCallCounter();
    BlockingCallCounter(const BlockingCallCounter&) = delete;
    BlockingCallCounter& operator=(const BlockingCallCounter&) = delete;

    static bool available();
    std::size_t locks() const;
    std::size_t writes() const;
};

} // namespace skyfold::test
