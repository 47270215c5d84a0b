#pragma once

// The record a render leaves beside its outputs (Output::record): which renderer made them,
// from which input audio and with which settings, and their QC. A batch reads it to tell
// outputs that are still what it would make from ones it must render again.
//
// A sidecar file rather than a chunk in the WAV files: the audio files stay byte for byte what
// a render without a record writes, one record covers the bed and its stems together, and it
// can carry the QC, which is known only after the audio is written. It is committed with the
// other outputs, so it exists only beside a complete set of them.

#include "Render.h"

namespace skyfold::render
{

// Raised when a field of the record changes its meaning or goes away.
constexpr int recordVersion = 1;

// Where a batch keeps the record of a bed: NAME.714.wav -> NAME.714.record.json.
juce::File recordFileFor(const juce::File& bed);

// SHA-256 of the input's audio as stored (the sample data of a WAV or AIFF file, the whole
// stream of a FLAC file) after its format, rate, channels and bits: a new master changes it,
// a retagged one does not. Throws a file Failure when the input cannot be read.
juce::String inputAudioHash(const RenderRequest& request);

// The settings a render's outputs depend on, one "name=value" line each: the bed, word length,
// block size, the outputs written (not where), their file format, channel order and split, the
// state file's contents, the preset and each parameter in the order given.
juce::StringArray settingsLines(const RenderRequest& request);

// The record's JSON for a render of `request` from audio of `inputHash` that gave `report`.
juce::String recordJson(const RenderRequest& request, const juce::String& inputHash,
                        const QcReport& report);

// Every output exists as a regular file, and every WAV among them is as long as its header
// says: what a finished render leaves (outputs appear only when all are complete).
bool outputsComplete(const RenderRequest& request);

struct RecordCheck
{
    bool current = false; // the outputs are complete and made as the request would make them
    juce::String reason;  // why they are current, or why they must be rendered again
    juce::var qc;         // the recorded QC report, when current
};

// Compares the outputs and the record of `request` with what a render of it would make now:
// the outputs complete, then the record's version, tool, settings and outputs, then the
// input's audio (the one check that reads the whole input, so the last).
RecordCheck checkRecord(const RenderRequest& request);

} // namespace skyfold::render
