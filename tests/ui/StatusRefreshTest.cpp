#include "ChoiceSegment.h"
#include "PluginEditor.h"
#include "ProgrammeFeed.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
juce::String utf8(const char* text)
{
    return juce::String(juce::CharPointer_UTF8(text));
}

struct StatusRefreshTest : ::testing::Test
{
    void setBed(int channels)
    {
        auto layout = processor.getBusesLayout();
        layout.outputBuses.getReference(0) = channels > 0
                                                 ? juce::AudioChannelSet::discreteChannels(channels)
                                                 : juce::AudioChannelSet::disabled();
        ASSERT_TRUE(processor.setBusesLayout(layout)) << channels;
    }

    void set(const char* id, float plain) { processor.setParameterValue(id, plain); }

    juce::TextButton& firstMonitorSegment(QuillmoorSkyfoldEditor& editor)
    {
        return dynamic_cast<qmui::ChoiceSegment&>(*editor.findControl("monitor")).getSegment(0);
    }

    QuillmoorSkyfoldProcessor processor;
};

// Before any block the bed is the host's current layout; the names follow it.
TEST_F(StatusRefreshTest, TaglineAndMonitorSegmentNameTheHostBed)
{
    struct Case
    {
        int channels;
        const char* tagline;
        const char* segment;
    };
    const Case cases[] = {
        {12, "Stereo · 7.1.4 bed + objects", "7.1.4 BED"},
        {6, "Stereo · 5.1 bed + objects", "5.1 BED"},
        {16, "Stereo · bed + objects", "BED"},
        {2, "Stereo · bed + objects", "BED"},
        {0, "Stereo · bed + objects", "BED"},
    };
    for (const auto& c : cases)
    {
        setBed(c.channels);
        QuillmoorSkyfoldEditor editor(processor);
        editor.refresh();
        EXPECT_EQ(editor.getBrandPanel().getProduct().tagline, utf8(c.tagline)) << c.channels;
        EXPECT_EQ(firstMonitorSegment(editor).getButtonText(), c.segment) << c.channels;
        EXPECT_EQ(editor.getStatus().bedChannels, c.channels);
    }
}

TEST_F(StatusRefreshTest, StemListFollowsTheParametersWhateverTheBuses)
{
    uitest::ProgrammeFeed feed(processor, 12, false); // aux buses disabled
    QuillmoorSkyfoldEditor editor(processor);
    set("stemMode", 1.0f);
    set("excludeDirect", 1.0f);
    set("excludeAmbience", 0.0f);
    set("excludeLfe", 1.0f);
    editor.refresh();
    EXPECT_TRUE(editor.getStatus().stemsToAux);
    EXPECT_EQ(editor.getStatus().stemList, "DIRECT / LFE");

    set("stemMode", 0.0f);
    editor.refresh();
    EXPECT_FALSE(editor.getStatus().stemsToAux);
    EXPECT_EQ(editor.getStatus().stemList, "");
}

TEST_F(StatusRefreshTest, RestoredSlotLightsTheOtherButtonWithinOneTick)
{
    QuillmoorSkyfoldEditor editor(processor);
    ASSERT_TRUE(editor.getTopBar().aButton.getToggleState());

    QuillmoorSkyfoldProcessor other;
    other.selectSlot(1);
    juce::MemoryBlock blob;
    other.getStateInformation(blob);
    processor.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));

    editor.refresh();
    EXPECT_FALSE(editor.getTopBar().aButton.getToggleState());
    EXPECT_TRUE(editor.getTopBar().bButton.getToggleState());
}

// In a steady state the segment keeps its text and is not laid out again; a new bed is.
TEST_F(StatusRefreshTest, SteadyStateLeavesTheMonitorSegmentAlone)
{
    QuillmoorSkyfoldEditor editor(processor);
    editor.refresh();
    auto& first = firstMonitorSegment(editor);
    const auto laidOut = first.getBounds();
    first.setBounds(laidOut.withWidth(3));
    editor.refresh();
    editor.refresh();
    EXPECT_EQ(first.getWidth(), 3);

    setBed(6);
    editor.refresh();
    EXPECT_EQ(first.getButtonText(), "5.1 BED");
    EXPECT_NE(first.getWidth(), 3);
}
} // namespace
