/*
 * Carries edited parameters through a save and restore between two hosted instances, once per
 * bundle format. The first instance is edited, runs a block and is saved; the second loads those
 * bytes, runs a block and is compared by parameter value and then by its own saved bytes. The
 * blocks have to come before the reading, since an edit or a restored value may otherwise not have
 * arrived yet.
 */
#include "HostedPlugin.h"

#include <gtest/gtest.h>

namespace
{

using skyfold::test::PluginFormat;

class HostState : public ::testing::TestWithParam<PluginFormat>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto plugin = skyfold::test::loadBuiltPlugin(GetParam(), 48000.0, 512, error);
        // A fatal assertion cannot be used in a function that returns a value, so null can come
        // back and the test has to check for it.
        EXPECT_NE(plugin, nullptr) << error;
        return plugin;
    }
};

juce::AudioProcessorParameter* byName(juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* param : plugin.getParameters())
        if (param->getName(100) == name)
            return param;
    ADD_FAILURE() << "no parameter " << name;
    return nullptr;
}

using skyfold::test::processOneBlock;

// A host saves the session from one instance and opens it in another: the values come back and
// saving the second instance gives the same bytes.
TEST_P(HostState, SavedStateRestoresIntoASecondInstanceByteForByte)
{
    const auto first = load();
    const auto second = load();
    ASSERT_TRUE(first != nullptr && second != nullptr);

    first->prepareToPlay(48000.0, 512);
    second->prepareToPlay(48000.0, 512);

    // Legal values, which the plug-in keeps as they are: 81 %, -15 dB, 300 Hz, on.
    const std::pair<const char*, float> edits[] = {
        {"Separation", 0.81f}, {"Output Gain", 0.25f}, {"Low Anchor", 1.0f}, {"Kill", 1.0f}};
    // These are normalised host values from 0 to 1, so 0.25 on the gain is the -15 dB step, not a
    // quarter of a decibel.
    for (const auto& [name, value] : edits)
        if (auto* param = byName(*first, name))
            param->setValueNotifyingHost(value);
    processOneBlock(*first);

    juce::MemoryBlock saved;
    first->getStateInformation(saved);
    ASSERT_GT(saved.getSize(), 0u);
    second->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    processOneBlock(*second);

    const auto& restored = second->getParameters();
    const auto& original = first->getParameters();
    ASSERT_EQ(restored.size(), original.size());
    for (int i = 0; i < original.size(); ++i)
        EXPECT_NEAR(restored[i]->getValue(), original[i]->getValue(), 1.0e-6f)
            << original[i]->getName(100);
    for (const auto& [name, value] : edits)
        if (auto* param = byName(*second, name))
        {
            // Two instances that both ignored the edits would still match each other, so the
            // requested values are checked too; 0.81 may come back as roughly 0.80 to 0.82.
            EXPECT_NEAR(param->getValue(), value, 0.01f) << name;
        }

    juce::MemoryBlock resaved;
    second->getStateInformation(resaved);
    EXPECT_EQ(resaved, saved);
}

INSTANTIATE_TEST_SUITE_P(BuiltBundles, HostState,
                         ::testing::Values(PluginFormat::vst3, PluginFormat::lv2),
                         [](const auto& test)
                         { return std::string(skyfold::test::formatName(test.param)); });

} // namespace
