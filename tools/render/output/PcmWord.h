#pragma once

#include <cstdint>

namespace skyfold::render
{

// A sample as a PCM integer of `bits` bits: scaled by 2^(bits-1), rounded half to even and kept
// within the word's codes, so +1.0 is the largest code and -1.0 the smallest. NaN is taken as
// full scale. Samples the render has already stored at this word length (see WordLength) come
// out unchanged.
template <int bits> constexpr double pcmScale = double(1 << (bits - 1));
constexpr double pcmRoundingShift = 6755399441055744.0; // 1.5 * 2^52: rounds what it is added to

template <int bits> inline std::int32_t toPcm(float sample)
{
    double clipped = sample;
    clipped = clipped < 1.0 ? clipped : 1.0;
    clipped = clipped > -1.0 ? clipped : -1.0;
    const double rounded = (clipped * pcmScale<bits> + pcmRoundingShift) - pcmRoundingShift;
    return static_cast<std::int32_t>(rounded < pcmScale<bits> - 1.0 ? rounded
                                                                    : pcmScale<bits> - 1.0);
}

} // namespace skyfold::render
