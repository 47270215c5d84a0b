#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <utility>
#include <vector>

namespace skyfold::plugin
{

// Two comparison slots, A (0) and B (1), each a snapshot of the normalised parameter values in
// parameter order. The live parameters always belong to the active slot; its stored copy is
// refreshed whenever the user switches, copies or the state is saved.
class ABState
{
public:
    using Slot = std::vector<std::pair<juce::String, float>>;

    explicit ABState(juce::StringArray excludedIds);

    // Replaces `slot` with the live value of every parameter that is not excluded.
    void capture(juce::AudioProcessorValueTreeState& tree, Slot& slot) const;

    // Stores the live values in the active slot and marks it valid.
    void captureActive(juce::AudioProcessorValueTreeState& tree);

    // Makes A (index <= 0) or B (index > 0) active and sends its values to the parameters, each
    // as one gesture. A slot never stored starts as a copy of the one being left. Choosing the
    // active slot does nothing.
    void select(juce::AudioProcessorValueTreeState& tree, int index);

    // Stores the live values in the active slot and copies it into the other one.
    void copyActiveToOther(juce::AudioProcessorValueTreeState& tree);

    // The saved form: an "AB" tree with one "SLOT" child per slot.
    juce::ValueTree toValueTree() const;
    // Takes the slots from a saved "AB" tree; slots it has no child for stay as they are. Saved
    // values that are not finite numbers are dropped.
    void restore(const juce::ValueTree& ab);
    // Both slots invalid and A active, as for a state saved without slots.
    void forget();

    int activeSlot() const noexcept { return active; }
    bool isValid(int index) const noexcept { return valid[slotIndex(index)]; }
    const Slot& slot(int index) const noexcept { return slots[slotIndex(index)]; }

    static const juce::Identifier treeType;

private:
    static std::size_t slotIndex(int index) noexcept { return index > 0 ? 1 : 0; }

    juce::StringArray excludedIds;
    std::array<Slot, 2> slots;
    std::array<bool, 2> valid{};
    int active = 0;
};

} // namespace skyfold::plugin
