#pragma once

#include "StatusText.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace skyfold::ui
{
// Reads the raw values the status refresh needs, 24 times a second. The tree lookups happen
// once here; a parameter the tree lacks reads 0, i.e. "off".
class StatusParameterReader
{
public:
    explicit StatusParameterReader(juce::AudioProcessorValueTreeState& tree);

    StatusParameters read() const;

private:
    std::atomic<float>* const stemMode;
    std::atomic<float>* const excludeDirect;
    std::atomic<float>* const excludeAmbience;
    std::atomic<float>* const excludeLfe;
    std::atomic<float>* const bypass;
};
} // namespace skyfold::ui
