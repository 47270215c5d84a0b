#pragma once

#include "system/RegularFile.h"

#include <juce_core/juce_core.h>

namespace skyfold::render
{

// The chunks of a Broadcast WAV that say what a programme is, kept so its renders say it too:
// the broadcast extension (description, originator, time reference, UMID, coding history), the
// LIST chunk of INFO texts (title, ISRC...) and the iXML document. Empty where the input has
// none (AIFF and FLAC inputs, plain WAVs).
struct ProgrammeMetadata
{
    juce::MemoryBlock bext;
    juce::MemoryBlock info; // the LIST chunk's body, "INFO" and its sub-chunks
    juce::MemoryBlock ixml;
    juce::StringArray warnings; // chunks found but not carried, and why

    bool empty() const { return bext.isEmpty() && info.isEmpty() && ixml.isEmpty(); }
};

// The largest metadata chunk carried; a larger one is left out with a warning.
constexpr size_t maxMetadataChunkBytes = 1 << 20;

// Reads the metadata chunks of a RIFF, RF64 or BW64 WAV; anything else has none. A chunk is
// carried only when it is whole and well formed (a broadcast extension of at least its fixed
// 602 bytes, a LIST of type INFO); the first of each kind is taken.
ProgrammeMetadata readProgrammeMetadata(const RegularFile& input);

} // namespace skyfold::render
