#include "ExpectedParameters.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using skyfold::test::PluginFormat;
using Set = juce::AudioChannelSet;

class HostView : public ::testing::TestWithParam<PluginFormat>
{
protected:
    void SetUp() override
    {
        juce::String error;
        plugin = skyfold::test::loadBuiltPlugin(GetParam(), 48000.0, 512, error);
        ASSERT_NE(plugin, nullptr) << error;
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_P(HostView, NameAndParametersInOrder)
{
    EXPECT_EQ(plugin->getName(), "Quillmoor Skyfold");

    // One bypass in each format. The VST3's host bypass is the processor's own; an LV2 host
    // bypasses through the framework's "enabled" port, and the description leaves the
    // parameter out. Every other parameter is ours.
    const auto* hostBypass = plugin->getBypassParameter();
    ASSERT_NE(hostBypass, nullptr);
    if (GetParam() == PluginFormat::vst3)
    {
        EXPECT_EQ(hostBypass->getName(100), "Internal Bypass");
    }
    juce::StringArray hosted, ours;
    int bypasses = 0;
    for (auto* param : plugin->getParameters())
    {
        bypasses += param->getName(100).containsIgnoreCase("bypass") ? 1 : 0;
        if (param != hostBypass)
            hosted.add(param->getName(100));
    }
    EXPECT_EQ(bypasses, 1);
    for (const auto& expected : skyfold::test::expectedParameters)
        if (juce::String(expected.id) != "bypass")
            ours.add(expected.name);

    if (GetParam() == PluginFormat::lv2)
    {
        // LV2 hosts address parameters by URI and list them as an unordered set, so compare the
        // set here and the declared order in the bundle's description below.
        hosted.sort(false);
        ours.sort(false);
    }
    EXPECT_EQ(hosted.joinIntoString("|"), ours.joinIntoString("|"));
}

TEST(HostViewLv2, BundleDeclaresTheParametersInOrder)
{
    const auto ttl = juce::File(SKYFOLD_LV2_BUNDLE).getChildFile("dsp.ttl").loadFileAsString();
    const auto writable = ttl.fromFirstOccurrenceOf("patch:writable", false, false)
                              .upToFirstOccurrenceOf(";", false, false);
    juce::StringArray declared;
    declared.addTokens(writable, ",", "");
    declared.trim();
    declared.removeEmptyStrings();

    // Every parameter but "bypass", which LV2 hosts reach through the "enabled" port.
    juce::StringArray expected;
    for (const auto& parameter : skyfold::test::expectedParameters)
        if (juce::String(parameter.id) != "bypass")
            expected.add(juce::String("plug:") + parameter.id);
    EXPECT_EQ(declared.joinIntoString(" "), expected.joinIntoString(" "));
}

TEST_P(HostView, BusesWithTheirNamesAndDefaultLayouts)
{
    ASSERT_EQ(plugin->getBusCount(true), 1);
    ASSERT_EQ(plugin->getBusCount(false), 4);
    EXPECT_EQ(plugin->getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(plugin->getBus(true, 0)->getDefaultLayout().size(), 2);

    struct Bus
    {
        const char* name;
        int channels;
    };
    const Bus outputs[] = {
        {"7.1.4 Bed", 12}, {"Direct / Lead", 2}, {"Ambience / Height", 2}, {"LFE", 1}};
    for (int b = 0; b < 4; ++b)
    {
        const auto* bus = plugin->getBus(false, b);
        EXPECT_EQ(bus->getName(), outputs[b].name);
        EXPECT_EQ(bus->getDefaultLayout().size(), outputs[b].channels) << outputs[b].name;
    }
}

TEST_P(HostView, AcceptsAFivePointOneBedAndProcessesABlock)
{
    if (GetParam() == PluginFormat::vst3)
    {
        auto layout = plugin->getBusesLayout();
        layout.outputBuses.getReference(0) = Set::create5point1();
        EXPECT_TRUE(plugin->setBusesLayout(layout));
        EXPECT_EQ(plugin->getMainBusNumOutputChannels(), 6);
    }

    plugin->prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> buffer(
        std::max(plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), 512);
    for (int i = 0; i < 512; ++i)
    {
        const float s = 0.5f * std::sin(0.05f * static_cast<float>(i));
        buffer.setSample(0, i, s);
        buffer.setSample(1, i, -s);
    }
    juce::MidiBuffer midi;
    plugin->processBlock(buffer, midi);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE(std::isfinite(buffer.getSample(ch, i)));
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P(BuiltBundles, HostView,
                         ::testing::Values(PluginFormat::vst3, PluginFormat::lv2),
                         [](const auto& test)
                         { return std::string(skyfold::test::formatName(test.param)); });

} // namespace
