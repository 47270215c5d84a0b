#pragma once

#include "BlockMath.h"
#include "DesignMemo.h"
#include "DoublePair.h"

namespace skyfold::dsp
{

// Second-order peaking equaliser in transposed direct form II. T is double for one channel or
// DoublePair for two channels of one design at once.
template <typename T> struct PeakingSectionOf
{
    // Sets the rate, clears the state and starts as an identity (0 dB).
    void prepare(double newSampleRate);
    // Centre held at 0.45 fs or below. At 0 dB the section passes its input exactly. The peak
    // the coefficients already hold is not worked out again.
    void setPeak(double frequency, double q, double gainDb) noexcept;
    void reset() noexcept { z1 = z2 = T{}; }

    T process(T x) noexcept
    {
        const T y = b0 * x + z1;
        z1 = flushBelow(b1 * x - a1 * y + z2, 1e-24);
        z2 = flushBelow(b2 * x - a2 * y, 1e-24);
        return y;
    }

private:
    double sampleRate = 48000.0;
    T b0 = T(1.0);
    T b1{};
    T b2{};
    T a1{};
    T a2{};
    T z1{};
    T z2{};
    DesignMemo<4> designed; // frequency, q, gain, rate
};

using PeakingSection = PeakingSectionOf<double>;
using PeakingPair = PeakingSectionOf<DoublePair>;

extern template struct PeakingSectionOf<double>;
extern template struct PeakingSectionOf<DoublePair>;

} // namespace skyfold::dsp
