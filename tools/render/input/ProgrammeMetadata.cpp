#include "input/ProgrammeMetadata.h"

#include <cstring>

namespace skyfold::render
{
namespace
{

bool named(const std::uint8_t* bytes, const char* id)
{
    return std::memcmp(bytes, id, 4) == 0;
}

std::uint32_t littleEndian32(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// The fixed part of a broadcast extension chunk, before its coding history.
constexpr size_t bextFixedBytes = 602;

} // namespace

ProgrammeMetadata readProgrammeMetadata(const RegularFile& input)
{
    ProgrammeMetadata metadata;
    std::uint8_t head[12] = {};
    if (input.readAt(0, head, 12) != 12 || !named(head + 8, "WAVE") ||
        !(named(head, "RIFF") || named(head, "RF64") || named(head, "BW64")))
        return metadata;

    const auto name = input.file().getFileName();
    // Walked chunk by chunk to the end of the file; the data chunk's own size is skipped over
    // only when it is stated (an RF64 data chunk says 0xffffffff and ends the walk).
    std::uint8_t header[8];
    for (juce::int64 at = 12; at + 8 <= input.size() && input.readAt(at, header, 8) == 8;)
    {
        const std::uint32_t size = littleEndian32(header + 4);
        const juce::int64 body = at + 8;
        if (named(header, "data") && size == 0xffffffffu)
            break;
        const juce::int64 next = body + static_cast<juce::int64>(size) + (size & 1);
        juce::MemoryBlock* target = named(header, "bext")   ? &metadata.bext
                                    : named(header, "LIST") ? &metadata.info
                                    : named(header, "iXML") ? &metadata.ixml
                                                            : nullptr;
        if (target != nullptr && target->isEmpty())
        {
            const auto kind = juce::String(reinterpret_cast<const char*>(header), 4).trim();
            if (body + size > input.size())
                metadata.warnings.add(name + ": its " + kind + " chunk is cut short; not carried");
            else if (size > maxMetadataChunkBytes)
                metadata.warnings.add(name + ": its " + kind + " chunk of " + juce::String(size) +
                                      " bytes is too large to carry");
            else
            {
                juce::MemoryBlock chunk(size);
                input.readAt(body, chunk.getData(), size);
                const bool wellFormed =
                    target == &metadata.bext ? size >= bextFixedBytes
                    : target == &metadata.info
                        ? size >= 4 &&
                              named(static_cast<const std::uint8_t*>(chunk.getData()), "INFO")
                        : true;
                if (wellFormed)
                    *target = std::move(chunk);
                else if (target != &metadata.info)
                    metadata.warnings.add(name + ": its " + kind +
                                          " chunk is shorter than its fixed fields; not carried");
            }
        }
        at = next;
    }
    return metadata;
}

} // namespace skyfold::render
