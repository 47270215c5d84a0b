#pragma once

#include "system/RegularFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <FLAC/stream_decoder.h>

#include <memory>
#include <vector>

namespace skyfold::render
{

// Reads a FLAC file through the system's libFLAC. The plug-in's own build leaves FLAC out, so
// the renderer brings its own decoder rather than pulling libFLAC into every plug-in format.
class FlacReader : public juce::AudioFormatReader
{
public:
    // nullptr when the file is not a FLAC stream this reader can decode.
    static std::unique_ptr<FlacReader> open(const RegularFile& input);
    ~FlacReader() override;

    // The frames the stream holds. A stream that states its length and whose last frame can be
    // found holds all of it; any other (no length, or cut short) is decoded once to count them.
    juce::int64 framesHeld(juce::int64 statedLength);

    bool readSamples(int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                     juce::int64 startSampleInFile, int numSamples) override;

private:
    FlacReader();

    static FLAC__StreamDecoderWriteStatus onFrame(const FLAC__StreamDecoder*, const FLAC__Frame*,
                                                  const FLAC__int32* const buffer[], void* self);
    static void onMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata*, void* self);
    static void onError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* self);

    // Makes the decoded frame cover `sample`; false at the end of the stream or on an error.
    bool decodeFrameHolding(juce::int64 sample);

    FLAC__StreamDecoder* decoder = nullptr;
    bool hasStreamInfo = false;
    bool failed = false;
    bool counting = false; // decoding only to find where the stream ends
    juce::int64 countedEnd = 0;
    // The last decoded frame, left-justified to 32 bits, and where it starts in the file.
    std::vector<std::vector<int>> frame;
    juce::int64 frameStart = 0;
    int frameLength = 0;
};

} // namespace skyfold::render
