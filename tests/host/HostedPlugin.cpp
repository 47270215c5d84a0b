#include "HostedPlugin.h"

namespace skyfold::test
{

const char* formatName(PluginFormat format)
{
    return format == PluginFormat::vst3 ? "VST3" : "LV2";
}

std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin(PluginFormat format, double sampleRate,
                                                           int blockSize, juce::String& error)
{
    std::unique_ptr<juce::AudioPluginFormat> host;
    juce::String identifier;
    if (format == PluginFormat::vst3)
    {
        host = std::make_unique<juce::VST3PluginFormat>();
        identifier = SKYFOLD_VST3_BUNDLE;
    }
    else
    {
        host = std::make_unique<juce::LV2PluginFormat>();
        // LV2 plug-ins are found by URI once their bundle's folder has been scanned.
        const juce::File bundle(SKYFOLD_LV2_BUNDLE);
        host->searchPathsForPlugins(
            juce::FileSearchPath(bundle.getParentDirectory().getFullPathName()), false, false);
        identifier = SKYFOLD_LV2_URI;
    }

    juce::OwnedArray<juce::PluginDescription> found;
    host->findAllTypesForFile(found, identifier);
    if (found.isEmpty())
    {
        error = "no plug-in found in " + identifier;
        return nullptr;
    }
    return host->createInstanceFromDescription(*found.getFirst(), sampleRate, blockSize, error);
}

juce::AudioProcessorParameter* parameterNamed(juce::AudioPluginInstance& plugin,
                                              const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName(100) == name)
            return parameter;
    return nullptr;
}

void processOneBlock(juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> buffer(
        std::max(plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), 512);
    buffer.clear();
    juce::MidiBuffer midi;
    plugin.processBlock(buffer, midi);
}

} // namespace skyfold::test
