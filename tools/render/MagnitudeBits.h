#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace skyfold::render
{

// A float's magnitude as the integer of its bits. For every value but NaN these order like the
// magnitudes themselves, so loops over samples compare them without a branch and vectorise.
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

// Magnitudes at or above this are an infinity or NaN.
constexpr std::int32_t nonFiniteBits = 0x7f800000;

// The largest magnitudeBits() of `numSamples` samples; 0 for none.
inline std::int32_t largestMagnitudeBits(const float* samples, int numSamples)
{
    std::int32_t largest = 0;
    for (int i = 0; i < numSamples; ++i)
        largest = std::max(largest, magnitudeBits(samples[i]));
    return largest;
}

} // namespace skyfold::render
