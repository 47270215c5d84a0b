#include "output/WordLength.h"

#include "qc/MagnitudeBits.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace skyfold::render
{
namespace
{

// A 32-bit integer hash (lowbias32) of a sample's place: the noise of every sample is drawn
// from its channel's seed and its index alone, so a loop over samples runs in vector lanes.
std::uint32_t mix(std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

double roundHalfToEven(double x)
{
    constexpr double roundingShift = 6755399441055744.0; // 1.5 * 2^52: rounds what it is added to
    return (x + roundingShift) - roundingShift;
}

template <bool dithered>
void storeSamples(float* samples, int numSamples, int bits, std::uint32_t key, std::uint32_t first)
{
    const double scale = std::ldexp(1.0, bits - 1), unscale = 1.0 / scale;
    const double lowest = -scale, highest = scale - 1.0;
    constexpr double unit = 1.0 / 2147483648.0;
    constexpr std::int32_t oneBits = 0x3f800000, infinityBits = 0x7f800000;
    for (int i = 0; i < numSamples; ++i)
    {
        double noise = 0.0;
        if constexpr (dithered)
        {
            // The sum of two uniform draws of 31 bits less one: triangular on (-1, 1) LSB.
            const std::uint32_t place = 2u * (first + (std::uint32_t)i);
            const auto a = (std::int32_t)(mix(key + place) >> 1);
            const auto b = (std::int32_t)(mix(key + place + 1u) >> 1);
            noise = ((double)a + (double)b) * unit - 1.0;
        }
        // Zero and the samples that are not finite are kept as they are; at or beyond full
        // scale a sample takes the extreme code, undithered.
        const float in = samples[i];
        const std::int32_t magnitude = magnitudeBits(in);
        const bool stored = magnitude > 0 && magnitude < infinityBits;
        const double edge = magnitude >= oneBits ? 0.0 : 1.0;
        const double x = std::min(std::max((double)in, -1.0), 1.0);
        const double code =
            std::min(std::max(roundHalfToEven(x * scale + edge * noise), lowest), highest);
        samples[i] = stored ? static_cast<float>(code * unscale) : in;
    }
}

} // namespace

WordLength::WordLength(int wordBits, Dither ditherKind, int numChannels, std::uint32_t seedBase)
    : bits(wordBits), dither(ditherKind), keys((size_t)numChannels), placed((size_t)numChannels, 0)
{
    for (size_t k = 0; k < keys.size(); ++k)
        keys[k] = mix(seedBase * 64u + (std::uint32_t)k + 1u);
}

float WordLength::fullScale(int wordBits)
{
    if (wordBits == 32)
        return 1.0f;
    const double scale = std::ldexp(1.0, wordBits - 1);
    return static_cast<float>((scale - 1.0) / scale);
}

void WordLength::store(float* samples, int numSamples, int channel)
{
    if (!changesSamples())
        return;
    auto& first = placed[(size_t)channel];
    if (dither == Dither::tpdf)
        storeSamples<true>(samples, numSamples, bits, keys[(size_t)channel], first);
    else
        storeSamples<false>(samples, numSamples, bits, 0, first);
    first += (std::uint32_t)numSamples;
}

} // namespace skyfold::render
