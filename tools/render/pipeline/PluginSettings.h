#pragma once

#include "Render.h"

#include "PluginProcessor.h"

#include <utility>
#include <vector>

namespace skyfold::render
{

// The settings a host can give the plug-in, reached through its host interface: state,
// parameters and the "preset" parameter. Each throws a Failure for what it cannot accept.

// Applies a request's settings: the state, then the preset, then each parameter in turn.
void applySettings(skyfold::plugin::QuillmoorSkyfoldProcessor& processor,
                   const RenderSettings& settings);

// Restores a state blob saved by the plug-in (file problems and foreign blobs are refused).
void restoreState(juce::AudioProcessor& processor, const juce::File& file);

// Selects a factory preset by name, matched without regard to case.
void applyPreset(skyfold::plugin::QuillmoorSkyfoldProcessor& processor, const juce::String& name);

// Sets a parameter by id from text, through the parameter's own text-to-value conversion.
// Choices take one of their items, switches on/off (yes/no, true/false, 1/0), and numbers must
// lie in the parameter's range.
void setParameterFromText(skyfold::plugin::QuillmoorSkyfoldProcessor& processor,
                          const juce::String& id, const juce::String& text);

// The plain value of a parameter, or `fallback` when the plug-in has no such parameter.
float plainParameterValue(juce::AudioProcessor& processor, const juce::String& id, float fallback);

// Every parameter whose value differs from its default, as its id and its display text.
std::vector<std::pair<juce::String, juce::String>>
changedParameters(juce::AudioProcessor& processor);

juce::String parameterListing(juce::AudioProcessor& processor);
juce::String presetListing(juce::AudioProcessor& processor);

} // namespace skyfold::render
