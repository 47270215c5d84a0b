#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace skyfold::test
{

// The top-level chunks of a RIFF, RF64 or BW64 WAVE file, read independently of the writer.
struct RiffFile
{
    bool valid = false;
    juce::String error;
    juce::String container;                           // "RIFF", "RF64", "BW64"
    std::vector<juce::String> order;                  // chunk ids as they come
    std::map<juce::String, juce::MemoryBlock> chunks; // the first of each id

    juce::MemoryBlock chunk(const juce::String& id) const
    {
        const auto found = chunks.find(id);
        return found == chunks.end() ? juce::MemoryBlock() : found->second;
    }
};

inline std::uint32_t littleEndian32(const std::uint8_t* p)
{
    return (std::uint32_t)p[0] | (std::uint32_t)p[1] << 8 | (std::uint32_t)p[2] << 16 |
           (std::uint32_t)p[3] << 24;
}

inline RiffFile readRiff(const juce::File& file)
{
    RiffFile riff;
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes) || bytes.getSize() < 12)
    {
        riff.error = "cannot read " + file.getFullPathName();
        return riff;
    }
    const auto* data = static_cast<const std::uint8_t*>(bytes.getData());
    riff.container = juce::String(reinterpret_cast<const char*>(data), 4);
    if (juce::String(reinterpret_cast<const char*>(data + 8), 4) != "WAVE")
    {
        riff.error = "not a WAVE file";
        return riff;
    }
    std::uint64_t dataSize64 = 0;
    size_t at = 12;
    while (at + 8 <= bytes.getSize())
    {
        const juce::String id(reinterpret_cast<const char*>(data + at), 4);
        std::uint64_t size = littleEndian32(data + at + 4);
        if (id == "ds64" && size >= 24)
            dataSize64 = littleEndian32(data + at + 16) |
                         (std::uint64_t)littleEndian32(data + at + 20) << 32;
        if (id == "data" && size == 0xffffffffu)
            size = dataSize64;
        if (at + 8 + size > bytes.getSize())
        {
            riff.error = "chunk " + id + " runs past the end of the file";
            return riff;
        }
        riff.order.push_back(id);
        if (riff.chunks.count(id) == 0)
            riff.chunks[id] = juce::MemoryBlock(data + at + 8, (size_t)size);
        at += 8 + (size_t)size + (size & 1);
    }
    riff.valid = at == bytes.getSize();
    if (!riff.valid)
        riff.error = "trailing bytes after the last chunk";
    return riff;
}

struct ChnaEntry
{
    int trackIndex = 0;
    juce::String uid, trackFormat, packFormat;
};

// The track entries of a chna chunk: track index, UID, track format and pack format.
inline std::vector<ChnaEntry> parseChna(const juce::MemoryBlock& chunk)
{
    std::vector<ChnaEntry> entries;
    const auto* data = static_cast<const std::uint8_t*>(chunk.getData());
    if (chunk.getSize() < 4)
        return entries;
    const int numUids = data[2] | data[3] << 8;
    auto text = [&](size_t at, size_t length)
    {
        return juce::String(reinterpret_cast<const char*>(data + at),
                            strnlen(reinterpret_cast<const char*>(data + at), length));
    };
    for (int k = 0; k < numUids && 4 + (size_t)(k + 1) * 40 <= chunk.getSize(); ++k)
    {
        const size_t at = 4 + (size_t)k * 40;
        entries.push_back(
            {data[at] | data[at + 1] << 8, text(at + 2, 12), text(at + 14, 14), text(at + 28, 11)});
    }
    return entries;
}

} // namespace skyfold::test
