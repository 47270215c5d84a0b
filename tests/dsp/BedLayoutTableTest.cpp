#include "BedLayouts.h"
#include "BedRouting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace
{

using skyfold::dsp::Speaker;

// The one table every part of the product reads bed layouts from: each speaker and each layout
// must be complete, or a host, a file or the status would be told something missing.
TEST(BedLayoutTable, EverySpeakerHasANameAFoldAndItsRow)
{
    std::set<std::string> names;
    for (int s = 0; s < skyfold::dsp::kSpeakers; ++s)
    {
        const auto& info = skyfold::dsp::speakerInfo(static_cast<Speaker>(s));
        EXPECT_EQ(static_cast<int>(info.speaker), s) << "rows out of order at " << s;
        ASSERT_NE(info.name, nullptr);
        EXPECT_TRUE(names.insert(info.name).second) << "two speakers called " << info.name;
        const bool silent = info.channel < 0 && info.speaker != Speaker::M &&
                            info.speaker != Speaker::Ls && info.speaker != Speaker::Rs &&
                            info.speaker != Speaker::Ltm && info.speaker != Speaker::Rtm;
        EXPECT_EQ(info.fold == skyfold::dsp::StereoFold::none, silent) << info.name;
        // Only the wide pair has no speaker of its own in a WAV channel mask.
        EXPECT_EQ(info.waveMask == 0, info.speaker == Speaker::Lw || info.speaker == Speaker::Rw)
            << info.name;
    }
}

TEST(BedLayoutTable, EveryLayoutHasANameServableSpeakersAndAMaskWhereWavCanNameThem)
{
    std::set<std::string> names;
    // These have a top-side pair beside the top-front one, or a wide pair: WAVE masks cannot
    // tell those speakers apart.
    const std::set<std::string> withoutMask{"Octagonal", "7.1.6", "9.1.6"};
    for (const auto& layout : skyfold::dsp::bedLayouts())
    {
        ASSERT_NE(layout.name, nullptr);
        SCOPED_TRACE(layout.name);
        EXPECT_TRUE(names.insert(layout.name).second) << "named twice";
        EXPECT_TRUE(skyfold::dsp::canServe(layout.bed()));
        for (int k = 0; k < layout.count; ++k)
            EXPECT_LT(static_cast<int>(layout.speakers[static_cast<std::size_t>(k)]),
                      skyfold::dsp::kSpeakers);
        const std::uint32_t mask = layout.waveMask();
        EXPECT_EQ(mask == 0, withoutMask.count(layout.name) == 1) << std::hex << mask;
        if (mask != 0)
        {
            EXPECT_EQ(__builtin_popcount(mask), layout.count);
        }
    }
}

// Everything the engine makes reaches a speaker in every layout, apart from the LFE in a bed
// without one; the engine's speakers a layout has play nothing but their own channel.
TEST(BedLayoutTable, EveryFrameChannelLandsSomewhere)
{
    for (const auto& layout : skyfold::dsp::bedLayouts())
    {
        SCOPED_TRACE(layout.name);
        const auto routing = skyfold::dsp::routeBed(layout.bed(), layout.count);
        std::array<int, skyfold::dsp::bed::kChannels> landings{};
        for (const auto& row : routing.rows)
        {
            for (std::size_t k = 0; k < row.numPlays; ++k)
                ++landings[row.plays[k]];
            for (std::size_t k = 0; k < row.numFolded; ++k)
                ++landings[row.folded[k]];
        }
        const bool hasLfe = layout.hasSpeaker(Speaker::LFE);
        for (int c = 0; c < skyfold::dsp::bed::kChannels; ++c)
        {
            const int expected = c == skyfold::dsp::bed::LFE ? (hasLfe ? 1 : 0)
                                 : c == skyfold::dsp::bed::C && !layout.hasSpeaker(Speaker::C)
                                     ? 2 // a phantom centre, on both front speakers
                                     : 1;
            EXPECT_EQ(landings[static_cast<std::size_t>(c)], expected) << "frame channel " << c;
        }
    }
}

TEST(BedLayoutTable, NamesByWidth)
{
    const std::pair<int, const char*> cases[] = {{1, "Mono"},   {2, "Stereo"}, {6, "5.1"},
                                                 {8, "7.1"},    {10, "7.1.2"}, {12, "7.1.4"},
                                                 {14, "7.1.6"}, {16, "Bed"},   {3, "Bed"}};
    for (const auto& [width, name] : cases)
        EXPECT_STREQ(skyfold::dsp::bedLayoutNameForWidth(width), name) << width;
}

// A host lists a layout's speakers in its own order: each is found as itself whatever the
// order, and a set no layout has is found as none.
TEST(BedLayoutTable, FindsALayoutByItsSpeakersInAnyOrder)
{
    for (const auto& layout : skyfold::dsp::bedLayouts())
    {
        auto bed = layout.bed();
        std::reverse(bed.speakers.begin(), bed.speakers.begin() + bed.count);
        EXPECT_EQ(skyfold::dsp::findBedLayout(bed), &layout) << layout.name;
    }
    skyfold::dsp::BedSpeakers unnamed;
    unnamed.speakers = {Speaker::L, Speaker::R, Speaker::LFE};
    unnamed.count = 3;
    EXPECT_EQ(skyfold::dsp::findBedLayout(unnamed), nullptr);
    EXPECT_EQ(skyfold::dsp::findBedLayout(skyfold::dsp::BedSpeakers{}), nullptr);
}

} // namespace
