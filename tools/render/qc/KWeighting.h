#pragma once

#include <array>

namespace skyfold::render
{

// The K-weighting of BS.1770 at a sample rate: a high shelf and a high pass multiplied out into
// one fourth-order section, each term in the order libebur128 adds them, so meters built on it
// read as that library does.
struct KWeighting
{
    std::array<double, 5> b{}, a{};
};

KWeighting kWeightingFor(unsigned long sampleRate);

} // namespace skyfold::render
