#include "ABState.h"

#include "ParameterWrites.h"
#include "SavedNumber.h"

#include <algorithm>

namespace skyfold::plugin
{

namespace
{

const juce::Identifier slotType{"SLOT"};
const juce::Identifier activeId{"active"};
const juce::Identifier indexId{"index"};
const juce::Identifier validId{"valid"};

} // namespace

const juce::Identifier ABState::treeType{"AB"};

ABState::ABState(juce::StringArray excluded) : excludedIds(std::move(excluded)) {}

void ABState::capture(juce::AudioProcessorValueTreeState& tree, Slot& slot) const
{
    slot.clear();
    for (auto* parameter : tree.processor.getParameters())
        if (const auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
            if (!excludedIds.contains(ranged->paramID))
                // A host may leave a switch or choice between its steps (0.49 for "off"): keep
                // the legal value the parameter acts on, as the saved tree does.
                slot.emplace_back(ranged->paramID, ranged->convertTo0to1(ranged->convertFrom0to1(
                                                       ranged->getValue())));
}

void ABState::captureActive(juce::AudioProcessorValueTreeState& tree)
{
    const auto index = slotIndex(active);
    capture(tree, slots[index]);
    valid[index] = true;
}

void ABState::select(juce::AudioProcessorValueTreeState& tree, int index)
{
    const int target = index > 0 ? 1 : 0;
    if (target == active)
        return;

    captureActive(tree);
    const auto to = slotIndex(target);
    if (!valid[to])
    {
        slots[to] = slots[slotIndex(active)];
        valid[to] = true;
    }
    active = target;

    for (const auto& [id, value] : slots[to])
    {
        auto* parameter = tree.getParameter(id);
        if (parameter == nullptr || !differsFrom(*parameter, value))
            continue;
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost(value);
        parameter->endChangeGesture();
    }
}

void ABState::copyActiveToOther(juce::AudioProcessorValueTreeState& tree)
{
    captureActive(tree);
    const auto from = slotIndex(active);
    const auto to = 1 - from;
    slots[to] = slots[from];
    valid[to] = true;
}

juce::ValueTree ABState::toValueTree() const
{
    juce::ValueTree ab{treeType};
    ab.setProperty(activeId, active, nullptr);
    for (int index = 0; index < 2; ++index)
    {
        juce::ValueTree slotTree{slotType};
        slotTree.setProperty(indexId, index, nullptr);
        slotTree.setProperty(validId, isValid(index), nullptr);
        for (const auto& [id, value] : slot(index))
            slotTree.setProperty(id, static_cast<double>(value), nullptr);
        ab.appendChild(slotTree, nullptr);
    }
    return ab;
}

void ABState::restore(const juce::ValueTree& ab)
{
    active = static_cast<int>(ab.getProperty(activeId, 0)) > 0 ? 1 : 0;
    for (const auto& slotTree : ab)
    {
        const auto index = slotIndex(slotTree.getProperty(indexId, 0));
        valid[index] = slotTree.getProperty(validId, false);
        auto& pairs = slots[index];
        pairs.clear();
        for (int i = 0; i < slotTree.getNumProperties(); ++i)
        {
            const auto name = slotTree.getPropertyName(i);
            // A value that is not a finite number is left out: recalling the slot then leaves
            // that parameter as it is. Any other is held to the normalised travel.
            const auto value = savedNumber(slotTree[name]);
            if (name != indexId && name != validId && value)
                pairs.emplace_back(name.toString(),
                                   static_cast<float>(std::clamp(*value, 0.0, 1.0)));
        }
    }
}

void ABState::forget()
{
    slots = {};
    valid = {};
    active = 0;
}

} // namespace skyfold::plugin
