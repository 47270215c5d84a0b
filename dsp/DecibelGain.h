#pragma once

#include <cmath>

namespace skyfold::dsp
{

// 10^(dB / 20), recomputed only when the decibel value moves: most smoothed levels sit still.
class DecibelGain
{
public:
    float operator()(float decibels) noexcept
    {
        if (decibels != lastDecibels)
        {
            lastDecibels = decibels;
            gain = std::pow(10.0f, decibels / 20.0f);
        }
        return gain;
    }

private:
    float lastDecibels = 0.0f;
    float gain = 1.0f;
};

} // namespace skyfold::dsp
