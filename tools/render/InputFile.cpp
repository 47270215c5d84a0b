#include "InputFile.h"

#include "Failure.h"
#include "FlacReader.h"

namespace skyfold::render
{

std::unique_ptr<juce::AudioFormatReader> openInputFile(const juce::File& file)
{
    const auto name = file.getFullPathName();
    if (file.isDirectory())
        failFile(name + " is a directory, not an audio file");
    if (!file.existsAsFile())
        failFile(name + ": no such file");
    if (!file.hasReadAccess() || juce::FileInputStream(file).failedToOpen())
        failFile(name + ": cannot be read (permission denied?)");

    juce::AudioFormatManager formats;
    formats.registerFormat(new juce::WavAudioFormat(), true);
    formats.registerFormat(new juce::AiffAudioFormat(), false);
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    if (reader == nullptr)
        reader = FlacReader::open(file);
    if (reader == nullptr)
        failFile(name + " is not a WAV, AIFF or FLAC file this tool can read");

    if (reader->numChannels < 1 || reader->numChannels > 2)
        failFile(name + " has " + juce::String(reader->numChannels) +
                 " channels; only mono and stereo sources can be upmixed");
    if (!(reader->sampleRate > 0.0))
        failFile(name + " has no valid sample rate");
    if (reader->lengthInSamples <= 0)
        failFile(name + " holds no audio");
    return reader;
}

} // namespace skyfold::render
