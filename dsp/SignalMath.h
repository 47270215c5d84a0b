#pragma once

#include "Butterworth.h"

#include <algorithm>

namespace qmsk
{

// Signals travel between stages as float; the filters compute in double.
inline float lowpass(Butterworth& f, float x)
{
    return static_cast<float>(f.lowpass(x));
}
inline float highpass(Butterworth& f, float x)
{
    return static_cast<float>(f.highpass(x));
}

inline float unit(float x)
{
    return std::clamp(x, 0.0f, 1.0f);
}

// x moved towards `processed` by `amount` (0 keeps x, 1 gives processed).
inline float crossfade(float x, float processed, float amount)
{
    return x + amount * (processed - x);
}

} // namespace qmsk
