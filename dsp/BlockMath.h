#pragma once

#include <cmath>

namespace skyfold::dsp
{

constexpr double kPi = 3.14159265358979323846;

// Every block treats a missing or nonsensical host rate as 48 kHz.
constexpr double validSampleRate(double rate)
{
    return rate > 0.0 ? rate : 48000.0;
}

// Values this small are stored as 0 so silent tails never reach the denormal range.
template <typename T> inline T flushBelow(T value, T threshold)
{
    return std::abs(value) < threshold ? T(0) : value;
}

// One-pole smoothing coefficient for a time constant in seconds.
inline double onePoleCoefficient(double seconds, double sampleRate)
{
    return 1.0 - std::exp(-1.0 / (seconds * sampleRate));
}

} // namespace skyfold::dsp
