#include "ExpectedParameters.h"
#include "ParameterIds.h"
#include "Parameters.h"
#include "PluginProcessor.h"
#include "TypedValue.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using skyfold::test::ParameterKind;
const auto& table = skyfold::test::expectedParameters;

class ParameterSet : public ::testing::Test
{
protected:
    juce::RangedAudioParameter& param(const char* id)
    {
        auto* p = processor.parameters.getParameter(id);
        EXPECT_NE(p, nullptr) << id;
        return *p;
    }

    // Text the host shows for a plain value.
    juce::String textFor(const char* id, float plain)
    {
        auto& p = param(id);
        return p.getText(p.convertTo0to1(plain), 64);
    }

    // Plain value the host gets when the user types `text`.
    float parse(const char* id, const char* text)
    {
        auto& p = param(id);
        return p.convertFrom0to1(p.getValueForText(text));
    }

    skyfold::plugin::QuillmoorSkyfoldProcessor processor;
};

TEST_F(ParameterSet, HostSeesEveryParameterInOrderWithItsRangeDefaultAndText)
{
    const auto& params = processor.getParameters();
    ASSERT_EQ(params.size(), static_cast<int>(std::size(table)));
    // The plug-in's own list of ids, which every table of its names from, is the same list.
    ASSERT_EQ(skyfold::dsp::numParameters, static_cast<int>(std::size(table)));
    for (int i = 0; i < skyfold::dsp::numParameters; ++i)
        EXPECT_STREQ(skyfold::dsp::parameterIds[i], table[i].id);

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& e = table[i];
        SCOPED_TRACE(e.id);
        auto* p = dynamic_cast<juce::RangedAudioParameter*>(params[i]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getParameterID(), e.id);
        EXPECT_EQ(p->getName(100), e.name);
        EXPECT_EQ(p->getVersionHint(), 1);

        switch (e.kind)
        {
            case ParameterKind::choice:
                ASSERT_NE(dynamic_cast<juce::AudioParameterChoice*>(p), nullptr);
                EXPECT_EQ(dynamic_cast<juce::AudioParameterChoice*>(p)->choices.size(),
                          static_cast<int>(e.end) + 1);
                break;
            case ParameterKind::toggle:
                ASSERT_NE(dynamic_cast<juce::AudioParameterBool*>(p), nullptr);
                break;
            case ParameterKind::flt:
                ASSERT_NE(dynamic_cast<juce::AudioParameterFloat*>(p), nullptr);
                break;
        }

        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ(range.start, e.start);
        EXPECT_FLOAT_EQ(range.end, e.end);
        EXPECT_NEAR(p->convertFrom0to1(p->getDefaultValue()), e.defaultValue, 1e-4f);
        EXPECT_NEAR(processor.parameters.getRawParameterValue(e.id)->load(), e.defaultValue, 1e-4f);

        if (e.text != nullptr)
        {
            EXPECT_EQ(textFor(e.id, e.textValue), e.text);
        }
        if (e.parseInput != nullptr)
        {
            EXPECT_NEAR(parse(e.id, e.parseInput), e.parsed, 1e-3f);
        }
    }
}

