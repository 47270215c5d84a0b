#include "input/InputFile.h"

#include "input/FlacReader.h"
#include "input/InputProbe.h"
#include "input/PcmReader.h"
#include "system/Failure.h"

namespace skyfold::render
{

InputFile openInputFile(const juce::File& file, bool allowTruncated)
{
    InputFile opened;
    opened.file = std::make_unique<RegularFile>(file);
    const auto name = file.getFullPathName();
    const auto layout = probeInput(*opened.file);
    opened.format = layout.format;

    juce::int64 held = layout.heldFrames;
    if (layout.encoding == SampleEncoding::flac)
    {
        auto flac = FlacReader::open(*opened.file);
        if (flac == nullptr)
            failFile(name + " has a FLAC header, but its stream cannot be decoded");
        held = flac->framesHeld(layout.promisedFrames);
        opened.reader = std::move(flac);
    }
    const auto promised = layout.promisedFrames;
    const auto counts = "its header promises " + juce::String(promised) +
                        " frames, the file holds " + juce::String(held);
    if (promised > held && !allowTruncated)
        failFile(name + " is truncated: " + counts + " (--allow-truncated renders those)");
    if (held <= 0)
        failFile(name + " holds no audio");
    if (promised > held)
        opened.warnings.add("the source is truncated: " + counts + "; only those were rendered");
    if (opened.reader == nullptr)
        opened.reader = std::make_unique<PcmReader>(*opened.file, layout, held);
    opened.reader->lengthInSamples = held;
    return opened;
}

} // namespace skyfold::render
