#pragma once

#include "BlockMath.h"

#include <cmath>

namespace qmsk
{

// First-order allpass that shifts the phase by a chosen angle at a chosen frequency, or a
// polarity flip when the angle is about 180 degrees.
struct PhaseRotator
{
    double sampleRate = 48000.0;
    double frequency = 80.0;  // Hz, where the shift is exact
    double degrees = 0.0;     // target shift in [-179, 179]; 0 while inverting
    double coefficient = 0.0; // allpass c in (-0.999, 0.999)
    bool invert = false;
    double x1 = 0.0;
    double y1 = 0.0;

    // Sets the rate, clears the state and re-solves the stored target (kept unclamped).
    void prepare(double newSampleRate);
    void setTarget(double newFrequency, double angleDegrees);
    void reset() { x1 = y1 = 0.0; }

    double process(double x)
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
    void solveCoefficient();
};

} // namespace qmsk
