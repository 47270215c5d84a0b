#pragma once

#include "output/BedFormats.h"
#include "output/Stems.h"
#include "output/WordLength.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <vector>

namespace skyfold::render
{

// Rendered audio: one or more whole host blocks after the processor ran over them.
struct RenderedBlock
{
    // The programme as the processor heard it; a mono programme feeds both sides.
    std::array<const float*, 2> source{};
    const float* const* bed = nullptr; // in the bed format's channel order
    int bedChannels = 0;
    std::array<const float* const*, numStems> stems{}; // nullptr where no stem was asked for
    std::array<int, numStems> stemChannels{};
    int numSamples = 0;
};

// Takes the rendered audio chunk by chunk, in order: a meter or a file writer.
using BlockStage = std::function<void(const RenderedBlock&)>;

struct RenderJob
{
    const BedFormat& bed;
    std::array<bool, numStems> stems{};
    int blockSize = 512;
    // The files' word length: the stages see the samples as the files store them.
    int bits = 32;
    Dither dither = Dither::tpdf;
    // Applied to the programme ahead of the processor; the stages see the source trimmed.
    float trimGain = 1.0f;
    // Each stage on a thread of its own beside the processor's; otherwise all on the caller's.
    bool threaded = true;
};

// Runs the processor over the whole programme the way a host's offline bounce does: it sets
// the bus layout (the input mono or stereo as the programme is, the bed, each stem's bus
// enabled only when asked for), prepares it at the programme's sample rate and hands each
// block to processBlock, calling `afterBlock` with its length on this thread. The rendered
// audio goes to every stage in chunks of whole blocks; a stage sees the same samples in the
// same order whatever the chunking, rounded (and dithered) to the job's word length as the files
// store them. Input samples that are not finite numbers are played, and
// handed to the stages, as silence; returns how many there were. Throws a Failure when the
// layout is refused, the programme cannot be read or `stop` returns true (it is asked before each
// block), and rethrows the failure of a stage.
juce::int64 renderProgramme(juce::AudioProcessor& processor, juce::AudioFormatReader& programme,
                            const RenderJob& job, std::vector<BlockStage> stages,
                            const std::function<void(int numSamples)>& afterBlock,
                            const std::function<bool()>& stop);

} // namespace skyfold::render
