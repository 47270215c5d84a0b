#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace qmui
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

// The 46 page controls in stacking order, later ones on top.
extern const std::array<ControlSpec, 46> kPageControls;

// Builds the control bound to its parameter, with the parameter id as its component id.
std::unique_ptr<juce::Component> makeControl(juce::AudioProcessorValueTreeState&,
                                             const ControlSpec&);
} // namespace qmui
