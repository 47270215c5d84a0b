#pragma once

#include "ABState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace skyfold::plugin
{

// The saved state: the parameter tree as XML in the framework's binary wrapper, with the
// A/B slots as its last child and the editor's detail flag on its root.

// Bounds far beyond any state the plug-in writes (about 4 KB, three levels deep), checked
// before the XML is parsed: the parser recurses once per level, so a deeply nested blob from a
// damaged or hostile session would otherwise overflow the host's stack.
constexpr int maxStateBytes = 256 * 1024;
constexpr int maxStateNesting = 8;

// Why a blob is refused before anything in it is read.
enum class StateBlobFault
{
    none,
    notXml,        // no framework XML wrapper, or XML that is not plain (see XmlNesting.h)
    tooLarge,      // more than maxStateBytes
    nestedTooDeep, // elements nested deeper than maxStateNesting
};

StateBlobFault checkStateBlob(const void* data, int sizeInBytes);

// `parameterState` is a copy of the parameter tree's state; any slots it carries are replaced.
void writeStateBlob(juce::ValueTree parameterState, const ABState& slots, bool detailView,
                    juce::MemoryBlock& destination);

struct StateContents
{
    juce::ValueTree parameters; // without the slots
    juce::ValueTree slots;      // invalid when the state has none
    bool detailView = false;
};

// The contents of a blob whose root is `rootType`; nothing for any other blob or one that
// checkStateBlob refuses. A parameter whose saved value is not a finite number is left out,
// so it takes its default as a parameter the blob does not mention does.
std::optional<StateContents> readStateBlob(const void* data, int sizeInBytes,
                                           const juce::Identifier& rootType);

} // namespace skyfold::plugin
