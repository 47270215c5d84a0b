#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace skyfold::ui
{
// A boxed on/off button bound to a boolean parameter. The role ("ink", "danger", ...) picks the
// colour it lights up in.
class Toggle : public juce::ToggleButton
{
public:
    Toggle(juce::AudioProcessorValueTreeState& tree, const juce::String& paramId,
           const juce::String& label, const juce::String& role);

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Toggle)
};
} // namespace skyfold::ui
