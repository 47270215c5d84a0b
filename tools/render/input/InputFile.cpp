#include "input/InputFile.h"

#include "input/FlacReader.h"
#include "input/InputProbe.h"
#include "input/PcmReader.h"
#include "system/Failure.h"

namespace skyfold::render
{
namespace
{

// The frames a file promises and holds; a promise of -1 is none, as of a stream that states
// no length and cannot be decoded to its end.
struct Length
{
    juce::int64 promised = -1;
    juce::int64 held = 0;
};

juce::String plural(juce::int64 count, const char* noun)
{
    return juce::String(count) + " " + noun + (count == 1 ? "" : "s");
}

// A FLAC stream's frame headers state the rate, the channels and the block of each frame, so
// where the stream header disagrees with them the frames are followed, with a warning. Frames
// that disagree with one another leave no reading to follow.
Length followFlacFrames(const juce::String& name, const InputLayout& layout, FlacReader& flac,
                        juce::StringArray& warnings)
{
    const auto survey = flac.survey(layout.promisedFrames);
    double rate = layout.sampleRate;
    int channels = layout.channels;
    if (survey.frameChannels > 0)
    {
        if (!survey.ratesAgree)
            failFile(name + " is a FLAC stream whose frames change their sample rate");
        if (survey.frameRate != rate)
            warnings.add("the stream header says " + juce::String(rate, 0) + " Hz, its frames " +
                         juce::String(survey.frameRate, 0) + " Hz: rendered at " +
                         juce::String(survey.frameRate, 0) + " Hz");
        if (survey.frameChannels != channels)
        {
            if (survey.frameChannels > 2)
                failFile(name + " has frames of " + juce::String(survey.frameChannels) +
                         " channels; only mono and stereo sources can be upmixed");
            warnings.add("the stream header says " + plural(channels, "channel") + ", its frames " +
                         juce::String(survey.frameChannels) + ": " +
                         plural(survey.frameChannels, "channel") + " were read");
        }
        if (survey.largestBlock > flac.statedMaxBlockSize())
            warnings.add("the stream header says blocks of at most " +
                         juce::String(flac.statedMaxBlockSize()) + " frames, its frames hold " +
                         juce::String(survey.largestBlock));
        rate = survey.frameRate;
        channels = survey.frameChannels;
    }
    checkSampleRate(name, rate);

    Length length{layout.promisedFrames, survey.frames};
    if (length.promised > 0 && length.held > length.promised)
    {
        warnings.add("the stream header says " + juce::String(length.promised) +
                     " frames, its frames hold " + juce::String(length.held) + ": all " +
                     juce::String(length.held) + " were read");
        length.promised = length.held;
    }
    // With no length stated, a stream that stops decoding before its end is cut short.
    if (length.promised <= 0 && !survey.damaged)
        length.promised = length.held;
    flac.follow(rate, channels, length.held);
    return length;
}

} // namespace

InputFile openInputFile(const juce::File& file, bool allowTruncated)
{
    InputFile opened;
    opened.file = std::make_unique<RegularFile>(file);
    const auto name = file.getFullPathName();
    const auto layout = probeInput(*opened.file);
    opened.warnings = layout.warnings;
    opened.format = layout.format;

    Length length{layout.promisedFrames, layout.heldFrames};
    if (layout.encoding == SampleEncoding::flac)
    {
        auto flac = FlacReader::open(*opened.file);
        if (flac == nullptr)
            failFile(name + " has a FLAC header, but its stream cannot be decoded");
        length = followFlacFrames(name, layout, *flac, opened.warnings);
        opened.reader = std::move(flac);
    }
    const auto [promised, held] = length;
    const auto counts = (promised < 0 ? juce::String("its header states no length, and its frames "
                                                     "stop decoding after ")
                                      : "its header promises " + juce::String(promised) +
                                            " frames, the file holds ") +
                        juce::String(held);
    const bool truncated = promised < 0 || promised > held;
    if (truncated && !allowTruncated)
        failFile(name + " is truncated: " + counts + " (--allow-truncated renders those)");
    if (held <= 0)
        failFile(name + " holds no audio");
    if (truncated)
        opened.warnings.add("the source is truncated: " + counts + "; only those were rendered");
    if (opened.reader == nullptr)
        opened.reader = std::make_unique<PcmReader>(*opened.file, layout, held);
    opened.reader->lengthInSamples = held;
    return opened;
}

} // namespace skyfold::render
