#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// Keeps "preset" and the values the factory presets write in step. A new "preset" value, from
// whatever thread, is applied on the message thread; once the values part from the selected
// preset the selector returns to "Custom".
class PresetManager
{
public:
    explicit PresetManager(juce::AudioProcessorValueTreeState& tree);

    // Writes factory preset `presetIndex` (1 … numFactoryPresets); any other index does nothing.
    void apply(int presetIndex);

    // Sets one parameter from a plain value, clamped to its range, without a gesture. A value
    // the parameter already holds is not sent, nor is one that is not finite.
    void setParameterValue(const char* id, float plainValue);

    // "preset" changed, on any thread: records the request. False while a preset or other
    // coordinated write is in progress, when there is nothing for the message thread to do.
    bool request();
    // Message thread: applies a recorded request.
    void takeRequest();
    // Message thread, periodically: applies a "preset" value no request reported, then
    // returns the selector to "Custom" when the values no longer match the selected preset.
    void poll();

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
