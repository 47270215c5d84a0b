#include "BedFormats.h"

#include <algorithm>
#include <numeric>

namespace skyfold::render
{

std::uint32_t BedFormat::channelMask() const
{
    std::uint32_t mask = 0;
    for (const auto& channel : channels)
        mask |= 1u << (static_cast<int>(channel.speaker) - 1);
    return mask;
}

std::vector<int> BedFormat::fileOrder() const
{
    // WAV files store their channels in ascending order of the speakers' mask bits.
    std::vector<int> order(channels.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b)
                     { return channels[(size_t)a].speaker < channels[(size_t)b].speaker; });
    return order;
}

std::vector<int> BedFormat::bufferOrder() const
{
    std::vector<int> order;
    for (const auto& channel : channels)
        order.push_back(busLayout.getChannelIndexForType(channel.onBus));
    return order;
}

namespace
{

std::vector<BedChannel> join(std::vector<BedChannel> channels, std::vector<BedChannel> more)
{
    channels.insert(channels.end(), more.begin(), more.end());
    return channels;
}

} // namespace

const std::vector<BedFormat>& bedFormats()
{
    using Set = juce::AudioChannelSet;
    using F = FoldRole;
    // The bed's side surrounds (Lss/Rss) are the file's SL/SR and its rear surrounds
    // (Lrs/Rrs) the file's BL/BR; 7.1.2's top-middle pair is written as TFL/TFR.
    static const std::vector<BedChannel> front{{"L", Set::left, Set::left, F::left},
                                               {"R", Set::right, Set::right, F::right},
                                               {"C", Set::centre, Set::centre, F::centre},
                                               {"LFE", Set::LFE, Set::LFE, F::lfe}};
    static const auto sevenOne =
        join(front, {{"Lss", Set::leftSurroundSide, Set::leftSurroundSide, F::leftMinus3},
                     {"Rss", Set::rightSurroundSide, Set::rightSurroundSide, F::rightMinus3},
                     {"Lrs", Set::leftSurround, Set::leftSurroundRear, F::leftMinus3},
                     {"Rrs", Set::rightSurround, Set::rightSurroundRear, F::rightMinus3}});
    static const std::vector<BedFormat> formats{
        {"7.1.4", Set::create7point1point4(),
         join(sevenOne, {{"Ltf", Set::topFrontLeft, Set::topFrontLeft, F::leftMinus3},
                         {"Rtf", Set::topFrontRight, Set::topFrontRight, F::rightMinus3},
                         {"Ltr", Set::topRearLeft, Set::topRearLeft, F::leftRearHeight},
                         {"Rtr", Set::topRearRight, Set::topRearRight, F::rightRearHeight}})},
        {"7.1.2", Set::create7point1point2(),
         join(sevenOne, {{"Ltm", Set::topFrontLeft, Set::topSideLeft, F::leftMinus3},
                         {"Rtm", Set::topFrontRight, Set::topSideRight, F::rightMinus3}})},
        {"7.1", Set::create7point1(), sevenOne},
        {"5.1", Set::create5point1(),
         join(front, {{"Ls", Set::leftSurround, Set::leftSurround, F::leftMinus3},
                      {"Rs", Set::rightSurround, Set::rightSurround, F::rightMinus3}})},
        {"stereo", Set::stereo(), {front[0], front[1]}},
        {"mono", Set::mono(), {{"M", Set::centre, Set::centre, F::mono}}},
    };
    return formats;
}

const BedFormat* findBedFormat(const juce::String& name)
{
    const auto& formats = bedFormats();
    const auto found = std::find_if(formats.begin(), formats.end(),
                                    [&](const BedFormat& f) { return name == f.name; });
    return found == formats.end() ? nullptr : &*found;
}

juce::String bedFormatNames()
{
    juce::StringArray names;
    for (const auto& format : bedFormats())
        names.add(format.name);
    return names.joinIntoString("|");
}

} // namespace skyfold::render
