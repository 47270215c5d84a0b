#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace skyfold::test;

namespace
{

// Plain values that differ from the defaults; every other parameter holds its default.
using Values = std::map<std::string, float>;

// A blob saved by an earlier release, what it must restore to, and what the other slot holds.
struct SavedState
{
    const char* file;
    bool detailView;
    int activeSlot;
    bool otherSlotValid;
    Values live;
    Values otherSlot; // live values after switching to the other slot
};

const Values heightLiftInB{{"preset", 6},         {"separation", 35},    {"transientSens", 65},
                           {"decorrelation", 70}, {"onPhase", 55},       {"offPhase", 45},
                           {"heightRear", 100},   {"surroundLevel", 70}, {"heightHighCut", 18000},
                           {"outputGain", -3.5f}, {"lowAnchor", 120},    {"bypass", 1},
                           {"monitor", 3}};

const Values wideCinematicInA{
    {"preset", 3},          {"centerMode", 1},
    {"separation", 55},     {"transientSens", 55},
    {"decorrelation", 75},  {"directWidth", 45},
    {"onPhase", 10},        {"offPhase", 55},
    {"heightRear", 85},     {"ambienceLevel", 115},
    {"surroundLevel", 90},  {"rearLevel", 85},
    {"rearHighCut", 18000}, {"heightHighCut", 17000},
    {"lfeLpf", 70},         {"outputGain", -3.5f},
    {"lowAnchor", 120},     {"bypass", 1}}; // "bypass" stays live across the switch

const Values customInA{
    {"kill", 1},           {"centerMode", 2},     {"lfeMode", 2},          {"anchorTarget", 1},
    {"rearHighCut", 9000}, {"anchorTrim", -1.5f}, {"binauralGuard", 42.5f}};

const SavedState savedStates[] = {
    {"defaults-detail.bin", true, 0, false, {}, {}},
    {"presets-in-both-slots.bin", false, 1, true, heightLiftInB, wideCinematicInA},
    {"custom-a-defaults-b.bin", false, 0, true, customInA, {}},
};

juce::MemoryBlock load(const char* file)
{
    juce::MemoryBlock blob;
    juce::File(SKYFOLD_TEST_DATA_DIR).getChildFile("state").getChildFile(file).loadFileAsData(blob);
    return blob;
}

void expectValues(Processor& processor, const Values& differing)
{
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p);
        const auto id = ranged->paramID.toStdString();
        const auto found = differing.find(id);
        const float expected = found != differing.end()
                                   ? found->second
                                   : ranged->convertFrom0to1(ranged->getDefaultValue());
        EXPECT_NEAR(plainValue(processor, id.c_str()), expected, 1.0e-3f) << id;
    }
}

} // namespace

TEST(SavedStateCompatibility, BlobsFromEarlierReleasesRestoreToTheirValues)
{
    for (const auto& saved : savedStates)
    {
        SCOPED_TRACE(saved.file);
        const auto blob = load(saved.file);
        ASSERT_GT(blob.getSize(), 9u);

        Processor processor;
        restoreState(processor, blob);
        EXPECT_EQ(processor.isUiExpanded(), saved.detailView);
        const auto slots = processor.getSlots();
        EXPECT_EQ(slots.activeSlot(), saved.activeSlot);
        EXPECT_TRUE(slots.isValid(saved.activeSlot));
        EXPECT_EQ(slots.isValid(1 - saved.activeSlot), saved.otherSlotValid);
        expectValues(processor, saved.live);

        pumpMessages(200); // a stored preset stays named and unapplied
        expectValues(processor, saved.live);

        processor.selectSlot(1 - saved.activeSlot);
        expectValues(processor, saved.otherSlotValid ? saved.otherSlot : saved.live);
    }
}
