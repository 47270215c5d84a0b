#include "PluginProcessor.h"

#include "BedSpeakers.h"
#include "Parameters.h"
#include "PluginEditor.h"
#include "StateBlob.h"

#include <algorithm>

namespace skyfold::plugin
{

namespace
{

// A zero or negative channel count writes nothing; the bypass path relies on that when the input
// is wider than the bed.
void clearChannels(float* const* channels, int numChannels, int numSamples)
{
    for (int ch = 0; ch < numChannels; ++ch)
        std::fill_n(channels[ch], numSamples, 0.0f);
}

} // namespace

juce::AudioProcessor::BusesProperties QuillmoorSkyfoldProcessor::busLayout()
{
    using Set = juce::AudioChannelSet;
    // The outputs must stand in the order of OutputBus, because getBus is called with those
    // values. The three auxiliary buses start disabled until the host turns them on.
    return BusesProperties()
        .withInput("Input", Set::stereo(), true)
        .withOutput("7.1.4 Bed", Set::create7point1point4(), true)
        .withOutput("Direct / Lead", Set::stereo(), false)
        .withOutput("Ambience / Height", Set::stereo(), false)
        .withOutput("LFE", Set::mono(), false);
}

QuillmoorSkyfoldProcessor::QuillmoorSkyfoldProcessor()
    : juce::AudioProcessor(busLayout()),
      parameters(*this, nullptr, "PARAMETERS", createParameterLayout())
{
    bypass = parameters.getRawParameterValue(dsp::pid::bypass);
    bypassParameter = parameters.getParameter(dsp::pid::bypass);
    processorLayoutsChanged();
    primeEngineSettings();
    parameters.addParameterListener(dsp::pid::preset, this);
    startTimer(83);
}

QuillmoorSkyfoldProcessor::~QuillmoorSkyfoldProcessor()
{
    parameters.removeParameterListener(dsp::pid::preset, this);
    stopTimer();
}

const juce::String QuillmoorSkyfoldProcessor::getName() const
{
    return "Quillmoor Skyfold";
}

void QuillmoorSkyfoldProcessor::primeEngineSettings()
{
    engine.setSettings(readParameters());
}

void QuillmoorSkyfoldProcessor::processorLayoutsChanged()
{
    // Read where the host changes layouts: the audio thread only copies the result.
    bedSpeakers = {};
    // Without a bed bus the cleared speakers from the line above stay in force.
    if (const auto* bed = getBus(false, bedBus))
        bedSpeakersOf(bed->getCurrentLayout(), bedSpeakers);
    published.bedSpeakers.publish(bedSpeakers);
}

void QuillmoorSkyfoldProcessor::prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock)
{
    {
        // From here on a restore leaves the engine to the next block's snapshot.
        const juce::ScopedLock lock(stateLock);
        prepared = true;
    }
    hostSampleRate = sampleRate;
    engine.prepare(sampleRate, readParameters());
    bypassFade.prepare(sampleRate, maximumExpectedSamplesPerBlock,
                       bypass != nullptr && bypass->load(std::memory_order_relaxed) > 0.5f);
    setLatencySamples(0);
    published.hostSampleRate.store(sampleRate, std::memory_order_relaxed);
}

void QuillmoorSkyfoldProcessor::releaseResources()
{
    engine.reset();
}

int QuillmoorSkyfoldProcessor::activeChannels(int outputBus) const
{
    const auto* bus = getBus(false, outputBus);
    // A disabled bus still exists but has an empty layout, so both cases count as 0 channels.
    if (bus == nullptr || bus->getCurrentLayout().size() <= 0)
        return 0;
    return std::max(0, bus->getNumberOfChannels());
}

void QuillmoorSkyfoldProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    if (numSamples <= 0)
        return;
    // Offline, a preset lands in the block it arrives in, not at the message thread's next poll,
    // so two exports of one session are the same.
    if (isNonRealtime())
        presets.applyArrived();

    const int numIn = std::min(getMainBusNumInputChannels(), buffer.getNumChannels());
    const int numOut = std::min(getMainBusNumOutputChannels(), buffer.getNumChannels());
    if (numOut <= 0)
        return;

    float* const* channels = buffer.getArrayOfWritePointers();
    if (numOut > maxBedChannels)
        clearChannels(channels + maxBedChannels, numOut - maxBedChannels, numSamples);

    // Views of the auxiliary buses: a null pointer and no channels for an inactive one.
    struct View
    {
        float* const* channels = nullptr;
        int count = 0;
    };
    std::array<View, numOutputBuses> aux{};
    for (int b = directBus; b < std::min<int>(numOutputBuses, getBusCount(false)); ++b)
    {
        const int count = activeChannels(b);
        const int first = getChannelIndexInProcessBlockBuffer(false, b, 0);
        if (count > 0 && first + count <= buffer.getNumChannels())
            aux[static_cast<std::size_t>(b)] = {channels + first, count};
    }
    // A mono bed puts the first aux channel on the input's right channel: that one keeps the
    // input until the engine has read it (the engine writes every active bus's first channel).
    auto clearAux = [&](int keepBelow)
    {
        for (const auto& view : aux)
            for (int ch = 0; ch < view.count; ++ch)
                if (view.channels + ch >= channels + keepBelow)
                    std::fill_n(view.channels[ch], numSamples, 0.0f);
    };

    const bool bypassed = bypass != nullptr && bypass->load(std::memory_order_relaxed) > 0.5f;
    if (!bypassFade.start(bypassed, numSamples))
    {
        // Processing is in place: the first bed channels already hold the input.
        BypassFade::writeBypass(channels, numIn, numOut, numSamples);
        clearAux(0);
    }
    else
    {
        bypassFade.keepBypass(channels, numIn, numOut, numSamples);
        engine.setSettings(readParameters());
        clearAux(engine.isPrepared() ? std::min(numIn, 2) : 0);

        // The engine writes its bed in its own speaker order; each row goes to its speaker's
        // channel of the host's buffer, the speakers it leaves silent last.
        const auto& routing = engine.routeTo(numOut);
        std::array<float*, maxBusChannels> bed{};
        for (int k = 0; k < std::min(numOut, maxBusChannels); ++k)
            bed[static_cast<std::size_t>(k)] =
                channels[routing.hostChannel[static_cast<std::size_t>(k)]];
        if (numOut > maxBedChannels)
            clearChannels(bed.data() + maxBedChannels, numOut - maxBedChannels, numSamples);
        engine.process(channels, numIn, bed.data(), numOut, aux[directBus].channels,
                       aux[directBus].count, aux[ambienceBus].channels, aux[ambienceBus].count,
                       aux[lfeBus].channels, aux[lfeBus].count, numSamples);

        bypassFade.mixBed(channels, numOut, numSamples);
        for (const auto& view : aux)
            bypassFade.fadeStem(view.channels, view.count, numSamples);
        bypassFade.advance(numSamples);
    }
    // Under a steady bypass the meters keep the last processed frame: the engine's levels are
    // not what leaves the plug-in.
    publishBlock(numOut, !bypassFade.steadyBypass());
}

void QuillmoorSkyfoldProcessor::publishBlock(int numOut, bool withFrame)
{
    if (withFrame)
        published.frame.publish(engine.getFrame());
    published.directBusActive.store(activeChannels(directBus) > 0, std::memory_order_relaxed);
    published.ambienceBusActive.store(activeChannels(ambienceBus) > 0, std::memory_order_relaxed);
    published.lfeBusActive.store(activeChannels(lfeBus) > 0, std::memory_order_relaxed);
    published.hostSampleRate.store(hostSampleRate, std::memory_order_relaxed);
    published.bedChannelCount.store(numOut, std::memory_order_relaxed);
}

bool QuillmoorSkyfoldProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    if (layouts.inputBuses.size() != getBusCount(true) ||
        layouts.outputBuses.size() != getBusCount(false))
        return false;
    if (layouts.getMainInputChannels() > maxBusChannels)
        return false;
    // The bed is what the plug-in makes, and the stems are cut from it: a layout without it
    // would leave every output unwritten.
    const auto& bed = layouts.getMainOutputChannelSet();
    if (bed.isDisabled() || !servesBed(bed))
        return false;
    return std::all_of(layouts.outputBuses.begin(), layouts.outputBuses.end(),
                       [](const auto& set) { return set.size() <= maxBusChannels; });
}

dsp::EngineSettings QuillmoorSkyfoldProcessor::readParameters() const
{
    auto settings = snapshot.read();
    auto busActive = [this](int b)
    {
        const auto* bus = getBusCount(false) > b ? getBus(false, b) : nullptr;
        return bus != nullptr && bus->getCurrentLayout().size() > 0 && bus->isEnabled();
    };
    settings.directBusActive = busActive(directBus);
    settings.ambienceBusActive = busActive(ambienceBus);
    settings.lfeBusActive = busActive(lfeBus);
    settings.bed = bedSpeakers;
    return settings;
}

