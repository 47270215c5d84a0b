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

    // What the stream's frames say, found by decoding as much of it as that takes.
    struct Survey
    {
        juce::int64 frames = 0; // the frames that decode, from the start on
        bool damaged = false;   // decoding stopped at an error before the stream's end
        double frameRate = 0.0; // of the first frame
        int frameChannels = 0;  // of the first frame
        int largestBlock = 0;   // of the frames decoded
        bool ratesAgree = true; // every frame decoded gave the first frame's rate
    };

    // A stream that states its length and whose last stated frame can be found holds at least
    // that; only what follows it is decoded, to find frames the header leaves out. A stream
    // that states none (or is cut short) is decoded once to count its frames, up to the first
    // error. Afterwards the reader is back at the start.
    Survey survey(juce::int64 statedLength);

    // Reads at `rate` with `channels`, which are the frames' own where they disagree with the
    // stream header.
    void follow(double rate, int channels, juce::int64 frames);

    // The largest block the stream header says a frame holds.
    int statedMaxBlockSize() const { return statedMaxBlock; }

    bool readSamples(int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                     juce::int64 startSampleInFile, int numSamples) override;

private:
    FlacReader();

    static FLAC__StreamDecoderWriteStatus onFrame(const FLAC__StreamDecoder*, const FLAC__Frame*,
                                                  const FLAC__int32* const buffer[], void* self);
    static void onMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata*, void* self);
    static void onError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* self);

    // Adds a frame to `counted`; false once decoding has met an error.
    bool count(const FLAC__FrameHeader& header);

    // Makes the decoded frame cover `sample`; false at the end of the stream or on an error.
    bool decodeFrameHolding(juce::int64 sample);

    FLAC__StreamDecoder* decoder = nullptr;
    bool hasStreamInfo = false;
    int statedMinBlock = 0, statedMaxBlock = 0;
    // The stream header's block size is wrong, so the frame numbers the decoder turns into
    // positions with it are too: frames are placed one after another instead, from the start.
    bool placedInOrder = false;
    bool failed = false;
    bool counting = false; // decoding only to find what the frames say
    Survey counted;
    // The last decoded frame, left-justified to 32 bits, and where it starts in the file.
    std::vector<std::vector<int>> frame;
    juce::int64 frameStart = 0;
    int frameLength = 0;
};

} // namespace skyfold::render
