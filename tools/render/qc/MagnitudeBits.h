#pragma once

#include <cstdint>
#include <cstring>

namespace skyfold::render
{

// A float's magnitude as the integer of its bits. These order like the magnitudes themselves,
// with NaN above the infinities, so loops over samples compare them without a branch and
// vectorise, and a peak taken over them is not finite once any sample was not.
inline std::int32_t magnitudeBits(float sample)
{
    std::int32_t bits = 0;
    std::memcpy(&bits, &sample, sizeof(bits));
    return bits & 0x7fffffff;
}

inline float fromMagnitudeBits(std::int32_t bits)
{
    float magnitude = 0.0f;
    std::memcpy(&magnitude, &bits, sizeof(magnitude));
    return magnitude;
}

} // namespace skyfold::render
