#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace skyfold::test
{

enum class PluginFormat
{
    vst3,
    lv2
};

const char* formatName(PluginFormat format);

// Loads the built bundle of one format through the framework's hosting, as a DAW would.
// Returns null and fills `error` when the bundle cannot be loaded.
std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin(PluginFormat format, double sampleRate,
                                                           int blockSize, juce::String& error);

// The plug-in's parameter with this name, or null.
juce::AudioProcessorParameter* parameterNamed(juce::AudioPluginInstance& plugin,
                                              const juce::String& name);

// Some formats hand parameter changes over in the next block, as a running host would: one
// silent block of 512 samples.
void processOneBlock(juce::AudioPluginInstance& plugin);

} // namespace skyfold::test
