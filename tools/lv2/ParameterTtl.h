#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace skyfold::lv2
{

// The description of one parameter as LV2 hosts read patch parameters, from "plug:<id>" to its
// closing " .": a choice or toggle as an integer range with a scale point per option (hosts
// show a menu or a switch), any other as a float range with its unit, the default and the range
// as typed numbers.
juce::String parameterStatement(const juce::RangedAudioParameter& parameter);

// The unit a parameter's label names ("units:db"), or empty when the label names none.
juce::String unitFor(const juce::String& label);

} // namespace skyfold::lv2
