#include "output/WordLength.h"

#include <cmath>

namespace skyfold::render
{
namespace
{

// SplitMix64: one step gives 64 well-mixed bits, two uniform 32-bit draws.
std::uint64_t nextBits(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// The sum of two uniform draws less one: triangular on (-1, 1) LSB.
double tpdf(std::uint64_t& state)
{
    constexpr double unit = 1.0 / 4294967296.0;
    const std::uint64_t bits = nextBits(state);
    return (double(bits >> 32) + double(bits & 0xffffffffull)) * unit - 1.0;
}

double roundHalfToEven(double x)
{
    constexpr double roundingShift = 6755399441055744.0; // 1.5 * 2^52: rounds what it is added to
    return (x + roundingShift) - roundingShift;
}

} // namespace

WordLength::WordLength(int wordBits, Dither ditherKind, int numChannels, std::uint32_t seedBase)
    : bits(wordBits), dither(ditherKind), generators((size_t)numChannels)
{
    for (size_t k = 0; k < generators.size(); ++k)
        generators[k] = std::uint64_t(seedBase) * 64u + k;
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
    const double scale = std::ldexp(1.0, bits - 1);
    const double lowest = -scale, highest = scale - 1.0;
    const bool dithered = dither == Dither::tpdf;
    auto& generator = generators[(size_t)channel];
    for (int i = 0; i < numSamples; ++i)
    {
        // Drawn for every sample, so the noise of a sample depends on its place alone.
        const double noise = dithered ? tpdf(generator) : 0.0;
        const double x = samples[i];
        if (x == 0.0 || !std::isfinite(x))
            continue;
        double code = x >= 1.0 ? highest : x <= -1.0 ? lowest : roundHalfToEven(x * scale + noise);
        code = std::min(std::max(code, lowest), highest);
        samples[i] = static_cast<float>(code / scale);
    }
}

} // namespace skyfold::render
