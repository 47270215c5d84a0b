#include "BedSpeakers.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

using Set = juce::AudioChannelSet;

// Each bed layout of the table is the framework's channel set of that name, so a host that
// offers the framework's set gets the table's routing.
TEST(BedSpeakers, EveryTableLayoutIsTheFrameworksSetOfItsName)
{
    const std::pair<const char*, Set> named[] = {
        {"Mono", Set::mono()},
        {"Stereo", Set::stereo()},
        {"LCR", Set::createLCR()},
        {"LRS", Set::createLRS()},
        {"LCRS", Set::createLCRS()},
        {"Quad", Set::quadraphonic()},
        {"5.0", Set::create5point0()},
        {"Pentagonal", Set::pentagonal()},
        {"5.1", Set::create5point1()},
        {"6.0", Set::create6point0()},
        {"6.0 Music", Set::create6point0Music()},
        {"Hexagonal", Set::hexagonal()},
        {"6.1", Set::create6point1()},
        {"6.1 Music", Set::create6point1Music()},
        {"7.0", Set::create7point0()},
        {"7.0 SDDS", Set::create7point0SDDS()},
        {"7.1", Set::create7point1()},
        {"7.1 SDDS", Set::create7point1SDDS()},
        {"Octagonal", Set::octagonal()},
        {"5.1.2", Set::create5point1point2()},
        {"7.0.2", Set::create7point0point2()},
        {"5.1.4", Set::create5point1point4()},
        {"7.1.2", Set::create7point1point2()},
        {"7.0.4", Set::create7point0point4()},
        {"7.1.4", Set::create7point1point4()},
        {"7.1.6", Set::create7point1point6()},
        {"9.1.6", Set::create9point1point6()},
    };
    std::set<std::string> covered;
    for (const auto& [name, set] : named)
    {
        SCOPED_TRACE(name);
        const auto* layout = skyfold::dsp::findBedLayout(name);
        ASSERT_NE(layout, nullptr);
        covered.insert(name);
        EXPECT_EQ(skyfold::plugin::channelSetOf(*layout), set)
            << skyfold::plugin::channelSetOf(*layout).getDescription();
        EXPECT_TRUE(skyfold::plugin::servesBed(set));

        // Back from the host's set: the same speakers, in the host's channel order.
        skyfold::dsp::BedSpeakers bed;
        ASSERT_TRUE(skyfold::plugin::bedSpeakersOf(set, bed));
        ASSERT_EQ(bed.count, set.size());
        for (int ch = 0; ch < bed.count; ++ch)
            EXPECT_EQ(skyfold::plugin::channelTypeOf(bed.speakers[static_cast<std::size_t>(ch)]),
                      set.getTypeOfChannel(ch));
    }
    EXPECT_EQ(covered.size(), skyfold::dsp::bedLayouts().size()) << "a table layout without a set";
}

TEST(BedSpeakers, DiscreteSetsGoByWidthAndStrangeSetsAreRefused)
{
    skyfold::dsp::BedSpeakers bed;
    EXPECT_TRUE(skyfold::plugin::bedSpeakersOf(Set::discreteChannels(6), bed));
    EXPECT_EQ(bed.count, 0);
    EXPECT_TRUE(skyfold::plugin::servesBed(Set::discreteChannels(16)));
    EXPECT_TRUE(skyfold::plugin::servesBed(Set::disabled()));
    EXPECT_FALSE(skyfold::plugin::servesBed(Set::discreteChannels(17)));
    EXPECT_FALSE(skyfold::plugin::servesBed(Set::ambisonic(1)));
    EXPECT_FALSE(skyfold::plugin::servesBed(Set::channelSetWithChannels({Set::left, Set::centre})));
    EXPECT_FALSE(skyfold::plugin::servesBed(
        Set::channelSetWithChannels({Set::left, Set::right, Set::topMiddle})));
}

} // namespace
