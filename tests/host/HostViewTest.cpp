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

    // The format wrapper adds a host bypass of its own; every other parameter is ours.
    juce::StringArray hosted, ours;
    for (auto* param : plugin->getParameters())
        if (param != plugin->getBypassParameter())
            hosted.add(param->getName(100));
    for (const auto& expected : skyfold::test::expectedParameters)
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

    const auto& expected = skyfold::test::expectedParameters;
    ASSERT_EQ(declared.size(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < declared.size(); ++i)
        EXPECT_EQ(declared[i], juce::String("plug:") + expected[i].id) << "index " << i;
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
