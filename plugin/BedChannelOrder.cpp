#include "BedChannelOrder.h"

#include <numeric>

namespace
{

using Set = juce::AudioChannelSet;

// The engine's channel order for each bed width it folds to, by speaker.
constexpr Set::ChannelType bed1[] = {Set::centre};
constexpr Set::ChannelType bed2[] = {Set::left, Set::right};
constexpr Set::ChannelType bed6[] = {Set::left, Set::right,        Set::centre,
                                     Set::LFE,  Set::leftSurround, Set::rightSurround};
constexpr Set::ChannelType bed8[] = {Set::left,
                                     Set::right,
                                     Set::centre,
                                     Set::LFE,
                                     Set::leftSurroundSide,
                                     Set::rightSurroundSide,
                                     Set::leftSurroundRear,
                                     Set::rightSurroundRear};
constexpr Set::ChannelType bed10[] = {Set::left,
                                      Set::right,
                                      Set::centre,
                                      Set::LFE,
                                      Set::leftSurroundSide,
                                      Set::rightSurroundSide,
                                      Set::leftSurroundRear,
                                      Set::rightSurroundRear,
                                      Set::topSideLeft,
                                      Set::topSideRight};
constexpr Set::ChannelType bed12[] = {Set::left,
                                      Set::right,
                                      Set::centre,
                                      Set::LFE,
                                      Set::leftSurroundSide,
                                      Set::rightSurroundSide,
                                      Set::leftSurroundRear,
                                      Set::rightSurroundRear,
                                      Set::topFrontLeft,
                                      Set::topFrontRight,
                                      Set::topRearLeft,
                                      Set::topRearRight};

struct CanonicalBed
{
    const Set::ChannelType* speakers;
    int width;
};

template <std::size_t N> constexpr CanonicalBed canonical(const Set::ChannelType (&speakers)[N])
{
    return {speakers, static_cast<int>(N)};
}

constexpr CanonicalBed canonicalBeds[] = {canonical(bed1), canonical(bed2),  canonical(bed6),
                                          canonical(bed8), canonical(bed10), canonical(bed12)};

} // namespace

BedChannelOrder bedChannelOrder(const juce::AudioChannelSet& layout, int numBufferChannels)
{
    BedChannelOrder byIndex{};
    std::iota(byIndex.begin(), byIndex.end(), 0);

    for (const auto& bed : canonicalBeds)
    {
        if (bed.width != layout.size() || bed.width != numBufferChannels)
            continue;
        BedChannelOrder bySpeaker = byIndex;
        for (int k = 0; k < bed.width; ++k)
        {
            const int index = layout.getChannelIndexForType(bed.speakers[k]);
            if (index < 0)
                return byIndex;
            bySpeaker[static_cast<std::size_t>(k)] = index;
        }
        return bySpeaker;
    }
    return byIndex;
}
