#include "StatusText.h"
#include "BedNameCases.h"
#include "StatusState.h"

#include <gtest/gtest.h>

namespace
{
const juce::String utf8(const char* text)
{
    return juce::String(juce::CharPointer_UTF8(text));
}

TEST(StatusText, BedLayoutNamesByChannelCount)
{
    const std::pair<int, const char*> cases[] = {
        {1, "Mono"},   {2, "Stereo"}, {6, "5.1"},  {8, "7.1"}, {10, "7.1.2"}, {12, "7.1.4"},
        {14, "7.1.6"}, {0, "Bed"},    {-1, "Bed"}, {4, "Bed"}, {16, "Bed"},
    };
    for (const auto& [channels, name] : cases)
        EXPECT_EQ(skyfold::ui::bedLayoutName(channels), name) << channels;
}

// Tagline and "monitor" segment text follow the bed the host actually gives.
TEST(StatusText, TaglineAndMonitorSegmentFollowTheBed)
{
    for (const auto& c : uitest::kBedNameCases)
    {
        EXPECT_EQ(skyfold::ui::taglineFor(c.channels), utf8(c.tagline)) << c.channels;
        EXPECT_EQ(skyfold::ui::monitorSegmentText(skyfold::ui::monitorBedLabelFor(c.channels)),
                  c.segment)
            << c.channels;
    }
}

TEST(StatusText, BedChannelsFallBackToTheMainBusBeforeTheFirstBlock)
{
    EXPECT_EQ(skyfold::ui::displayedBedChannels(6, 12), 6);
    EXPECT_EQ(skyfold::ui::displayedBedChannels(0, 6), 6);
    EXPECT_EQ(skyfold::ui::displayedBedChannels(0, 0), 0);
}

TEST(StatusText, StemListNamesWhatTheParametersAskFor)
{
    struct Case
    {
        skyfold::ui::StatusParameters p;
        bool toAux;
        const char* list;
    };
    const Case cases[] = {
        {{1.0f, 1.0f, 0.0f, 1.0f, 0.0f}, true, "DIRECT / LFE"},
        {{1.0f, 1.0f, 1.0f, 1.0f, 0.0f}, true, "DIRECT / AMBIENCE / LFE"},
        {{0.5f, 0.0f, 1.0f, 0.0f, 0.0f}, true, "AMBIENCE"},
        {{1.0f, 0.5f, 0.0f, 0.0f, 0.0f}, false, ""}, // 0.5 is not above the threshold
        {{0.0f, 1.0f, 1.0f, 1.0f, 0.0f}, false, ""}, // full bed keeps every stem in
        {{}, false, ""},                             // nothing in the tree
    };
    for (const auto& c : cases)
    {
        const auto stems = skyfold::ui::stemsLeftOutOfBed(c.p);
        EXPECT_EQ(stems.toAux, c.toAux) << c.list;
        EXPECT_EQ(stems.list, c.list);
    }
}

TEST(StatusText, TopBarQcStatus)
{
    const skyfold::ui::StatusParameters live{}, bypassed{0, 0, 0, 0, 1.0f};
    struct Case
    {
        const skyfold::ui::StatusParameters& p;
        bool signal, inRange;
        const char* text;
        bool warning;
    };
    const Case cases[] = {
        {live, true, true, "DOWNMIX QC: IN RANGE", false},
        {live, true, false, "DOWNMIX QC: CHECK", true},
        {live, false, false, "DOWNMIX QC: —", false},
        {live, false, true, "DOWNMIX QC: —", false},
        // Bypass hides the text but keeps the warning, so it shows again as soon as it is off.
        {bypassed, true, false, "", true},
        {bypassed, true, true, "", false},
    };
    for (const auto& c : cases)
    {
        const auto status = skyfold::ui::topBarQcStatus(c.p, c.signal, c.inRange);
        EXPECT_EQ(status.text, utf8(c.text));
        EXPECT_EQ(status.warning, c.warning) << c.text;
    }
}

TEST(StatusText, FooterNamesBedRateAndChannels)
{
    struct Case
    {
        double rate;
        int channels;
        const char* text;
    };
    const Case cases[] = {
        {48000.0, 12, "7.1.4  ·  48.0 kHz  ·  12 ch out"},
        {44100.0, 12, "7.1.4  ·  44.1 kHz  ·  12 ch out"},
        {96000.0, 6, "5.1  ·  96.0 kHz  ·  6 ch out"},
        {48000.0, 0, "Bed  ·  48.0 kHz  ·  0 ch out"},
        {48000.0, 16, "Bed  ·  48.0 kHz  ·  16 ch out"},
    };
    for (const auto& c : cases)
    {
        skyfold::ui::StatusState s;
        s.hostSampleRate = c.rate;
        s.bedChannels = c.channels;
        EXPECT_EQ(skyfold::ui::footerText(s), utf8(c.text));
    }
}

TEST(StatusText, ClipWarningPrefersTheLatchedInput)
{
    skyfold::ui::StatusState s;
    EXPECT_EQ(skyfold::ui::clipWarningText(s), nullptr);
    s.frame.outputClipped = true;
    EXPECT_STREQ(skyfold::ui::clipWarningText(s), "CLIP OUT");
    s.frame.inputClipped = true;
    EXPECT_STREQ(skyfold::ui::clipWarningText(s), "CLIP IN");
    s.frame.outputClipped = false;
    EXPECT_STREQ(skyfold::ui::clipWarningText(s), "CLIP IN");
}

} // namespace
