#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>

namespace skyfold::plugin
{

// The host parameters, in their binding order (that of parameterIds).
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// Items of "preset": "Custom", then the factory preset names in table order.
juce::StringArray presetChoices();

// One factory preset: the 26 values it writes.
struct FactoryPreset
{
    const char* name;
    std::int32_t centerMode;
    std::int32_t lfeMode;
    std::int32_t compatibility;
    std::int32_t stemMode;
    bool dropVox;
    bool verticalLfeExclude;
    bool excludeDirect;
    bool excludeAmbience;
    bool excludeLfe;
    float separation;
    float transientSens;
    float decorrelation;
    float directWidth;
    float onPhase;
    float offPhase;
    float heightRear;
    float ambienceLevel;
    float surroundLevel;
    float rearLevel;
    float rearHighCut;
    float heightHighCut;
    float lfeLpf;
    float lfeGain;
    float lfePhase;
    std::int32_t lfeSlope; // dB per octave
    float microPunch;
};

constexpr int numFactoryPresets = 10;

// Preset for item index 1 … numFactoryPresets of "preset"; nullptr for any other index.
const FactoryPreset* factoryPreset(int presetIndex);

// Short label of bed channel `index` for a main output of `numChannels` channels.
const char* outputChannelName(int numChannels, int index);

} // namespace skyfold::plugin
