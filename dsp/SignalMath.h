#pragma once

#include "Butterworth.h"

#include <algorithm>

namespace skyfold::dsp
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
inline FloatPair lowpass(ButterworthPair& f, FloatPair x)
{
    return f.lowpass(DoublePair::fromFloats(x)).toFloats();
}
inline FloatPair highpass(ButterworthPair& f, FloatPair x)
{
    return f.highpass(DoublePair::fromFloats(x)).toFloats();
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
inline FloatPair crossfade(FloatPair x, FloatPair processed, float amount)
{
    return {crossfade(x.left, processed.left, amount), crossfade(x.right, processed.right, amount)};
}

} // namespace skyfold::dsp