TEST_F(ParameterSet, StepsAndSkews)
{
    struct Case
    {
        const char* id;
        float interval;
        float skew;
    };
    const Case cases[] = {{"outputGain", 0.1f, 1.0f},  {"rearHighCut", 1.0f, 1.17924964f},
                          {"hfCut", 1.0f, 1.0f},       {"lfePhase", 1.0f, 1.0f},
                          {"directWidth", 0.1f, 1.0f}, {"anchorTrim", 0.1f, 1.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        const auto& range = param(c.id).getNormalisableRange();
        EXPECT_FLOAT_EQ(range.interval, c.interval);
        EXPECT_FLOAT_EQ(range.skew, c.skew);
    }
    // The high-cut skew puts 12 kHz at mid-travel.
    EXPECT_NEAR(param("rearHighCut").convertFrom0to1(0.5f), 12000.0f, 1.0f);
}

TEST_F(ParameterSet, NumberForms)
{
    struct Case
    {
        const char* id;
        float plain;
        const char* text;
    };
    const Case cases[] = {
        {"outputGain", -24.0f, "-24.0"},  {"outputGain", -23.9f, "-23.9"},
        {"auxLfeTrim", -24.0f, "-24.0"},  {"outputGain", -23.8f, "-23.8"},
        {"outputGain", 2.5f, "2.5"},      {"outputGain", 0.0f, "0.0"},
        {"lfeGain", -10.0f, "-10.0"},     {"binauralComp", 0.1f, "0.1 dB"},
        {"binauralComp", 2.0f, "2.0 dB"}, {"anchorTrim", -0.5f, "-0.5 dB"},
        {"anchorTrim", 1.5f, "+1.5 dB"},  {"lowAnchor", 120.0f, "120 Hz"},
        {"lowAnchor", 300.0f, "300 Hz"},  {"directWidth", 25.0f, "25 %"},
        {"hfCut", 4000.0f, "4.0 kHz"},    {"lfeLpf", 40.0f, "40 Hz"},
        {"lfePhase", 180.0f, "180 deg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textFor(c.id, c.plain), c.text) << c.id << " at " << c.plain;
}

TEST_F(ParameterSet, TypedValues)
{
    struct Case
    {
        const char* id;
        const char* text;
        float plain;
    };
    const Case cases[] = {
        {"rearHighCut", "12 kHz", 12000},
        {"rearHighCut", "12khz", 12000},
        {"rearHighCut", "12000", 12000},
        {"rearHighCut", " 12,5 KHZ ", 12500},
        {"rearHighCut", "500", 2000},
        {"heightHighCut", "18000 Hz", 18000},
        {"lowAnchor", "off", 0},
        {"lowAnchor", "OFF", 0},
        {"lowAnchor", "", 0},
        {"lowAnchor", "on", 200},
        {"lowAnchor", "30", 80},
        {"lowAnchor", "150hz", 150},
        {"lowAnchor", "500 Hz", 300},
        {"anchorTrim", "-1.5 dB", -1.5f},
        {"anchorTrim", "-7", -3},
        {"anchorTrim", "+5", 3},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(parse(c.id, c.text), c.plain, 1e-3f) << c.id << " <- '" << c.text << "'";
}

// Every number family refuses a text that reads as no finite number, whatever its spelling;
// a finite number beyond the range is only clamped.
TEST_F(ParameterSet, TypedNonFiniteNumbersAreRefused)
{
    const char* families[] = {"separation", "outputGain", "rearHighCut", "binauralComp",
                              "lfePhase",   "lowAnchor",  "anchorTrim"};
    const char* refused[] = {"nan",      "NaN",       "-nan",    "inf",      "+inf",  "-INF",
                             "Infinity", "-infinity", "inf kHz", " nan Hz ", "1e999", "-1e400 dB"};
    for (const auto* id : families)
    {
        for (const auto* text : refused)
            EXPECT_FALSE(skyfold::ui::normalisedForText(param(id), text))
                << id << " <- '" << text << "'";
        const auto huge = skyfold::ui::normalisedForText(param(id), "1e30");
        ASSERT_TRUE(huge) << id;
        EXPECT_EQ(*huge, 1.0f) << id;
        const auto typed = skyfold::ui::normalisedForText(param(id), "2");
        ASSERT_TRUE(typed) << id;
        EXPECT_EQ(*typed, param(id).getValueForText("2")) << id;
    }
}

TEST_F(ParameterSet, LowAnchorHasAnOffZoneThenWholeHertz)
{
    auto& anchor = param("lowAnchor");
    EXPECT_EQ(anchor.convertFrom0to1(0.0f), 0.0f);
    EXPECT_EQ(anchor.convertFrom0to1(0.15f), 0.0f);
    EXPECT_EQ(anchor.getText(0.15f, 16), "OFF");
    EXPECT_FLOAT_EQ(anchor.convertFrom0to1(1.0f), 300.0f);
    for (float n = 0.151f; n <= 1.0f; n += 0.0137f)
        EXPECT_GE(anchor.convertFrom0to1(n), 80.0f) << n;

    // The lowest frequency must survive the trip through the host's normalised value.
    EXPECT_EQ(anchor.getText(anchor.getValueForText("80 Hz"), 16), "80 Hz");
    EXPECT_GT(anchor.convertTo0to1(80.0f), 0.15f);

    EXPECT_FLOAT_EQ(anchor.convertTo0to1(39.0f), 0.0f);
    EXPECT_FLOAT_EQ(anchor.convertTo0to1(60.0f), 0.15f);
    EXPECT_FLOAT_EQ(anchor.convertTo0to1(300.0f), 1.0f);
    EXPECT_FLOAT_EQ(anchor.convertTo0to1(800.0f), 1.0f);

    const auto& range = anchor.getNormalisableRange();
    EXPECT_EQ(range.snapToLegalValue(39.0f), 0.0f);
    EXPECT_EQ(range.snapToLegalValue(50.0f), 80.0f);
    EXPECT_EQ(range.snapToLegalValue(150.5f), 151.0f);
    EXPECT_EQ(range.snapToLegalValue(999.0f), 300.0f);
}

TEST(PresetChoices, CustomThenTheTenFactoryPresets)
{
    const juce::StringArray expected{
        "Custom",        "Music Bed 7.1.4",      "Vocal Upfront", "Wide Cinematic",
        "Ambient Bloom", "Orchestral Hall",      "Height Lift",   "Object Split (Unity)",
        "LFE Split 80",  "LFE Off (Full Range)", "Broadcast Safe"};
    EXPECT_EQ(skyfold::plugin::presetChoices(), expected);
    EXPECT_EQ(skyfold::plugin::factoryPreset(0), nullptr);
    EXPECT_EQ(skyfold::plugin::factoryPreset(11), nullptr);
    ASSERT_NE(skyfold::plugin::factoryPreset(10), nullptr);
    EXPECT_STREQ(skyfold::plugin::factoryPreset(10)->name, "Broadcast Safe");
}

TEST(BedChannelNames, TablesByChannelCount)
{
    struct Case
    {
        int channels;
        int index;
        const char* label;
    };
    const Case cases[] = {{1, 0, "M"},    {1, 1, ""},    {2, 1, "R"},     {2, 2, ""},
                          {6, 4, "Ls"},   {6, 3, "LFE"}, {8, 7, "Rrs"},   {10, 8, "Ltm"},
                          {12, 8, "Ltf"}, {7, 8, "Ltf"}, {16, 11, "Rtr"}, {16, 12, ""},
                          {0, 0, "L"},    {-3, 2, "C"},  {12, -1, ""}};
    for (const auto& c : cases)
        EXPECT_STREQ(skyfold::plugin::outputChannelName(c.channels, c.index), c.label)
            << c.channels << " channels, index " << c.index;
}

} // namespace
