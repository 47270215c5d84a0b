#include "output/Delivery.h"

#include "output/AdmDescription.h"
#include "output/FlacWriter.h"
#include "output/WavWriter.h"
#include "system/Failure.h"

#include <numeric>
#include <optional>

namespace skyfold::render
{
namespace
{

constexpr std::pair<OutputFormat, const char*> kFormatNames[] = {
    {OutputFormat::wav, "wav"}, {OutputFormat::adm, "adm"}, {OutputFormat::flac, "flac"}};


// Extensions that say what a file is. A WAV name suits an ADM file too: ADM BWF is a WAV.
constexpr std::pair<const char*, OutputFormat> kExtensions[] = {{".wav", OutputFormat::wav},
                                                                {".bwf", OutputFormat::wav},
                                                                {".flac", OutputFormat::flac},
                                                                {".fla", OutputFormat::flac}};

// The file channels' processor channels: ascending mask bits, or the processor's own order.
std::vector<int> channelOrder(const SignalLayout& signal, ChannelOrder order)
{
    std::vector<int> channels(static_cast<size_t>(signal.speakers.size()));
    std::iota(channels.begin(), channels.end(), 0);
    if (order == ChannelOrder::wav)
        std::stable_sort(channels.begin(), channels.end(),
                         [&](int a, int b)
                         { return signal.waveBits[(size_t)a] < signal.waveBits[(size_t)b]; });
    return channels;
}

} // namespace

OutputFormat resolveFormat(const juce::File& target, std::optional<OutputFormat> asked)
{
    const auto extension = target.getFileExtension().toLowerCase();
    for (const auto& [known, implied] : kExtensions)
    {
        if (extension != known)
            continue;
        if (!asked)
            return implied;
        if ((*asked == OutputFormat::flac) != (implied == OutputFormat::flac))
            failUsage(target.getFileName() + " is named as a " +
                      (implied == OutputFormat::flac ? "FLAC" : "WAV") + " file, which --format " +
                      formatName(*asked) + " does not write");
        return *asked;
    }
    return asked.value_or(OutputFormat::wav);
}

const char* formatName(OutputFormat format)
{
    for (const auto& [known, name] : kFormatNames)
        if (known == format)
            return name;
    return "";
}

std::optional<OutputFormat> findFormat(const juce::String& name)
{
    for (const auto& [format, known] : kFormatNames)
        if (name == known)
            return format;
    return std::nullopt;
}

juce::String formatNames()
{
    juce::StringArray names;
    for (const auto& [format, name] : kFormatNames)
        names.add(name);
    return names.joinIntoString("|");
}

std::vector<juce::File> splitTargets(const juce::File& target, const juce::StringArray& speakers)
{
    std::vector<juce::File> targets;
    for (const auto& speaker : speakers)
        targets.push_back(target.getSiblingFile(target.getFileNameWithoutExtension() + "." +
                                                speaker + target.getFileExtension()));
    return targets;
}

void checkDelivery(const Delivery& delivery, int numChannels, const juce::String& what)
{
    if (delivery.format == OutputFormat::adm && delivery.split)
        failUsage("--split writes one plain file per speaker; it cannot be an ADM file");
    if (delivery.format != OutputFormat::flac)
        return;
    if (delivery.bitsPerSample == 32)
        failUsage("FLAC holds 16 or 24 bits; choose --bits 16 or --bits 24");
    if (delivery.order == ChannelOrder::film)
        failUsage("FLAC keeps its channels in WAV order; --order film is for WAV and ADM files");
    if (!delivery.split && numChannels > maxFlacChannels)
        failUsage("FLAC holds at most " + juce::String(maxFlacChannels) + " channels and the " +
                  what + " has " + juce::String(numChannels) +
                  ": write it as WAV or ADM, or --split it into one FLAC per speaker");
}

// One file of a delivered output: some of the signal's channels, in the file's order.
class DeliveredOutput::File
{
public:
    File(PendingFile& target, std::vector<int> channels, const SignalLayout& signal,
         const Delivery& delivery, double rate, std::vector<RiffChunk> chunks)
        : pending(target), order(std::move(channels)), reordered(order.size()), sampleRate(rate),
          bits(delivery.bitsPerSample)
    {
        std::uint32_t mask = 0;
        juce::StringArray speakers;
        for (const int k : order)
        {
            mask |= signal.waveBits[(size_t)k];
            speakers.add(signal.speakers[k]);
        }
        const int numChannels = static_cast<int>(order.size());
        if (delivery.format == OutputFormat::flac)
        {
            flac.emplace(pending.stream(), rate, numChannels, mask, bits);
            return;
        }
        LargeFile large = LargeFile::rf64;
        if (delivery.format == OutputFormat::adm)
        {
            adm.emplace();
            adm->add(admObjectFor(signal.layout, speakers, signal.description));
            if (adm->numTracks() != numChannels)
                failUsage("the " + signal.description + " has no ADM speaker positions");
            chunks.push_back({chunkId("chna"), adm->chna()});
            large = LargeFile::bw64;
            programmeName = signal.description;
        }
        wav.emplace(pending.stream(), rate, numChannels, mask, bits, large, std::move(chunks));
    }

