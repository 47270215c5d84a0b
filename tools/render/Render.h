#pragma once

// The renderer as a library: one request (an input, the outputs to write, the settings) in, one
// QC report out. skyfold-render is a command line over this; a batch runs it once per file,
// each in a worker process of its own.

#include "output/BedFormats.h"
#include "output/Delivery.h"
#include "output/Stems.h"
#include "output/WordLength.h"
#include "qc/QcReport.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace skyfold::render
{

// Every file a render can write, in the order they are opened, listed and committed.
enum class Output
{
    bed,
    direct, // the stems, in the processor's bus order (see Stems.h)
    ambience,
    lfe,
    qcJson,
    savedState,
    snapshot,
    record // how the others were made (RenderRecord.h)
};
constexpr int numOutputs = 8;

struct OutputKind
{
    const char* option; // the command line's name for it
    bool audio;         // the bed or a stem: complete only when as long as its header says
    const char* name;   // in a batch summary and a record: "bed", "direct", "json"...
};
const OutputKind& outputKind(Output output);
Output stemOutput(Stem stem);

// The plug-in's settings, applied in this order: a saved state, a factory preset, then each
// parameter from text as typed into the plug-in.
struct RenderSettings
{
    juce::File state;
    juce::String preset;
    std::vector<std::pair<juce::String, juce::String>> parameters; // id, text
};

// The true-peak ceiling of --headroom auto and of a loudness target, unless one is given.
constexpr double defaultCeilingDb = -1.0;

struct RenderRequest
{
    juce::File input;            // WAV, AIFF or FLAC, mono or stereo
    bool demo = false;           // render the built-in demo programme instead of `input`
    bool allowTruncated = false; // render what a truncated input holds instead of refusing it

    std::array<juce::File, numOutputs> outputs;    // indexed by Output; empty: not written
    const BedFormat* bed = findBedFormat("7.1.4"); // see BedFormats.h
    int bits = 32;                                 // of the audio files: 16, 24 (PCM) or 32 (float)
    // How the bed and stems are written: the format (else each file's name says, see
    // resolveFormat()), the channel order, and one mono file per speaker.
    std::optional<OutputFormat> format;
    ChannelOrder order = ChannelOrder::wav;
    bool split = false;
    Dither dither = Dither::tpdf; // at 16 and 24 bits (see WordLength.h)
    // A gain ahead of the processor, so the bed's fold returns the trimmed source.
    double trimDb = 0.0;
    // --headroom: the trim is searched for, from trimDb down, until no channel of the bed or of
    // the stems reaches this true peak (dBTP) and nothing is clamped.
    std::optional<double> headroomCeilingDb;
    // --loudness: the trim is searched for that brings the bed (or its fold) to this integrated
    // loudness, never above the ceiling (headroomCeilingDb, or defaultCeilingDb without it).
    std::optional<double> loudnessLufs;
    bool loudnessOfFold = false;
    int blockSize = 512; // the host block size the processor is given
    RenderSettings settings;
    bool snapshotDetail = false; // the snapshot shows the detail view
    // Leave the outputs as they are when their record shows this render made them already.
    bool ifChanged = false;

    juce::File& output(Output o) { return outputs[(size_t)o]; }
    const juce::File& output(Output o) const { return outputs[(size_t)o]; }
    bool writes(Output o) const { return output(o) != juce::File(); }
    // The files it writes, in Output order; a split bed or stem is its speakers' files.
    std::vector<std::pair<Output, juce::File>> written() const;
    // The bed or a stem: its layout and speakers, and how it is delivered.
    SignalLayout signal(Output audio) const;
    Delivery delivery(Output audio) const;
};

struct RenderCallbacks
{
    // After each host block, on the processor's thread: samples rendered, of how many, at what
    // rate. Keep it short: the processor waits for it.
    std::function<void(juce::int64 done, juce::int64 total, double sampleRate)> progress;
    // Asked before each host block, on the processor's thread, and once more before the outputs
    // are committed: true stops the render, which then leaves no file behind.
    std::function<bool()> stop;
};

// Throws a usage Failure for a request no render can carry out as asked: no input or an input
// and the demo, no bed output, a detail view without a snapshot, or an output that would
// overwrite the input, the state it reads or another output.
void checkRequest(const RenderRequest& request);

// Renders `request`: opens every output first (so a bad path fails before any work), runs the
// processor over the whole input, measures it, and commits every output together or none.
// Throws a Failure (see Failure.h) for a file or usage problem or when stopped; nothing on disk
// is then changed. The request is checked first (checkRequest).
QcReport render(const RenderRequest& request, const RenderCallbacks& callbacks = {});

} // namespace skyfold::render
