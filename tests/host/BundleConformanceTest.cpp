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

// The processor's tail, which the VST3 reports; LV2 has no way to tell a host of a tail.
constexpr double tailSeconds = 3.5;

// The LV2 bundle declares its ports once, so its hosts cannot change the bus layout.
INSTANTIATE_TEST_SUITE_P(
    BuiltBundles, Conformance,
    ::testing::Values(PluginUnderTest{"VST3", [] { return load(PluginFormat::vst3); }, true,
                                      tailSeconds},
                      PluginUnderTest{"LV2", [] { return load(PluginFormat::lv2); }, false, 0.0}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
