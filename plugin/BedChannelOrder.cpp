#include "BedChannelOrder.h"

#include <algorithm>
#include <numeric>

namespace
{

using Set = juce::AudioChannelSet;

// The speaker of each channel of the engine's 7.1.4 frame. Narrower beds take the first
// channels, except for their own surround or height pair.
constexpr Set::ChannelType frame[] = {Set::left,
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

constexpr int bedWidths[] = {1, 2, 6, 8, 10, 12};

Set::ChannelType speakerOf(int width, int k)
{
    if (width == 1)
        return Set::centre;
    if (width == 6 && k >= 4)
        return k == 4 ? Set::leftSurround : Set::rightSurround;
    if (width == 10 && k >= 8)
        return k == 8 ? Set::topSideLeft : Set::topSideRight;
    return frame[k];
}

} // namespace

BedChannelOrder bedChannelOrder(const juce::AudioChannelSet& layout, int numBufferChannels)
{
    BedChannelOrder byIndex{};
    std::iota(byIndex.begin(), byIndex.end(), 0);

    const int width = layout.size();
    if (width != numBufferChannels ||
        std::find(std::begin(bedWidths), std::end(bedWidths), width) == std::end(bedWidths))
        return byIndex;

    BedChannelOrder bySpeaker = byIndex;
    for (int k = 0; k < width; ++k)
    {
        const int index = layout.getChannelIndexForType(speakerOf(width, k));
        if (index < 0)
            return byIndex;
        bySpeaker[static_cast<std::size_t>(k)] = index;
    }
    return bySpeaker;
}
