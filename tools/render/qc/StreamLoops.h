#pragma once

#include "system/VectorUnit.h"

#include <cstdint>

namespace skyfold::render
{

// The QC's passes over whole channels, on either vector unit with the same results.

struct PeakScan
{
    std::int32_t widest; // the largest magnitude, as its bits (see magnitudeBits)
    int atFullScale;     // samples whose magnitude reaches the full-scale bits
};
// The samples' widest magnitude, at least `widest`, and how many reach `fullScaleBits`.
PeakScan scanPeaks(const float* samples, int count, std::int32_t widest, std::int32_t fullScaleBits,
                   VectorUnit unit = widestVectorUnit());

// total[i] += gain * samples[i], in double.
void addScaled(double* total, const float* samples, double gain, int count,
               VectorUnit unit = widestVectorUnit());

} // namespace skyfold::render
