#pragma once

#include "ParameterIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace skyfold::ui
{
enum class ControlKind
{
    knob,
    toggle,
    segment
};

// One parameter control of the editor's page. Toggles and knobs take the label as their
// caption; a segment row takes "|"-separated segment labels, or its parameter's own choice
// names when the label is empty.
struct ControlSpec
{
    const char* id;
    ControlKind kind;
    const char* label;
};

// A control for every parameter but "preset" and "bypass", whose box and toggle sit in the top
// bar.
inline constexpr auto numPageControls = static_cast<std::size_t>(dsp::numParameters - 2);

// The page controls in stacking order, later ones on top.
extern const std::array<ControlSpec, numPageControls> kPageControls;

// Builds the control bound to its parameter, with the parameter id as its component id.
std::unique_ptr<juce::Component> makeControl(juce::AudioProcessorValueTreeState&,
                                             const ControlSpec&);
} // namespace skyfold::ui
