#include "HostedPlugin.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

namespace
{

using skyfold::test::PluginFormat;

class HostPreset : public ::testing::TestWithParam<PluginFormat>
{
};

// A host automates "Preset" as it automates any parameter; the preset's values then reach the
// host's own view of the parameters while it keeps processing and reading them. Under
// ThreadSanitizer this is also the check that those writes do not race the host's reads.
TEST_P(HostPreset, AnAutomatedPresetReachesTheHostsParameters)
{
    juce::String error;
    auto plugin = skyfold::test::loadBuiltPlugin(GetParam(), 48000.0, 512, error);
    ASSERT_NE(plugin, nullptr) << error;
    plugin->prepareToPlay(48000.0, 512);
    auto* preset = skyfold::test::parameterNamed(*plugin, "Preset");
    auto* separation = skyfold::test::parameterNamed(*plugin, "Separation");
    ASSERT_TRUE(preset != nullptr && separation != nullptr);
    const float before = separation->getValue();

    // "Ambient Bloom", item 4 of 0 … 10, sets "Separation" to 72 %.
    preset->setValueNotifyingHost(4.0f / 10.0f);
    const bool arrived = skyfold::test::pumpMessagesUntil(
        [&]
        {
            skyfold::test::processOneBlock(*plugin);
            return separation->getValue() != before;
        },
        3000);
    ASSERT_TRUE(arrived) << "the preset's values never reached the host";
    EXPECT_NEAR(separation->getValue(), 0.72f, 1.0e-4f);
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P(BuiltBundles, HostPreset,
                         ::testing::Values(PluginFormat::vst3, PluginFormat::lv2),
                         [](const auto& test)
                         { return std::string(skyfold::test::formatName(test.param)); });

} // namespace
