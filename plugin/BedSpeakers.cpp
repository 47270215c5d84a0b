#include "BedSpeakers.h"

#include <utility>

namespace skyfold::plugin
{

namespace
{

using Set = juce::AudioChannelSet;
using dsp::Speaker;

// One type per speaker. A mono bed's one speaker is the framework's centre.
constexpr std::pair<Speaker, Set::ChannelType> kTypes[] = {
    {Speaker::M, Set::centre},
    {Speaker::L, Set::left},
    {Speaker::R, Set::right},
    {Speaker::C, Set::centre},
    {Speaker::LFE, Set::LFE},
    {Speaker::Ls, Set::leftSurround},
    {Speaker::Rs, Set::rightSurround},
    {Speaker::Lss, Set::leftSurroundSide},
    {Speaker::Rss, Set::rightSurroundSide},
    {Speaker::Lrs, Set::leftSurroundRear},
    {Speaker::Rrs, Set::rightSurroundRear},
    {Speaker::Ltf, Set::topFrontLeft},
    {Speaker::Rtf, Set::topFrontRight},
    {Speaker::Ltm, Set::topSideLeft},
    {Speaker::Rtm, Set::topSideRight},
    {Speaker::Ltr, Set::topRearLeft},
    {Speaker::Rtr, Set::topRearRight},
    {Speaker::Lc, Set::leftCentre},
    {Speaker::Rc, Set::rightCentre},
    {Speaker::Cs, Set::centreSurround},
    {Speaker::Lw, Set::wideLeft},
    {Speaker::Rw, Set::wideRight},
};
static_assert(std::size(kTypes) == dsp::kSpeakers, "every speaker has a channel type");

bool speakerOf(Set::ChannelType type, Speaker& speaker)
{
    // Skips M: a centre is the mono speaker only as a bed's one channel.
    for (std::size_t k = 1; k < std::size(kTypes); ++k)
        if (kTypes[k].second == type)
        {
            speaker = kTypes[k].first;
            return true;
        }
    return false;
}

} // namespace

Set::ChannelType channelTypeOf(Speaker speaker)
{
    for (const auto& [s, type] : kTypes)
        if (s == speaker)
            return type;
    return Set::unknown;
}

bool bedSpeakersOf(const Set& set, dsp::BedSpeakers& bed)
{
    bed = {};
    const int size = set.size();
    if (size == 0 || set.isDiscreteLayout())
        return size <= dsp::kMaxBedSpeakers;
    if (size > dsp::kMaxBedSpeakers)
        return false;
    if (set == Set::mono())
    {
        bed.speakers[0] = Speaker::M;
        bed.count = 1;
        return true;
    }
    for (int ch = 0; ch < size; ++ch)
        if (!speakerOf(set.getTypeOfChannel(ch), bed.speakers[static_cast<std::size_t>(ch)]))
            return false;
    bed.count = size;
    return true;
}

bool servesBed(const Set& set)
{
    dsp::BedSpeakers bed;
    return bedSpeakersOf(set, bed) && (bed.count == 0 || dsp::canServe(bed));
}

Set channelSetOf(const dsp::BedLayoutInfo& layout)
{
    juce::Array<Set::ChannelType> types;
    for (int k = 0; k < layout.count; ++k)
        types.add(channelTypeOf(layout.speakers[static_cast<std::size_t>(k)]));
    return Set::channelSetWithChannels(types);
}

} // namespace skyfold::plugin
