#include "RenderLoop.h"

#include "Failure.h"

namespace skyfold::render
{
namespace
{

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

} // namespace

void renderProgramme(juce::AudioProcessor& processor, juce::AudioFormatReader& programme,
                     const RenderJob& job, const std::function<void(const RenderedBlock&)>& consume,
                     const std::atomic<bool>& stop)
{
    const int inputChannels = static_cast<int>(programme.numChannels);
    setLayout(processor, inputChannels, job);

    const double sampleRate = programme.sampleRate;
    const int blockSize = job.blockSize;
    processor.setNonRealtime(true);
    processor.setRateAndBufferSizeDetails(sampleRate, blockSize);
    processor.prepareToPlay(sampleRate, blockSize);

    RenderedBlock block;
    block.bedChannels = processor.getMainBusNumOutputChannels();
    juce::AudioBuffer<float> source(2, blockSize);
    juce::AudioBuffer<float> host(
        std::max(processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()),
        blockSize);
    juce::MidiBuffer midi;
    const auto bedOrder = job.bed.bufferOrder();
    std::vector<const float*> bedPointers(bedOrder.size());

    for (juce::int64 done = 0; done < programme.lengthInSamples;)
    {
        if (stop.load())
            throw Failure(ExitCode::interrupted, "interrupted; no file was written");
        const int n =
            static_cast<int>(std::min<juce::int64>(blockSize, programme.lengthInSamples - done));
        if (!programme.read(&source, 0, n, done, true, true))
            failFile("reading the input failed at sample " + juce::String(done));

        host.clear();
        for (int ch = 0; ch < inputChannels; ++ch)
            host.copyFrom(ch, 0, source, ch, 0, n);
        juce::AudioBuffer<float> view(host.getArrayOfWritePointers(), host.getNumChannels(), n);
        processor.processBlock(view, midi);
        midi.clear();

        block.source = {source.getReadPointer(0), source.getReadPointer(inputChannels - 1)};
        for (std::size_t k = 0; k < bedOrder.size(); ++k)
            bedPointers[k] = host.getReadPointer(bedOrder[k]);
        block.bed = bedPointers.data();
        for (int s = 0; s < numStems; ++s)
        {
            const auto* bus = processor.getBus(false, 1 + s);
            const bool active =
                bus != nullptr && bus->isEnabled() && bus->getNumberOfChannels() > 0;
            block.stems[(size_t)s] =
                active ? host.getArrayOfReadPointers() +
                             processor.getChannelIndexInProcessBlockBuffer(false, 1 + s, 0)
                       : nullptr;
            block.stemChannels[(size_t)s] = active ? bus->getNumberOfChannels() : 0;
        }
        block.numSamples = n;
        consume(block);
        done += n;
    }
    processor.releaseResources();
}

} // namespace skyfold::render
