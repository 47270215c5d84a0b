#pragma once

#include "input/ProgrammeMetadata.h"
#include "output/DeliveryMetadata.h"
#include "output/OutputTransaction.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <vector>

namespace skyfold::render
{

enum class OutputFormat
{
    wav,  // WAVE_FORMAT_EXTENSIBLE, RF64 past 4 GiB
    adm,  // ADM BWF: the WAV with chna and axml chunks naming every track's speaker
    flac, // FLAC, at most eight channels, 16 or 24 bits
};

enum class ChannelOrder
{
    wav,  // ascending speaker mask bits, as WAVE_FORMAT_EXTENSIBLE readers expect
    film, // L R C LFE, then the surrounds and heights: the bed's own order
};

// How the outputs of a render are written.
struct Delivery
{
    OutputFormat format = OutputFormat::wav;
    ChannelOrder order = ChannelOrder::wav;
    bool split = false; // one mono file per speaker in place of the interleaved file
    int bitsPerSample = 32;
};

// The format `target` is written in: `asked` when given, else the one its extension names
// (".flac" is FLAC; ".wav", ".bwf" and any other name are WAV). Throws a usage Failure when the
// extension contradicts the format asked for (a FLAC name for a WAV or ADM file, or the reverse).
OutputFormat resolveFormat(const juce::File& target, std::optional<OutputFormat> asked);

// The format called `name` ("wav", "adm", "flac"), or nothing.
std::optional<OutputFormat> findFormat(const juce::String& name);
juce::String formatNames(); // "wav|adm|flac"
const char* formatName(OutputFormat format);

// What a rendered signal is: the layout it is delivered as and its channels in the processor's
// order, each with its speaker name and WAVE_FORMAT_EXTENSIBLE mask bit.
struct SignalLayout
{
    juce::String layout;      // a bed name ("7.1.4"), "stereo" or "lfe" for the stems
    juce::String description; // "7.1.4 bed", "direct stem"
    juce::StringArray speakers;
    std::vector<std::uint32_t> waveBits;
};

// The file names of a split output: NAME.SPEAKER.EXT beside `target` (NAME is its name without
// the extension), one per channel in the processor's order.
std::vector<juce::File> splitTargets(const juce::File& target, const juce::StringArray& speakers);

// Throws a usage Failure for a delivery a signal of `numChannels` cannot take (more channels
// than FLAC holds, FLAC at 32 bits or in film order, an ADM file split into speakers); `what`
// names the signal.
void checkDelivery(const Delivery& delivery, int numChannels, const juce::String& what);

// One rendered signal on its way into its files: all of them added to `outputs` at once, so
// they are committed with the rest of the render or not at all.
class DeliveredOutput
{
public:
    // `targets`: the one file, or with `delivery.split` one per channel (see splitTargets()).
    // Throws as checkDelivery() does, and as OutputTransaction::add() does.
    DeliveredOutput(OutputTransaction& outputs, const std::vector<juce::File>& targets,
                    const SignalLayout& signal, const Delivery& delivery, double sampleRate,
                    const ProgrammeMetadata& metadata, const RenderDescription& render);
    ~DeliveredOutput();

    // `channels` in the processor's order.
    void write(const float* const* channels, int numSamples);
    void finish();

private:
    class File;
    std::vector<std::unique_ptr<File>> files;
};

} // namespace skyfold::render
