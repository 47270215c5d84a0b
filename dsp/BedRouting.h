#pragma once

#include "BedLayouts.h"

#include <array>
#include <cstdint>

namespace skyfold::dsp
{

// What one channel of the host's bed carries: frame channels folded in at -3 dB, plus frame
// channels it plays as they are.
struct BedRow
{
    std::array<std::uint8_t, bed::kChannels> folded{};
    std::array<std::uint8_t, bed::kChannels> plays{};
    std::size_t numFolded = 0;
    std::size_t numPlays = 0;
    // A front speaker sums in double, as the stereo fold does.
    bool front = false;
};

// How the frame is fitted to one host bed, derived from the speaker table. Rows come in the
// engine's speaker order, the speakers that receive something first; hostChannel says which
// channel of the host's bed each row is.
struct BedRouting
{
    std::array<BedRow, kMaxBedSpeakers> rows{};
    std::array<std::int8_t, kMaxBedSpeakers> hostChannel{};
    int width = 0;
    bool mono = false;     // one speaker: the stereo fold's two sides at -3 dB
    bool identity = false; // every written row is its own frame channel
    // The heights fold into speakers that fold at -3 dB themselves.
    bool frontHeightsFolded = false;
    bool rearHeightsFolded = false;
};

// Whether a host bed of `width` channels is fitted by its own speakers; else it goes by its width.
bool routesBySpeaker(const BedSpeakers& bed, int width);

// The routing of a host bed of `width` channels. A bed whose speakers are not given (count 0),
// do not match the width or cannot be served, is taken by its width as discrete channels.
BedRouting routeBed(const BedSpeakers& bed, int width);

} // namespace skyfold::dsp
