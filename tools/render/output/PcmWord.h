#pragma once

#include <cstdint>

namespace skyfold::render
{

// A sample as a PCM integer of `bits` bits: clipped to full scale, rounded half to even to 32
// bits and cut to the word's top bits. NaN is taken as full scale.
constexpr double pcmFullScale = 2147483647.0;
constexpr double pcmRoundingShift = 6755399441055744.0; // 1.5 * 2^52: rounds what it is added to

template <int bits> inline std::int32_t toPcm(float sample)
{
    double clipped = sample;
    clipped = clipped < 1.0 ? clipped : 1.0;
    clipped = clipped > -1.0 ? clipped : -1.0;
    const double rounded = (clipped * pcmFullScale + pcmRoundingShift) - pcmRoundingShift;
    return static_cast<std::int32_t>(rounded) >> (32 - bits);
}

} // namespace skyfold::render