    void write(const float* const* channels, int numSamples)
    {
        for (size_t k = 0; k < order.size(); ++k)
            reordered[k] = channels[order[k]];
        pending.check(flac ? flac->write(reordered.data(), numSamples)
                           : wav->write(reordered.data(), numSamples));
    }

    void finish()
    {
        if (flac)
        {
            pending.check(flac->finish());
            return;
        }
        std::vector<RiffChunk> trailing;
        if (adm)
        {
            // The programme's times need its length, known only now.
            const auto axml = adm->axml(programmeName, sampleRate, bits, wav->framesWritten());
            trailing.push_back(
                {chunkId("axml"), juce::MemoryBlock(axml.toRawUTF8(), axml.getNumBytesAsUTF8())});
        }
        pending.check(wav->finish(trailing));
    }

private:
    PendingFile& pending;
    const std::vector<int> order;
    std::vector<const float*> reordered;
    const double sampleRate;
    const int bits;
    std::optional<WavWriter> wav;
    std::optional<FlacWriter> flac;
    std::optional<AdmDescription> adm;
    juce::String programmeName;
};

DeliveredOutput::DeliveredOutput(OutputTransaction& outputs, const std::vector<juce::File>& targets,
                                 const SignalLayout& signal, const Delivery& delivery,
                                 double sampleRate, const ProgrammeMetadata& metadata,
                                 const RenderDescription& render)
{
    checkDelivery(delivery, signal.speakers.size(), signal.description);
    // FLAC carries no RIFF chunks; an ADM file always says how it was made.
    const auto chunks =
        delivery.format == OutputFormat::flac
            ? std::vector<RiffChunk>{}
            : deliveryChunks(metadata, render, delivery.format == OutputFormat::adm);
    if (!delivery.split)
    {
        files.push_back(std::make_unique<File>(outputs.add(targets.at(0)),
                                               channelOrder(signal, delivery.order), signal,
                                               delivery, sampleRate, chunks));
        return;
    }
    jassert(targets.size() == static_cast<size_t>(signal.speakers.size()));
    for (size_t k = 0; k < targets.size(); ++k)
        files.push_back(std::make_unique<File>(outputs.add(targets[k]),
                                               std::vector<int>{static_cast<int>(k)}, signal,
                                               delivery, sampleRate, chunks));
}

DeliveredOutput::~DeliveredOutput() = default;

void DeliveredOutput::write(const float* const* channels, int numSamples)
{
    for (auto& file : files)
        file->write(channels, numSamples);
}

void DeliveredOutput::finish()
{
    for (auto& file : files)
        file->finish();
}

} // namespace skyfold::render
