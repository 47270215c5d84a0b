#include "qc/StreamLoops.h"

#include "qc/MagnitudeBits.h"

#include <algorithm>

namespace skyfold::render
{
namespace
{

// Plain loops the compiler vectorises: two doubles or four integers a vector on the portable
// unit, twice that on AVX2, where the integer maximum is also one instruction.
[[gnu::always_inline]] inline PeakScan scan(const float* samples, int count, std::int32_t widest,
                                            std::int32_t fullScaleBits)
{
    int clips = 0;
    for (int i = 0; i < count; ++i)
    {
        const std::int32_t magnitude = magnitudeBits(samples[i]);
        widest = std::max(widest, magnitude);
        clips += magnitude >= fullScaleBits ? 1 : 0;
    }
    return {widest, clips};
}

[[gnu::always_inline]] inline void add(double* total, const float* samples, double gain, int count)
{
    for (int i = 0; i < count; ++i)
        total[i] += gain * samples[i];
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] PeakScan scanAvx2(const float* samples, int count, std::int32_t widest,
                                          std::int32_t fullScaleBits)
{
    return scan(samples, count, widest, fullScaleBits);
}

[[gnu::target("avx2")]] void addAvx2(double* total, const float* samples, double gain, int count)
{
    add(total, samples, gain, count);
}
#endif

} // namespace

PeakScan scanPeaks(const float* samples, int count, std::int32_t widest, std::int32_t fullScaleBits,
                   [[maybe_unused]] VectorUnit unit)
{
#if defined(__x86_64__)
    if (unit == VectorUnit::avx2)
        return scanAvx2(samples, count, widest, fullScaleBits);
#endif
    return scan(samples, count, widest, fullScaleBits);
}

void addScaled(double* total, const float* samples, double gain, int count,
               [[maybe_unused]] VectorUnit unit)
{
#if defined(__x86_64__)
    if (unit == VectorUnit::avx2)
        return addAvx2(total, samples, gain, count);
#endif
    add(total, samples, gain, count);
}

} // namespace skyfold::render
