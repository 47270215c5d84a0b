#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace skyfold::test;

namespace
{

float slotValue(const skyfold::plugin::ABState& slots, int index, const juce::String& id)
{
    for (const auto& [slotId, value] : slots.slot(index))
        if (slotId == id)
            return value;
    ADD_FAILURE() << "no " << id << " in slot " << index;
    return -1.0f;
}

} // namespace

TEST(ABSlots, FirstChoiceOfBCopiesAAndMovesNoParameter)
{
    Processor processor;
    setPlain(processor, "separation", 12.0f);
    setPlain(processor, "kill", 1.0f);
    HostRecorder host(processor);

    processor.selectSlot(1);
    EXPECT_TRUE(host.changes.empty());

    const auto slots = processor.getSlots();
    EXPECT_EQ(slots.activeSlot(), 1);
    ASSERT_TRUE(slots.isValid(0));
    ASSERT_TRUE(slots.isValid(1));
    EXPECT_EQ(slots.slot(1), slots.slot(0));
    ASSERT_EQ(slots.slot(0).size(), 47u);
    EXPECT_EQ(slots.slot(0).front().first, "preset");
    for (const auto& pair : slots.slot(0))
        EXPECT_NE(pair.first, "bypass");
    EXPECT_FLOAT_EQ(slotValue(slots, 0, "separation"),
                    parameter(processor, "separation").convertTo0to1(12.0f));
}

TEST(ABSlots, ChoosingTheActiveSlotDoesNothingNotEvenCapture)
{
    Processor processor;
    processor.selectSlot(0);
    EXPECT_FALSE(processor.getSlots().isValid(0));

    processor.selectSlot(1);
    const auto stored = processor.getSlots().slot(1);
    setPlain(processor, "separation", 80.0f);
    HostRecorder host(processor);
    processor.selectSlot(1);
    EXPECT_TRUE(host.changes.empty());
    EXPECT_EQ(processor.getSlots().slot(1), stored);
}

TEST(ABSlots, SwitchingRecallsEachSlotWithGesturesAndKeepsBypassLive)
{
    Processor processor;
    setPlain(processor, "separation", 10.0f);
    processor.selectSlot(1);
    setPlain(processor, "separation", 90.0f);
    setPlain(processor, "lowAnchor", 150.0f);
    setPlain(processor, "bypass", 1.0f);

    HostRecorder host(processor);
    processor.selectSlot(0);
    EXPECT_EQ(plainValue(processor, "separation"), 10.0f);
    EXPECT_EQ(plainValue(processor, "lowAnchor"), 0.0f);
    EXPECT_EQ(plainValue(processor, "bypass"), 1.0f);
    EXPECT_EQ(host.changedIds(), (std::vector<juce::String>{"separation", "lowAnchor"}));
    EXPECT_EQ(host.gestureBegins, 2);
    EXPECT_EQ(host.gestureEnds, 2);

    setPlain(processor, "bypass", 0.0f);
    processor.selectSlot(1);
    EXPECT_EQ(plainValue(processor, "separation"), 90.0f);
    EXPECT_EQ(plainValue(processor, "lowAnchor"), 150.0f);
    EXPECT_EQ(plainValue(processor, "bypass"), 0.0f);
}

TEST(ABSlots, CopyThenSwitchChangesNothing)
{
    Processor processor;
    processor.selectSlot(1);
    setPlain(processor, "separation", 77.0f);
    setPlain(processor, "monitor", 3.0f);

    HostRecorder host(processor);
    processor.copyActiveSlotToOther();
    EXPECT_EQ(processor.getSlots().slot(0), processor.getSlots().slot(1));
    processor.selectSlot(0);
    processor.selectSlot(1);
    EXPECT_TRUE(host.changes.empty());
    EXPECT_EQ(processor.getActiveSlot(), 1);
}

// A slot remembers the "preset" it was stored with; recalling it must not write that preset
// over the recalled values.
TEST(ABSlots, RecallKeepsTheSlotsValuesWhateverPresetItNames)
{
    Processor processor;
    setPlain(processor, "preset", 3.0f);
    pumpMessages(150);
    ASSERT_EQ(plainValue(processor, "separation"), 55.0f);

    setPlain(processor, "separation", 99.0f); // stored in A before the poll sees it
    processor.selectSlot(1);
    setPlain(processor, "preset", 6.0f);
    pumpMessages(150);
    ASSERT_EQ(plainValue(processor, "onPhase"), 55.0f);
    ASSERT_EQ(plainValue(processor, "separation"), 35.0f);

    processor.selectSlot(0);
    EXPECT_EQ(plainValue(processor, "preset"), 3.0f);
    pumpMessages(250);
    EXPECT_EQ(plainValue(processor, "separation"), 99.0f);
    EXPECT_EQ(plainValue(processor, "onPhase"), 10.0f);
    // A's values no longer match "Wide Cinematic".
    EXPECT_EQ(plainValue(processor, "preset"), 0.0f);

    // B still matches "Height Lift", so it keeps the name.
    processor.selectSlot(1);
    pumpMessages(250);
    EXPECT_EQ(plainValue(processor, "preset"), 6.0f);
    EXPECT_EQ(plainValue(processor, "separation"), 35.0f);
}
