#pragma once

#include <array>

namespace skyfold::dsp
{

// The canonical 7.1.4 frame every sample is computed in, before it is fitted to the host's bed.
namespace bed
{
enum Channel : int
{
    L,
    R,
    C,
    LFE,
    Lss,
    Rss,
    Lrs,
    Rrs,
    Ltf,
    Rtf,
    Ltr,
    Rtr,
    kChannels
};
} // namespace bed

using BedFrame = std::array<float, bed::kChannels>;

} // namespace skyfold::dsp
