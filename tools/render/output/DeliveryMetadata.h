#pragma once

#include "input/ProgrammeMetadata.h"
#include "output/WavWriter.h"

#include <utility>
#include <vector>

namespace skyfold::render
{

// How an output was made, as its metadata records it.
struct RenderDescription
{
    juce::String tool;   // "Quillmoor Skyfold 1.0.0"
    juce::String output; // "7.1.4 bed", "direct stem"
    double sampleRate = 48000.0;
    int bitsPerSample = 32;
    juce::String preset; // empty when none was chosen
    // Each parameter that differs from its default, as id and display text.
    std::vector<std::pair<juce::String, juce::String>> changed;
};

// The chunks that carry the programme's metadata to one output: its broadcast extension with a
// coding-history line for this render added (the source's loudness fields, which do not
// describe the output, marked as not given), its INFO texts as they were, and its iXML with an
// element holding the render's settings. With `describe` the iXML is written even when the
// input had none. Nothing when the input has no metadata and `describe` is false, so a plain
// render stays a plain file.
std::vector<RiffChunk> deliveryChunks(const ProgrammeMetadata& metadata,
                                      const RenderDescription& render, bool describe);

} // namespace skyfold::render
