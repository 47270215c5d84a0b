#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace skyfold::plugin
{

// A value written from code that lands this close to the current normalised value is not sent,
// so rewriting what is already there never reaches the host.
constexpr float writeTolerance = 1.0e-6f;

// The normalised value of `plain` once clamped to the parameter's range.
inline float normalisedFromPlain(const juce::RangedAudioParameter& parameter, float plain)
{
    const auto& range = parameter.getNormalisableRange();
    return range.convertTo0to1(juce::jlimit(range.start, range.end, plain));
}

inline bool differsFrom(const juce::RangedAudioParameter& parameter, float normalised)
{
    return std::abs(parameter.getValue() - normalised) > writeTolerance;
}

} // namespace skyfold::plugin
