#pragma once

#include <cmath>

namespace qmsk
{

// One-pole glide of a control towards its target, stepped once per sample.
struct ParamSmoother
{
    double coefficient = 1.0;
    double current = 0.0;
    double target = 0.0;

    void setTime(double seconds, double sampleRate)
    {
        coefficient = 1.0 - std::exp(-1.0 / (seconds * sampleRate));
    }

    void snapToTarget() { current = target; }

    // The stored value keeps gliding; only the value handed out is flushed, so a control that
    // fades to nothing never feeds denormals into the signal.
    float next()
    {
        current += coefficient * (target - current);
        return std::abs(current) < 1e-24 ? 0.0f : static_cast<float>(current);
    }
};

} // namespace qmsk
