#include "StateBlob.h"

namespace qmsk
{
namespace
{

const juce::Identifier detailViewId{"uiExpanded"};

} // namespace

void writeStateBlob(juce::ValueTree parameterState, const qmui::ABState& slots, bool detailView,
                    juce::MemoryBlock& destination)
{
    parameterState.removeChild(parameterState.getChildWithName(qmui::ABState::treeType), nullptr);
    parameterState.appendChild(slots.toValueTree(), nullptr);
    parameterState.setProperty(detailViewId, detailView, nullptr);
    if (const auto xml = parameterState.createXml())
        juce::AudioProcessor::copyXmlToBinary(*xml, destination);
}

std::optional<StateContents> readStateBlob(const void* data, int sizeInBytes,
                                           const juce::Identifier& rootType)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary(data, sizeInBytes);
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase(rootType.toString()))
        return std::nullopt;

    StateContents contents;
    contents.parameters = juce::ValueTree::fromXml(*xml);
    contents.slots = contents.parameters.getChildWithName(qmui::ABState::treeType);
    contents.detailView = contents.parameters.getProperty(detailViewId, false);
    contents.parameters.removeChild(contents.slots, nullptr);
    return contents;
}

} // namespace qmsk
