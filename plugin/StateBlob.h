#pragma once

#include "ABState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// The saved state: the parameter tree as XML in the framework's binary wrapper, with the
// A/B slots as its last child and the editor's detail flag on its root.
namespace qmsk
{

// `parameterState` is a copy of the parameter tree's state; any slots it carries are replaced.
void writeStateBlob(juce::ValueTree parameterState, const qmui::ABState& slots, bool detailView,
                    juce::MemoryBlock& destination);

struct StateContents
{
    juce::ValueTree parameters; // without the slots
    juce::ValueTree slots;      // invalid when the state has none
    bool detailView = false;
};

// The contents of a blob whose root is `rootType`; nothing for any other blob.
std::optional<StateContents> readStateBlob(const void* data, int sizeInBytes,
                                           const juce::Identifier& rootType);

} // namespace qmsk