juce::AudioProcessorParameter* QuillmoorSkyfoldProcessor::getBypassParameter() const
{
    // The host's bypass is this one, so each format shows a single bypass control.
    return bypassParameter;
}

double QuillmoorSkyfoldProcessor::getTailLengthSeconds() const
{
    return tailSeconds;
}
bool QuillmoorSkyfoldProcessor::acceptsMidi() const
{
    return false;
}
bool QuillmoorSkyfoldProcessor::producesMidi() const
{
    return false;
}
bool QuillmoorSkyfoldProcessor::isMidiEffect() const
{
    return false;
}

bool QuillmoorSkyfoldProcessor::hasEditor() const
{
    return true;
}

// The caller takes ownership of the new editor.
juce::AudioProcessorEditor* QuillmoorSkyfoldProcessor::createEditor()
{
    return new QuillmoorSkyfoldEditor(*this);
}

// Some hosts cannot cope with zero programs, so one nameless program is reported. Factory presets
// are chosen through the "preset" parameter instead.
int QuillmoorSkyfoldProcessor::getNumPrograms()
{
    return 1;
}
int QuillmoorSkyfoldProcessor::getCurrentProgram()
{
    return 0;
}
void QuillmoorSkyfoldProcessor::setCurrentProgram(int) {}
const juce::String QuillmoorSkyfoldProcessor::getProgramName(int)
{
    return {};
}
void QuillmoorSkyfoldProcessor::changeProgramName(int, const juce::String&) {}

void QuillmoorSkyfoldProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    const juce::ScopedLock lock(stateLock);
    auto state = parameters.copyState();
    abState.captureActive(parameters);
    writeStateBlob(std::move(state), abState, uiExpanded, destData);
}

void QuillmoorSkyfoldProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    auto contents = readStateBlob(data, sizeInBytes, parameters.state.getType());
    if (!contents)
        return;

    const juce::ScopedLock lock(stateLock);
    uiExpanded = contents->detailView;
    presets.writeWithoutApplying([&] { parameters.replaceState(contents->parameters); });
    if (contents->slots.isValid())
        abState.restore(contents->slots);
    else
        abState.forget();
    abState.captureActive(parameters);

    // While the host may be processing, the next block's snapshot takes the restored values.
    if (!prepared)
        primeEngineSettings();
}

void QuillmoorSkyfoldProcessor::applyFactoryPreset(int index)
{
    const juce::ScopedLock lock(stateLock);
    presets.apply(index);
}

void QuillmoorSkyfoldProcessor::applyRequestedPreset()
{
    const juce::ScopedLock lock(stateLock);
    presets.applyArrived();
}

void QuillmoorSkyfoldProcessor::setParameterValue(const char* id, float plainValue)
{
    presets.setParameterValue(id, plainValue);
}

void QuillmoorSkyfoldProcessor::parameterChanged(const juce::String&, float)
{
    // Called on the audio thread when the host automates "preset": record it, post nothing.
    presets.request();
}

void QuillmoorSkyfoldProcessor::timerCallback()
{
    // An offline render applies presets in its blocks (see processBlock).
    if (isNonRealtime())
        return;
    const juce::ScopedLock lock(stateLock);
    presets.poll();
}

void QuillmoorSkyfoldProcessor::selectSlot(int index)
{
    const juce::ScopedLock lock(stateLock);
    // The recalled values stay as they are, whatever "preset" the slot holds.
    presets.writeWithoutApplying([&] { abState.select(parameters, index); });
}

void QuillmoorSkyfoldProcessor::copyActiveSlotToOther()
{
    const juce::ScopedLock lock(stateLock);
    abState.copyActiveToOther(parameters);
}

int QuillmoorSkyfoldProcessor::getActiveSlot() const
{
    const juce::ScopedLock lock(stateLock);
    return abState.activeSlot();
}

ABState QuillmoorSkyfoldProcessor::getSlots() const
{
    const juce::ScopedLock lock(stateLock);
    return abState;
}

} // namespace skyfold::plugin

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new skyfold::plugin::QuillmoorSkyfoldProcessor();
}
