#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace skyfold::plugin
{

// Keeps "preset" and the values the factory presets write in step. A new "preset" value, from
// whatever thread, is applied by the message thread's poll, or, while the host renders offline,
// by the block it arrives in; once the values part from the selected preset the selector returns
// to "Custom".
class PresetManager
{
public:
    explicit PresetManager(juce::AudioProcessorValueTreeState& tree);

    // Writes factory preset `presetIndex` (1 … numFactoryPresets); any other index does nothing.
    void apply(int presetIndex);

    // Sets one parameter from a plain value, clamped to its range, without a gesture. A value
    // the parameter already holds is not sent, nor is one that is not finite.
    void setParameterValue(const char* id, float plainValue);

    // "preset" changed, on any thread, the audio thread included: only records the request in
    // atomics (nothing is posted, locked or allocated). Ignored while a preset or other
    // coordinated write is in progress.
    void request() noexcept;
    // Message thread, periodically: applies a recorded request or a "preset" value no request
    // reported (applyArrived), then returns the selector to "Custom" when the values no longer
    // match the preset it applied (returnToCustomIfEdited).
    void poll();
    // A "preset" value that arrives in between, from the audio thread, is not taken for an edit:
    // it is applied at the next poll.
    void returnToCustomIfEdited();
    // Audio thread of an offline render, before the block: applies a new "preset" at once, so
    // the block it arrives in already plays it and two exports come out the same. The host
    // hears of the writes as of any other the plug-in makes outside the message thread.
    void applyArrived();

    // Runs `write`, which may change "preset" among other values, without applying any preset:
    // the value "preset" ends on counts as applied and a request still waiting is dropped.
    template <typename Write> void writeWithoutApplying(Write&& write)
    {
        applying = true;
        write();
        pending = false;
        lastApplied = currentIndex();
        applying = false;
    }

    int currentIndex() const noexcept;

private:
    bool matches(int presetIndex) const;
    // The preset index to act on now: a recorded request first, else a "preset" value other
    // than the last applied one; -1 for none.
    int arrived();

    juce::AudioProcessorValueTreeState& tree;
    const juce::RangedAudioParameter* preset = nullptr;

    // Raised while a preset or a coordinated write is in progress; the listener then ignores
    // the "preset" changes it causes.
    std::atomic<bool> applying{false};
    std::atomic<bool> pending{false};
    std::atomic<int> pendingIndex{0};
    // The "preset" value the message-thread paths last acted on. Atomic because a host may
    // restore state from its own thread.
    std::atomic<int> lastApplied{0};
};

} // namespace skyfold::plugin
