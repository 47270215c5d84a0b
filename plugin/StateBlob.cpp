#include "StateBlob.h"

#include "SavedNumber.h"
#include "XmlNesting.h"

namespace skyfold::plugin
{

namespace
{

const juce::Identifier detailViewId{"uiExpanded"};
const juce::Identifier parameterType{"PARAM"};
const juce::Identifier valueId{"value"};

// The XML text of a blob, read as the framework's getXmlFromBinary reads it.
std::optional<juce::String> xmlText(const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356; // "VC2!"
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt(data) != magic)
        return std::nullopt;
    const auto length =
        static_cast<int>(juce::ByteOrder::littleEndianInt(juce::addBytesToPointer(data, 4)));
    if (length <= 0)
        return std::nullopt;
    return juce::String::fromUTF8(static_cast<const char*>(data) + 8,
                                  std::min(sizeInBytes - 8, length));
}

} // namespace

StateBlobFault checkStateBlob(const void* data, int sizeInBytes)
{
    if (sizeInBytes > maxStateBytes)
        return StateBlobFault::tooLarge;
    const auto text = xmlText(data, sizeInBytes);
    if (!text)
        return StateBlobFault::notXml;
    switch (measureXmlNesting(*text, maxStateNesting))
    {
        case XmlShape::plain:
            return StateBlobFault::none;
        case XmlShape::tooDeep:
            return StateBlobFault::nestedTooDeep;
        case XmlShape::unreadable:
            break;
    }
    return StateBlobFault::notXml;
}

void writeStateBlob(juce::ValueTree parameterState, const ABState& slots, bool detailView,
                    juce::MemoryBlock& destination)
{
    parameterState.removeChild(parameterState.getChildWithName(ABState::treeType), nullptr);
    parameterState.appendChild(slots.toValueTree(), nullptr);
    parameterState.setProperty(detailViewId, detailView, nullptr);
    if (const auto xml = parameterState.createXml())
        juce::AudioProcessor::copyXmlToBinary(*xml, destination);
}

std::optional<StateContents> readStateBlob(const void* data, int sizeInBytes,
                                           const juce::Identifier& rootType)
{
    if (checkStateBlob(data, sizeInBytes) != StateBlobFault::none)
        return std::nullopt;
    const auto xml = juce::AudioProcessor::getXmlFromBinary(data, sizeInBytes);
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase(rootType.toString()))
        return std::nullopt;

    StateContents contents;
    contents.parameters = juce::ValueTree::fromXml(*xml);
    contents.slots = contents.parameters.getChildWithName(ABState::treeType);
    contents.detailView = contents.parameters.getProperty(detailViewId, false);
    contents.parameters.removeChild(contents.slots, nullptr);
    for (int i = contents.parameters.getNumChildren(); --i >= 0;)
    {
        const auto child = contents.parameters.getChild(i);
        if (child.hasType(parameterType) && child.hasProperty(valueId) &&
            !savedNumber(child[valueId]))
            contents.parameters.removeChild(i, nullptr);
    }
    return contents;
}

} // namespace skyfold::plugin
