#include "Conformance.h"
#include "HostedPlugin.h"

namespace
{

using skyfold::test::Conformance;
using skyfold::test::PluginFormat;
using skyfold::test::PluginUnderTest;

std::unique_ptr<juce::AudioProcessor> load(PluginFormat format)
{
    juce::String error;
    auto plugin = skyfold::test::loadBuiltPlugin(format, 48000.0, 512, error);
    EXPECT_NE(plugin, nullptr) << error;
    return plugin;
}

// The LV2 bundle declares its ports once, so its hosts cannot change the bus layout.
INSTANTIATE_TEST_SUITE_P(
    BuiltBundles, Conformance,
    ::testing::Values(PluginUnderTest{"VST3", [] { return load(PluginFormat::vst3); }, true},
                      PluginUnderTest{"LV2", [] { return load(PluginFormat::lv2); }, false}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
