#pragma once

#include "BlockMath.h"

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
        coefficient = onePoleCoefficient(seconds, sampleRate);
    }

    void jumpTo(double value)
    {
        current = target = value;
        output = flushed(current);
    }
    void snapToTarget() { jumpTo(target); }

    // The stored value keeps gliding; only the value handed out is flushed, so a control that
    // fades to nothing never feeds denormals into the signal. A control at rest skips the step,
    // which would add exactly 0.
    float next()
    {
        if (current != target)
        {
            current += coefficient * (target - current);
            output = flushed(current);
        }
        return output;
    }

    // The last value handed out.
    float value() const { return output; }
    bool resting() const { return current == target; }

private:
    static float flushed(double value) { return static_cast<float>(flushBelow(value, 1e-24)); }

    float output = 0.0f; // the last value handed out, kept while the control rests
};

} // namespace qmsk
