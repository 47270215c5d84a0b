#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace skyfold::test
{

// A continuous stereo programme: a tone per side and a deterministic noise, the same sample
// for the same position whatever the block sizes.
float programme(int channel, juce::int64 n, double rate);

// One way of reaching the plug-in: the processor itself, or a built bundle loaded through
// the framework's hosting. Each suite that links the conformance cases instantiates them with
// its own plug-ins.
struct PluginUnderTest
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioProcessor>()> create;
    bool canChangeLayout = true; // the format lets a host change the bus layout
    double tailSeconds = 0.0;    // the tail the format tells its host
};

// What hosts do to plug-ins, run against one PluginUnderTest: every sample rate and block
// size, preparation repeated, bus layouts switched between blocks, every parameter automated in
// sub-blocks and the state saved and restored.
class Conformance : public ::testing::TestWithParam<PluginUnderTest>
{
protected:
    void SetUp() override
    {
        plugin = GetParam().create();
        ASSERT_NE(plugin, nullptr);
    }

    std::unique_ptr<juce::AudioProcessor> plugin;
};

} // namespace skyfold::test
