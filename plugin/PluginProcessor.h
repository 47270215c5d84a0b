#pragma once

#include "ABState.h"
#include "BypassFade.h"
#include "ParameterIds.h"
#include "PresetManager.h"
#include "PublishedFrame.h"
#include "SettingsSnapshot.h"
#include "UpmixEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace skyfold::plugin
{

// The host-facing plug-in: parameters, buses, preparation and block processing around the
// upmix engine, factory presets, the saved state and the A/B comparison slots.
class QuillmoorSkyfoldProcessor : public juce::AudioProcessor,
                                  private juce::Timer,
                                  private juce::AudioProcessorValueTreeState::Listener
{
public:
    // Output bus order; the auxiliary buses carry the stems.
    enum OutputBus
    {
        bedBus = 0,
        directBus,
        ambienceBus,
        lfeBus,
        numOutputBuses
    };
    static constexpr int maxBusChannels = 16;
    static constexpr int maxBedChannels = 12;
    // How long the output can take to fall below -100 dBFS once the input stops: measured after
    // a full-scale noise burst at the longest-ringing settings (the decorrelators at their top
    // coefficient, every level up, +12 dB out), at most 3.1 s from 8 to 96 kHz, plus headroom.
    static constexpr double tailSeconds = 3.5;

    QuillmoorSkyfoldProcessor();
    ~QuillmoorSkyfoldProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processorLayoutsChanged() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    juce::AudioProcessorParameter* getBypassParameter() const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    bool hasEditor() const override;
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    // Writes factory preset `index` (the "preset" item, 1 … 10); any other index does nothing.
    void applyFactoryPreset(int index);
    // The message thread's step for a new "preset", for a host that runs no message loop: writes
    // the chosen preset now, and it counts as applied.
    void applyRequestedPreset();
    // Sets one parameter from a plain value, clamped to its range; an unchanged or non-finite
    // value is not sent.
    void setParameterValue(const char* id, float plainValue);

    // A/B comparison, for the editor's A, B and COPY buttons (message thread).
    void selectSlot(int index);
    void copyActiveSlotToOther();
    int getActiveSlot() const;
    ABState getSlots() const;

    // Whether the editor shows its detail view; saved with the state.
    bool isUiExpanded() const noexcept { return uiExpanded; }
    void setUiExpanded(bool expanded) noexcept { uiExpanded = expanded; }

    // The per-block settings record: parameters plus which auxiliary buses are active.
    dsp::EngineSettings readParameters() const;

    double getHostSampleRate() const noexcept { return hostSampleRate; }
    // Whether the engine works out the measures only the editor shows (on unless an offline
    // render turns them off); call it while not processing.
    void setEditorMeasures(bool on) { engine.setEditorMeasures(on); }
    const dsp::UpmixEngine& getEngine() const noexcept { return engine; }

    juce::AudioProcessorValueTreeState parameters;
    // The analysis of the latest block for the editor, safe to read from any thread.
    PublishedFrame published;

private:
    static BusesProperties busLayout();
    // Number of channels the host gives an output bus this block, 0 when it is inactive.
    int activeChannels(int outputBus) const;
    void primeEngineSettings();
    // Last step of every block that reaches the engine or the bypass: the engine's frame (left
    // as it was under a steady bypass) plus the processor's own bus, rate and bed-width values.
    void publishBlock(int numOut, bool withFrame);

    void parameterChanged(const juce::String& parameterID, float newValue) override;
    void timerCallback() override;

    dsp::UpmixEngine engine;
    double hostSampleRate = 48000.0;
    SettingsSnapshot snapshot{parameters};
    std::atomic<float>* bypass = nullptr;
    juce::AudioProcessorParameter* bypassParameter = nullptr;
    BypassFade bypassFade;
    // The speakers of the main output's layout, as the engine routes them.
    dsp::BedSpeakers bedSpeakers;

    ABState abState{juce::StringArray{dsp::pid::bypass}};
    PresetManager presets{parameters};
    std::atomic<bool> uiExpanded{false};
    // Serialises the slots, the preset bookkeeping and the engine refresh of a restore between
    // the message thread and host threads. The audio thread never takes it.
    mutable juce::CriticalSection stateLock;
    bool prepared = false; // guarded by stateLock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QuillmoorSkyfoldProcessor)
};

} // namespace skyfold::plugin
