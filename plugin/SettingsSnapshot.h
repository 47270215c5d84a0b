#pragma once

#include "EngineSettings.h"
#include "ParameterIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace skyfold::plugin
{

// Reads the parameters that shape the sound into an engine settings record. The parameters'
// atomic values are looked up once, so a block's snapshot costs only atomic loads.
class SettingsSnapshot
{
public:
    explicit SettingsSnapshot(juce::AudioProcessorValueTreeState& tree);

    // The parameter part of the record; the bus flags are the processor's to fill. A value
    // that is not finite reads as the parameter's default, any other is held to its range.
    dsp::EngineSettings read() const noexcept;

    // The ids the record reads that `tree` has no parameter for: empty unless the table and
    // the parameter set have drifted apart, which is a programming error.
    static juce::StringArray unresolvedIds(juce::AudioProcessorValueTreeState& tree);

    // Every parameter but "preset" and "bypass", which the processor acts on itself.
    static constexpr int numFields = dsp::numParameters - 2;

private:
    // What a parameter's value may be, looked up with it so a block pays only for the compare.
    struct Legal
    {
        float low = 0.0f;
        float high = 0.0f;
        float fallback = 0.0f; // the default, for a value that is not a number
    };

    std::array<std::atomic<float>*, numFields> values{};
    std::array<Legal, numFields> legal{};
};

} // namespace skyfold::plugin
