#include "output/DeliveryMetadata.h"

#include <cstring>

namespace skyfold::render
{
namespace
{

// Offsets in the broadcast extension's fixed fields.
constexpr size_t bextVersionAt = 346;
constexpr size_t bextLoudnessAt = 412; // five 16-bit fields, from version 2 on
constexpr size_t bextFixedBytes = 602;
// What a version-2 loudness field holds when it gives no value.
constexpr std::uint16_t loudnessNotGiven = 0x7fff;

juce::MemoryBlock extendedBext(const juce::MemoryBlock& source, const RenderDescription& render)
{
    juce::MemoryBlock bext(source.getData(), bextFixedBytes);
    auto* bytes = static_cast<std::uint8_t*>(bext.getData());
    const int version = bytes[bextVersionAt] | bytes[bextVersionAt + 1] << 8;
    if (version >= 2)
        for (size_t field = 0; field < 5; ++field)
        {
            bytes[bextLoudnessAt + 2 * field] = loudnessNotGiven & 0xff;
            bytes[bextLoudnessAt + 2 * field + 1] = loudnessNotGiven >> 8;
        }

    // The coding history is text to the end of the chunk, a line per process, each ended by
    // CR LF; padding zeros after it are not part of it.
    const auto* text = static_cast<const char*>(source.getData()) + bextFixedBytes;
    auto history = juce::String::fromUTF8(
        text, static_cast<int>(strnlen(text, source.getSize() - bextFixedBytes)));
    if (history.isNotEmpty() && !history.endsWith("\r\n"))
        history << "\r\n";
    history << "A=PCM,F=" << juce::roundToInt(render.sampleRate) << ",W=" << render.bitsPerSample
            << ",M=multichannel,T=" << render.tool << " " << render.output << "\r\n";
    bext.append(history.toRawUTF8(), history.getNumBytesAsUTF8());
    return bext;
}

std::unique_ptr<juce::XmlElement> settingsElement(const RenderDescription& render)
{
    auto element = std::make_unique<juce::XmlElement>("QUILLMOOR_SKYFOLD");
    element->createNewChildElement("TOOL")->addTextElement(render.tool);
    element->createNewChildElement("OUTPUT")->addTextElement(render.output);
    if (render.preset.isNotEmpty())
        element->createNewChildElement("PRESET")->addTextElement(render.preset);
    for (const auto& [id, text] : render.changed)
    {
        auto* parameter = element->createNewChildElement("PARAMETER");
        parameter->setAttribute("ID", id);
        parameter->addTextElement(text);
    }
    return element;
}

// The input's iXML with this render's element in place of any earlier one of ours, or a new
// document when the input had none. An iXML that cannot be read is carried as it is.
juce::MemoryBlock describedIxml(const juce::MemoryBlock& source, const RenderDescription& render)
{
    std::unique_ptr<juce::XmlElement> document;
    if (!source.isEmpty())
    {
        document = juce::parseXML(source.toString());
        if (document == nullptr || !document->hasTagName("BWFXML"))
            return source;
    }
    else
    {
        document = std::make_unique<juce::XmlElement>("BWFXML");
        document->createNewChildElement("IXML_VERSION")->addTextElement("2.10");
    }
    while (auto* earlier = document->getChildByName("QUILLMOOR_SKYFOLD"))
        document->removeChildElement(earlier, true);
    document->addChildElement(settingsElement(render).release());
    const auto text = document->toString();
    return juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8());
}

} // namespace

std::vector<RiffChunk> deliveryChunks(const ProgrammeMetadata& metadata,
                                      const RenderDescription& render, bool describe)
{
    std::vector<RiffChunk> chunks;
    if (!metadata.bext.isEmpty())
        chunks.push_back({chunkId("bext"), extendedBext(metadata.bext, render)});
    if (!metadata.info.isEmpty())
        chunks.push_back({chunkId("LIST"), metadata.info});
    if (describe || !metadata.empty())
        chunks.push_back({chunkId("iXML"), describedIxml(metadata.ixml, render)});
    return chunks;
}

} // namespace skyfold::render
