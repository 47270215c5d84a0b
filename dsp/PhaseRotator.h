#pragma once

#include "BlockMath.h"

#include <cmath>

namespace skyfold::dsp
{

// First-order allpass that shifts the phase by a chosen angle at a chosen frequency, or a
// polarity flip when the angle is about 180 degrees.
struct PhaseRotator
{
    // Sets the rate, clears the state and re-solves the stored target (kept unclamped).
    void prepare(double newSampleRate);
    void setTarget(double newFrequency, double angleDegrees) noexcept;
    void reset() noexcept { x1 = y1 = 0.0; }

    // The design: where the shift is exact (Hz), the shift (degrees, in [-179, 179], 0 while
    // inverting), the allpass coefficient (in (-0.999, 0.999)), and whether it flips polarity.
    double getFrequency() const noexcept { return frequency; }
    double getDegrees() const noexcept { return degrees; }
    double getCoefficient() const noexcept { return coefficient; }
    bool isInverting() const noexcept { return invert; }

    double process(double x) noexcept
    {
        if (invert)
            return -x;
        if (std::abs(coefficient) < 1e-7)
            return x;
        const double y = coefficient * x + x1 - coefficient * y1;
        x1 = x;
        y1 = flushBelow(y, 1e-24);
        return y;
    }

private:
    double sampleRate = 48000.0;
    double frequency = 80.0;
    double degrees = 0.0;
    double coefficient = 0.0;
    bool invert = false;
    double x1 = 0.0;
    double y1 = 0.0;

    void solveCoefficient() noexcept;
};

} // namespace skyfold::dsp
