#include "BedRouting.h"

#include <algorithm>

namespace skyfold::dsp
{

namespace
{

constexpr Speaker kFrameSpeakers[bed::kChannels] = {
    Speaker::L,   Speaker::R,   Speaker::C,   Speaker::LFE, Speaker::Lss, Speaker::Rss,
    Speaker::Lrs, Speaker::Rrs, Speaker::Ltf, Speaker::Rtf, Speaker::Ltr, Speaker::Rtr};

void add(std::array<std::uint8_t, bed::kChannels>& list, std::size_t& count, int channel)
{
    list[count++] = static_cast<std::uint8_t>(channel);
}

// A width no layout claims: the frame's first channels as they are, the rest silent.
BedRouting firstChannels(int width)
{
    BedRouting r;
    r.width = width;
    r.identity = true;
    for (int k = 0; k < width; ++k)
    {
        auto& row = r.rows[static_cast<std::size_t>(k)];
        if (k < bed::kChannels)
            add(row.plays, row.numPlays, k);
        r.hostChannel[static_cast<std::size_t>(k)] = static_cast<std::int8_t>(k);
    }
    return r;
}

BedRouting bySpeaker(const BedSpeakers& bed)
{
    BedRouting r;
    r.width = bed.count;
    if (bed.count == 1 && bed.speakers[0] == Speaker::M)
    {
        // The two sides of the stereo bed, summed when the frame is fitted.
        BedSpeakers stereo;
        stereo.speakers[0] = Speaker::L;
        stereo.speakers[1] = Speaker::R;
        stereo.count = 2;
        r = bySpeaker(stereo);
        r.width = 1;
        r.mono = true;
        r.hostChannel = {};
        return r;
    }

    // Rows in the engine's speaker order, with the host channel of each.
    std::array<int, kMaxBedSpeakers> order{};
    for (int k = 0; k < bed.count; ++k)
        order[static_cast<std::size_t>(k)] = k;
    auto speakerAt = [&](int k) { return bed.speakers[static_cast<std::size_t>(k)]; };
    std::sort(order.begin(), order.begin() + bed.count,
              [&](int a, int b) { return speakerAt(a) < speakerAt(b); });
    std::array<int, kSpeakers> rowOf;
    rowOf.fill(-1);
    for (int row = 0; row < bed.count; ++row)
        rowOf[static_cast<std::size_t>(speakerAt(order[static_cast<std::size_t>(row)]))] = row;
    auto rowFor = [&](Speaker s) { return rowOf[static_cast<std::size_t>(s)]; };

    // Each frame channel in order, so a height can follow the surround below it.
    std::array<int, bed::kChannels> landed;
    landed.fill(-1);
    for (int channel = 0; channel < bed::kChannels; ++channel)
    {
        const SpeakerInfo& own = speakerInfo(kFrameSpeakers[channel]);
        auto play = [&](int row)
        {
            auto& target = r.rows[static_cast<std::size_t>(row)];
            add(target.plays, target.numPlays, channel);
            landed[static_cast<std::size_t>(channel)] = row;
        };
        auto fold = [&](int row)
        {
            auto& target = r.rows[static_cast<std::size_t>(row)];
            add(target.folded, target.numFolded, channel);
            landed[static_cast<std::size_t>(channel)] = row;
        };
        if (rowFor(own.speaker) >= 0)
        {
            play(rowFor(own.speaker));
            continue;
        }
        if (own.speaker == Speaker::C)
        {
            // A phantom centre: both front speakers at -3 dB.
            fold(rowFor(Speaker::L));
            fold(rowFor(Speaker::R));
            continue;
        }
        for (const Fallback& fallback : own.fallback)
        {
            if (fallback.speaker == Speaker::kCount)
                break;
            const int row =
                fallback.landing == Landing::with
                    ? landed[static_cast<std::size_t>(speakerInfo(fallback.speaker).channel)]
                    : rowFor(fallback.speaker);
            if (row < 0)
                continue;
            if (fallback.landing == Landing::plays)
                play(row);
            else
                fold(row);
            break;
        }
    }

    for (int row = 0; row < bed.count; ++row)
    {
        const Speaker s = speakerAt(order[static_cast<std::size_t>(row)]);
        r.rows[static_cast<std::size_t>(row)].front = s == Speaker::L || s == Speaker::R;
    }
    auto foldedAtMinus3 = [&](int channel)
    {
        const int row = landed[static_cast<std::size_t>(channel)];
        if (row < 0)
            return false;
        const BedRow& target = r.rows[static_cast<std::size_t>(row)];
        const auto end = target.folded.begin() + static_cast<std::ptrdiff_t>(target.numFolded);
        return !target.front && std::find(target.folded.begin(), end, channel) != end;
    };
    r.frontHeightsFolded = foldedAtMinus3(bed::Ltf);
    r.rearHeightsFolded = foldedAtMinus3(bed::Ltr);

    // The speakers that receive something first, each group keeping the engine's order (in two
    // passes: a stable partition would take a buffer from the heap).
    const auto rows = r.rows;
    int next = 0;
    for (const bool fed : {true, false})
        for (int row = 0; row < bed.count; ++row)
        {
            const BedRow& x = rows[static_cast<std::size_t>(row)];
            if ((x.numPlays + x.numFolded > 0) != fed)
                continue;
            r.rows[static_cast<std::size_t>(next)] = x;
            r.hostChannel[static_cast<std::size_t>(next++)] =
                static_cast<std::int8_t>(order[static_cast<std::size_t>(row)]);
        }

    r.identity = true;
    for (int k = 0; k < std::min(bed.count, int(bed::kChannels)); ++k)
    {
        const BedRow& row = r.rows[static_cast<std::size_t>(k)];
        r.identity = r.identity && row.numFolded == 0 && row.numPlays == 1 && row.plays[0] == k;
    }
    return r;
}

} // namespace

bool routesBySpeaker(const BedSpeakers& bed, int width)
{
    return bed.count == std::clamp(width, 0, kMaxBedSpeakers) && canServe(bed);
}

BedRouting routeBed(const BedSpeakers& bed, int width)
{
    width = std::clamp(width, 0, kMaxBedSpeakers);
    if (routesBySpeaker(bed, width))
        return bySpeaker(bed);
    const BedLayoutInfo& byWidth = bedLayoutForWidth(width);
    if (byWidth.count == width)
        return bySpeaker(byWidth.bed());
    return firstChannels(width);
}

} // namespace skyfold::dsp
