#include "BedNameCases.h"
#include "ChoiceSegment.h"
#include "PluginEditor.h"
#include "ProgrammeFeed.h"
#include "StatusText.h"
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
        layout.outputBuses.getReference(0) = juce::AudioChannelSet::discreteChannels(channels);
        ASSERT_TRUE(processor.setBusesLayout(layout)) << channels;
    }

    void set(const char* id, float plain) { processor.setParameterValue(id, plain); }

    juce::TextButton& firstMonitorSegment(skyfold::plugin::QuillmoorSkyfoldEditor& editor)
    {
        return dynamic_cast<skyfold::ui::ChoiceSegment&>(*editor.findControl("monitor"))
            .getSegment(0);
    }

    skyfold::plugin::QuillmoorSkyfoldProcessor processor;
};

// Before any block the bed is the host's current layout; the names follow it.
TEST_F(StatusRefreshTest, TaglineAndMonitorSegmentNameTheHostBed)
{
    for (const auto& c : uitest::kBedNameCases)
    {
        if (c.channels == 0)
            continue; // the processor refuses a layout without a bed
        setBed(c.channels);
        skyfold::plugin::QuillmoorSkyfoldEditor editor(processor);
        editor.refresh();
        EXPECT_EQ(editor.getBrandPanel().getProduct().tagline, utf8(c.tagline)) << c.channels;
        EXPECT_EQ(firstMonitorSegment(editor).getButtonText(), c.segment) << c.channels;
        EXPECT_EQ(editor.getStatus().bedChannels, c.channels);
    }
}

TEST_F(StatusRefreshTest, StemListFollowsTheParametersWhateverTheBuses)
{
    uitest::ProgrammeFeed feed(processor, 12, false); // aux buses disabled
    skyfold::plugin::QuillmoorSkyfoldEditor editor(processor);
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
    skyfold::plugin::QuillmoorSkyfoldEditor editor(processor);
    ASSERT_TRUE(editor.getTopBar().aButton.getToggleState());

    skyfold::plugin::QuillmoorSkyfoldProcessor other;
    other.selectSlot(1);
    juce::MemoryBlock blob;
    other.getStateInformation(blob);
    processor.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));

    editor.refresh();
    EXPECT_FALSE(editor.getTopBar().aButton.getToggleState());
    EXPECT_TRUE(editor.getTopBar().bButton.getToggleState());
}

// Published verdicts and "bypass" as the top bar shows them.
TEST_F(StatusRefreshTest, TopBarQcTextAndWarning)
{
    struct Case
    {
        bool signal, inRange, bypass;
        const char* text;
        bool warning;
    };
    const Case cases[] = {
        {true, true, false, "DOWNMIX QC: IN RANGE", false},
        {true, false, false, "DOWNMIX QC: CHECK", true},
        {false, true, false, "DOWNMIX QC: —", false},
        {true, false, true, "", true}, // hidden while bypassed, the warning kept
        {true, false, false, "DOWNMIX QC: CHECK", true},
    };
    skyfold::plugin::QuillmoorSkyfoldEditor editor(processor);
    for (const auto& c : cases)
    {
        auto frame = processor.published.frame.read();
        frame.signalPresent = c.signal;
        frame.foldInRange = c.inRange;
        processor.published.frame.publish(frame);
        set("bypass", c.bypass ? 1.0f : 0.0f);
        editor.refresh();
        EXPECT_EQ(editor.getTopBar().getStatusText(), utf8(c.text));
        EXPECT_EQ(editor.getTopBar().isWarning(), c.warning) << c.text;
    }
}

// The real analysis: music, then a second of digital silence.
TEST_F(StatusRefreshTest, SilenceAfterMusicTurnsTheQcToADash)
{
    uitest::ProgrammeFeed feed(processor);
    skyfold::plugin::QuillmoorSkyfoldEditor editor(processor);
    feed.play(1.0);
    editor.refresh();
    EXPECT_EQ(editor.getTopBar().getStatusText(), "DOWNMIX QC: IN RANGE");
    EXPECT_TRUE(editor.getStatus().frame.signalPresent);
    EXPECT_GT(editor.getStatus().frame.outputPeakDb[0], -30.0f);

    feed.silence(1.1);
    editor.refresh();
    EXPECT_EQ(editor.getTopBar().getStatusText(), utf8("DOWNMIX QC: —"));
    EXPECT_FALSE(editor.getTopBar().isWarning());
    EXPECT_FALSE(editor.getStatus().frame.signalPresent);
}

TEST_F(StatusRefreshTest, InputClipStaysUntilTheEngineIsReset)
{
    uitest::ProgrammeFeed feed(processor);
    skyfold::plugin::QuillmoorSkyfoldEditor editor(processor);
    feed.play(0.2, 3.0f);
    feed.play(0.5, 0.25f);
    editor.refresh();
    EXPECT_STREQ(skyfold::ui::clipWarningText(editor.getStatus()), "CLIP IN");

    processor.prepareToPlay(48000.0, uitest::ProgrammeFeed::blockSize);
    feed.play(0.2, 0.25f);
    editor.refresh();
    EXPECT_EQ(skyfold::ui::clipWarningText(editor.getStatus()), nullptr);
}

TEST_F(StatusRefreshTest, FooterShowsTheHostRate)
{
    const std::pair<double, const char*> cases[] = {
        {44100.0, "7.1.4  ·  44.1 kHz  ·  12 ch out"},
        {48000.0, "7.1.4  ·  48.0 kHz  ·  12 ch out"},
        {96000.0, "7.1.4  ·  96.0 kHz  ·  12 ch out"},
    };
    for (const auto& [rate, footer] : cases)
    {
        uitest::ProgrammeFeed feed(processor, 12, true, rate);
        skyfold::plugin::QuillmoorSkyfoldEditor editor(processor);
        feed.play(0.05);
        editor.refresh();
        EXPECT_EQ(skyfold::ui::footerText(editor.getStatus()), utf8(footer));
    }
}

TEST_F(StatusRefreshTest, PublishedBedWidthWinsOverTheCurrentLayout)
{
    uitest::ProgrammeFeed feed(processor, 6);
    feed.play(0.05);
    setBed(12); // not yet heard by a block
    skyfold::plugin::QuillmoorSkyfoldEditor editor(processor);
    editor.refresh();
    EXPECT_EQ(editor.getStatus().bedChannels, 6);
    EXPECT_EQ(firstMonitorSegment(editor).getButtonText(), "5.1 BED");
    EXPECT_EQ(editor.getStatus().frame.outputPeakDb[6], -200.0f);
    EXPECT_GT(editor.getStatus().frame.outputPeakDb[0], -60.0f);
}

// In a steady state the segment keeps its text and is not laid out again; a new bed is.
TEST_F(StatusRefreshTest, SteadyStateLeavesTheMonitorSegmentAlone)
{
    skyfold::plugin::QuillmoorSkyfoldEditor editor(processor);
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
