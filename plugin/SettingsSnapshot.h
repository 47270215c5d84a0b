#pragma once

#include "EngineSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// Reads the parameters that shape the sound into an engine settings record. The parameters'
// atomic values are looked up once, so a block's snapshot costs only atomic loads.
class SettingsSnapshot
{
public:
    explicit SettingsSnapshot(juce::AudioProcessorValueTreeState& tree);

    // The parameter part of the record; the bus flags are the processor's to fill.
    qmsk::EngineSettings read() const noexcept;

    static constexpr int numFields = 46;

private:
    std::array<std::atomic<float>*, numFields> values{};
};
