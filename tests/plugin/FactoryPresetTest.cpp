#include "Parameters.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <thread>

using namespace skyfold::test;

namespace
{

// What each factory preset ("preset" items 1 … 10, in columns) must leave in the 26 parameters
// it writes: plain values, booleans as 0 / 1, choices and "lfeSlope" as item indices.
struct PresetRow
{
    const char* id;
    std::array<float, skyfold::plugin::numFactoryPresets> values;
};

// clang-format off
const PresetRow presetRows[] = {
    {"centerMode",         {0, 1, 1, 0, 2, 0, 0, 0, 0, 0}},
    {"lfeMode",            {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"compatibility",      {0, 1, 0, 0, 1, 0, 0, 0, 0, 1}},
    {"stemMode",           {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"dropVox",            {0, 1, 0, 0, 0, 0, 0, 0, 0, 1}},
    {"verticalLfeExclude", {1, 1, 1, 1, 1, 1, 1, 1, 0, 1}},
    {"excludeDirect",      {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"excludeAmbience",    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"excludeLfe",         {1, 1, 1, 1, 1, 1, 1, 1, 0, 1}},
    {"separation",         {32, 24, 55, 72, 50, 35, 45, 30, 35, 18}},
    {"transientSens",      {60, 75, 55, 40, 50, 65, 60, 60, 60, 80}},
    {"decorrelation",      {62, 55, 75, 85, 70, 70, 65, 60, 60, 45}},
    {"microPunch",         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"directWidth",        {20, 12, 45, 35, 30, 25, 20, 15, 20, 10}},
    {"onPhase",            {0, 0, 10, 25, 15, 55, 0, 0, 0, 0}},
    {"offPhase",           {28, 20, 55, 70, 45, 45, 40, 25, 30, 14}},
    {"heightRear",         {65, 55, 85, 90, 85, 100, 70, 60, 65, 40}},
    {"ambienceLevel",      {100, 90, 115, 120, 105, 100, 100, 100, 100, 85}},
    {"surroundLevel",      {70, 60, 90, 95, 80, 70, 75, 70, 75, 55}},
    {"rearLevel",          {60, 55, 85, 90, 80, 70, 70, 60, 70, 50}},
    {"rearHighCut",        {16000, 14000, 18000, 15000, 17000, 16000, 16000, 16000, 16000, 14000}},
    {"heightHighCut",      {16000, 14000, 17000, 13000, 16000, 18000, 16000, 16000, 16000, 14000}},
    {"lfeLpf",             {80, 90, 70, 90, 60, 80, 80, 80, 80, 100}},
    {"lfeGain",            {-10, -10, -10, -10, -10, -10, -10, -10, -10, -10}},
    {"lfePhase",           {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"lfeSlope",           {1, 1, 1, 0, 1, 1, 1, 1, 1, 1}},
};
// clang-format on

bool writtenByPresets(const juce::String& id)
{
    return std::any_of(std::begin(presetRows), std::end(presetRows),
                       [&](const PresetRow& row) { return id == row.id; });
}

bool holdsPreset(Processor& processor, int presetIndex)
{
    return std::all_of(std::begin(presetRows), std::end(presetRows),
                       [&](const PresetRow& row)
                       {
                           const float expected =
                               row.values[static_cast<std::size_t>(presetIndex - 1)];
                           return std::abs(plainValue(processor, row.id) - expected) < 0.01f;
                       });
}

void choosePreset(Processor& processor, int presetIndex)
{
    setPlain(processor, "preset", static_cast<float>(presetIndex));
}

} // namespace

TEST(FactoryPresets, EachPresetWritesItsValuesAndLeavesTheOtherParametersAlone)
{
    for (int index = 1; index <= skyfold::plugin::numFactoryPresets; ++index)
    {
        SCOPED_TRACE(skyfold::plugin::presetChoices()[index]);
        Processor processor;
        std::vector<float> before;
        for (auto* p : processor.getParameters())
            if (p != &parameter(processor, "preset"))
                p->setValueNotifyingHost(0.37f);
        before = normalisedValues(processor);

        choosePreset(processor, index);
        ASSERT_TRUE(pumpMessagesUntil([&] { return holdsPreset(processor, index); }, 1000));

        for (const auto& row : presetRows)
            EXPECT_NEAR(plainValue(processor, row.id),
                        row.values[static_cast<std::size_t>(index - 1)], 0.01f)
                << row.id;
        EXPECT_EQ(parameter(processor, "lfeSlope").getCurrentValueAsText(),
                  index == 4 ? "12 dB/oct" : "24 dB/oct");

        const auto after = normalisedValues(processor);
        int untouched = 0;
        for (int i = 0; i < static_cast<int>(after.size()); ++i)
        {
            const auto& id =
                dynamic_cast<juce::RangedAudioParameter*>(processor.getParameters()[i])->paramID;
            if (id == "preset" || writtenByPresets(id))
                continue;
            ++untouched;
            EXPECT_EQ(after[static_cast<std::size_t>(i)], before[static_cast<std::size_t>(i)])
                << id;
        }
        EXPECT_EQ(untouched, 21); // with "preset" itself, the 22 a preset never writes
        EXPECT_EQ(plainValue(processor, "preset"), index);
    }
}

TEST(FactoryPresets, OnlyValuesThatMoveAreSentAndCustomWritesNothing)
{
    Processor processor;
    int moving = 0;
    for (const auto& row : presetRows)
    {
        auto& p = parameter(processor, row.id);
        moving += std::abs(p.getValue() - p.convertTo0to1(row.values[0])) > 1.0e-6f ? 1 : 0;
    }
    ASSERT_GT(moving, 0);
    ASSERT_LT(moving, 26); // the defaults already hold some of "Music Bed 7.1.4"

    HostRecorder host(processor);
    processor.applyFactoryPreset(1);
    EXPECT_EQ(static_cast<int>(host.changes.size()), moving);
    EXPECT_EQ(host.gestureBegins, 0);

    host.clear();
    processor.applyFactoryPreset(1);
    EXPECT_TRUE(host.changes.empty());

    processor.applyFactoryPreset(0);
    processor.applyFactoryPreset(11);
    EXPECT_TRUE(host.changes.empty());

    choosePreset(processor, 1);
    pumpMessages(200);
    host.clear();
    const auto before = normalisedValues(processor);
    choosePreset(processor, 0);
    pumpMessages(200);
    EXPECT_EQ(host.changedIds(), std::vector<juce::String>{"preset"});
    auto after = normalisedValues(processor);
    after[0] = before[0];
    EXPECT_EQ(after, before);
}

// A host may set "preset" from any thread, telling the listeners or not; the preset is then
// written on the message thread, through the listener's request or the poll.
TEST(FactoryPresets, PresetSetOnAnotherThreadIsWrittenOnTheMessageThread)
{
    for (const bool notifyListeners : {true, false})
    {
        SCOPED_TRACE(notifyListeners ? "listener" : "poll");
        Processor processor;
        HostRecorder host(processor);
        auto& preset = parameter(processor, "preset");
        std::thread automation(
            [&]
            {
                const float value = preset.convertTo0to1(4.0f);
                if (notifyListeners)
                    preset.setValueNotifyingHost(value);
                else
                    preset.setValue(value);
            });
        automation.join();
        EXPECT_FALSE(holdsPreset(processor, 4));

        ASSERT_TRUE(pumpMessagesUntil([&] { return holdsPreset(processor, 4); }, 1000));
        const auto writes = std::count_if(host.changes.begin(), host.changes.end(),
                                          [](const auto& c) { return c.id != "preset"; });
        EXPECT_GT(writes, 0);
        for (const auto& change : host.changes)
            EXPECT_EQ(change.onMessageThread, change.id != "preset") << change.id;
    }
}

// The audio thread may set "preset" while the message thread's poll is between applying what had
// arrived and looking for edits: the new preset is applied at the next poll, not taken for an
// edit of the one before (which would drop the host's choice back to "Custom").
TEST(FactoryPresets, APresetArrivingDuringThePollIsAppliedNotTakenForAnEdit)
{
    Processor processor;
    skyfold::plugin::PresetManager presets(processor.parameters);
    auto& preset = parameter(processor, "preset");
    // As the poll reads it: the parameter itself, which the host set without telling anyone.
    const auto selected = [&] { return preset.convertFrom0to1(preset.getValue()); };
    preset.setValue(preset.convertTo0to1(3.0f));
    presets.poll();
    ASSERT_TRUE(holdsPreset(processor, 3));

    presets.applyArrived(); // the poll's first step: nothing new yet
    preset.setValue(preset.convertTo0to1(5.0f));
    presets.returnToCustomIfEdited(); // its second
    EXPECT_EQ(selected(), 5.0f);
    presets.poll();
    EXPECT_TRUE(holdsPreset(processor, 5));
    EXPECT_EQ(selected(), 5.0f);
}

TEST(FactoryPresets, EditingAWrittenValueReturnsTheSelectorToCustom)
{
    Processor processor;
    choosePreset(processor, 3);
    ASSERT_TRUE(pumpMessagesUntil([&] { return holdsPreset(processor, 3); }, 1000));
    HostRecorder host(processor);

    // Values a preset does not write, and the choice itself, keep the name.
    setPlain(processor, "outputGain", -6.0f);
    pumpMessages(250);
    EXPECT_EQ(plainValue(processor, "preset"), 3.0f);

    host.clear();
    const auto before = normalisedValues(processor);
    setPlain(processor, "separation", 90.0f);
    ASSERT_TRUE(pumpMessagesUntil([&] { return plainValue(processor, "preset") == 0.0f; }, 1000));
    pumpMessages(100);
    EXPECT_EQ(host.changedIds(), (std::vector<juce::String>{"separation", "preset"}));
    EXPECT_EQ(plainValue(processor, "separation"), 90.0f);

    // Choosing the same preset again now writes it once more.
    choosePreset(processor, 3);
    ASSERT_TRUE(pumpMessagesUntil([&] { return holdsPreset(processor, 3); }, 1000));
    EXPECT_EQ(normalisedValues(processor), before);
}
