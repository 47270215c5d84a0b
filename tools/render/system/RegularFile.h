#pragma once

#include <juce_core/juce_core.h>

namespace skyfold::render
{

// An input opened only when it is a regular file. It is opened without blocking, so a fifo
// with no writer or a device is refused at once instead of hanging or reading forever.
class RegularFile
{
public:
    // Throws a file Failure naming the file: missing, not a regular file, or unreadable, with
    // the system's reason.
    explicit RegularFile(const juce::File& file);
    ~RegularFile();

    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    const juce::File& file() const { return path; }
    juce::int64 size() const { return bytes; }
    int descriptor() const { return fd; }

    // Reads up to `count` bytes at `offset`; fewer only at the end of the file. Throws a file
    // Failure on a read error.
    size_t readAt(juce::int64 offset, void* dest, size_t count) const;

private:
    juce::File path;
    int fd = -1;
    juce::int64 bytes = 0;
};

// The whole of a small regular file; larger than `maxBytes` is refused as not what was asked
// for (`what`, e.g. "saved state"), before anything is allocated.
juce::MemoryBlock readSmallFile(const juce::File& file, size_t maxBytes, const juce::String& what);

} // namespace skyfold::render
