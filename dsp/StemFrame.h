#pragma once

#include "BedLayout.h"

namespace skyfold::dsp
{

// The full upmix of one sample and the three stems it is made of, each in the canonical frame.
// The bed that leaves the engine is full minus whichever stems go to their own outputs. Only
// full is kept every sample; the stems are filled while at least one of them leaves the bed.
struct StemFrame
{
    BedFrame full{};
    BedFrame direct{};
    BedFrame ambience{};
    BedFrame lfeStem{};
};

} // namespace skyfold::dsp
