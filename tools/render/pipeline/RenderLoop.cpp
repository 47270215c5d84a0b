#include "pipeline/RenderLoop.h"

#include "pipeline/BlockPipeline.h"
#include "pipeline/ReadAhead.h"
#include "system/Failure.h"

#include <cmath>

namespace skyfold::render
{
namespace
{

// Stages are handed tens of thousands of samples at a time: every hand-over wakes the stage
// threads, and on a busy or virtual machine each wake-up costs tens of microseconds. (At 8192
// samples the wake-ups were 6 % of a render's processor time; at 32768 each render holds about
// 7 MB more.)
constexpr int chunkSamples = 32768;

void setLayout(juce::AudioProcessor& processor, int inputChannels, const RenderJob& job)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::canonicalChannelSet(inputChannels));
    layout.outputBuses.add(job.bed.busLayout);
    for (int s = 0; s < numStems; ++s)
    {
        const auto* bus = processor.getBus(false, 1 + s);
        layout.outputBuses.add(job.stems[(size_t)s] && bus != nullptr
                                   ? bus->getDefaultLayout()
                                   : juce::AudioChannelSet::disabled());
    }
    if (!processor.setBusesLayout(layout))
        failUsage(processor.getName() + " does not accept a " + job.bed.name + " bed with a " +
                  (inputChannels == 1 ? "mono" : "stereo") + " input");
}

// The stages' view of a filled chunk: the source, the bed in the bed format's order and the
// active stems, all pointing into the chunk.
void describeChunk(BlockPipeline::Slot& slot, juce::AudioProcessor& processor,
                   const std::vector<int>& bedOrder, int hostChannels, int inputChannels,
                   int numSamples)
{
    const auto* const* channels = slot.audio.getArrayOfReadPointers();
    auto& block = slot.block;
    block.source = {channels[hostChannels], channels[hostChannels + inputChannels - 1]};
    slot.bed.resize(bedOrder.size());
    for (size_t k = 0; k < bedOrder.size(); ++k)
        slot.bed[k] = channels[bedOrder[k]];
    block.bed = slot.bed.data();
    block.bedChannels = processor.getMainBusNumOutputChannels();
    for (int s = 0; s < numStems; ++s)
    {
        const auto* bus = processor.getBus(false, 1 + s);
        const bool active = bus != nullptr && bus->isEnabled() && bus->getNumberOfChannels() > 0;
        block.stems[(size_t)s] =
            active ? channels + processor.getChannelIndexInProcessBlockBuffer(false, 1 + s, 0)
                   : nullptr;
        block.stemChannels[(size_t)s] = active ? bus->getNumberOfChannels() : 0;
    }
    block.numSamples = numSamples;
}

// A host has played silence through the plug-in before an export starts, so the engine's
// smoothers rest at their silence values; after a reset they start elsewhere and glide there
// over the first milliseconds. One second of silence in whole blocks, heard and discarded,
// settles even the 30 ms smoothers to the last bit, so a render equals a DAW's export of the
// same file from its first sample.
void primeWithSilence(juce::AudioProcessor& processor, int hostChannels, double sampleRate,
                      int blockSize)
{
    constexpr double primeSeconds = 1.0;
    juce::AudioBuffer<float> silence(hostChannels, blockSize);
    juce::MidiBuffer midi;
    const auto blocks = static_cast<int>(std::ceil(primeSeconds * sampleRate / blockSize));
    for (int b = 0; b < blocks; ++b)
    {
        silence.clear();
        processor.processBlock(silence, midi);
    }
}
// The word lengths of the bed and of each stem, applied to a chunk in place: the bed's
// channels in the bed format's order, then each stem's.
class StoredOutputs
{
public:
    StoredOutputs(juce::AudioProcessor& processor, const std::vector<int>& bedOrder,
                  const RenderJob& job)
        : bed(job.bits, job.dither, (int)bedOrder.size(), 0), bedChannels(bedOrder)
    {
        for (int s = 0; s < numStems; ++s)
        {
            const auto* bus = processor.getBus(false, 1 + s);
            if (!job.stems[(size_t)s] || bus == nullptr || !bus->isEnabled())
                continue;
            const int first = processor.getChannelIndexInProcessBlockBuffer(false, 1 + s, 0);
            stems.push_back({WordLength(job.bits, job.dither, bus->getNumberOfChannels(),
                                        static_cast<std::uint32_t>(1 + s)),
                             {}});
            for (int c = 0; c < bus->getNumberOfChannels(); ++c)
                stems.back().channels.push_back(first + c);
        }
    }

    void store(juce::AudioBuffer<float>& audio, int numSamples)
    {
        if (!bed.changesSamples())
            return;
        auto storeAll = [&](WordLength& length, const std::vector<int>& channels)
        {
            for (size_t k = 0; k < channels.size(); ++k)
                length.store(audio.getWritePointer(channels[k]), numSamples, (int)k);
        };
        storeAll(bed, bedChannels);
        for (auto& stem : stems)
            storeAll(stem.length, stem.channels);
    }

private:
    struct Output
    {
        WordLength length;
        std::vector<int> channels; // in the host buffer
    };
    WordLength bed;
    const std::vector<int> bedChannels;
    std::vector<Output> stems;
};

} // namespace

juce::int64 renderProgramme(juce::AudioProcessor& processor, juce::AudioFormatReader& programme,
                            const RenderJob& job, std::vector<BlockStage> stages,
                            const std::function<void(int numSamples)>& afterBlock,
                            const std::function<bool()>& stop)
{
    const int inputChannels = static_cast<int>(programme.numChannels);
    setLayout(processor, inputChannels, job);

    const double sampleRate = programme.sampleRate;
    const int blockSize = job.blockSize;
    processor.setNonRealtime(true);
    processor.setRateAndBufferSizeDetails(sampleRate, blockSize);
    processor.prepareToPlay(sampleRate, blockSize);

    // Each chunk holds the host buffer's channels, in which the processor works in place, and
    // the source beside them, kept as the processor heard it.
    const int hostChannels =
        std::max(processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    primeWithSilence(processor, hostChannels, sampleRate, blockSize);
    const int chunkLength = blockSize * std::max(1, chunkSamples / blockSize);
    BlockPipeline pipeline(std::move(stages), job.threaded, hostChannels + 2, chunkLength);
    const auto bedOrder = job.bed.bufferOrder();
    StoredOutputs stored(processor, bedOrder, job);
    std::vector<float*> hostPointers((size_t)hostChannels);
    juce::MidiBuffer midi;
    juce::int64 nonFiniteSamples = 0;

    ReadAhead reader(programme, chunkLength, job.threaded);
    for (juce::int64 done = 0; done < programme.lengthInSamples;)
    {
        const auto& chunk = reader.next();
        const int filled = chunk.length;
        nonFiniteSamples += chunk.nonFinite;
        auto& slot = pipeline.acquire();
        auto& audio = slot.audio;
        juce::AudioBuffer<float> source(audio.getArrayOfWritePointers() + hostChannels, 2, filled);
        for (int ch = 0; ch < 2; ++ch)
            source.copyFrom(ch, 0, chunk.source, ch, 0, filled);
        if (job.trimGain != 1.0f)
            source.applyGain(0, filled, job.trimGain);

        for (int offset = 0; offset < filled; offset += blockSize)
        {
            if (stop())
                throw Failure(ExitCode::interrupted, "interrupted; no file was written");
            const int n = std::min(blockSize, filled - offset);
            for (int ch = 0; ch < hostChannels; ++ch)
                hostPointers[(size_t)ch] = audio.getWritePointer(ch, offset);
            // The input channels start as the input. The processor writes every other channel
            // of every bus (it clears what the engine leaves), so they are not cleared here.
            juce::AudioBuffer<float> host(hostPointers.data(), hostChannels, n);
            for (int ch = 0; ch < inputChannels; ++ch)
                host.copyFrom(ch, 0, source, ch, offset, n);
            processor.processBlock(host, midi);
            midi.clear();
            afterBlock(n);
        }
        done += filled;
        stored.store(audio, filled);
        describeChunk(slot, processor, bedOrder, hostChannels, inputChannels, filled);
        pipeline.publish();
    }
    pipeline.finish();
    processor.releaseResources();
    return nonFiniteSamples;
}

} // namespace skyfold::render
