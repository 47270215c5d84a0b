#pragma once

#include "BlockMath.h"

#include <algorithm>
#include <cmath>

namespace skyfold::dsp
{

// What a smoother hands out of its flushed value: the value itself, the value held to 0 ... 1,
// or the value read as decibels and turned into a gain. Shaped only when the value moves, so the
// samples that read a resting control pay nothing for the shape.
enum class SmootherShape
{
    level,
    unit,
    decibelGain,
};

// One-pole glide of a control towards its target, stepped once per sample.
struct ParamSmoother
{
    void setTime(double seconds, double sampleRate)
    {
        coefficient = onePoleCoefficient(seconds, sampleRate);
    }

    void jumpTo(double value) noexcept
    {
        current = target = value;
        output = shaped(flushed(current));
    }
    void snapToTarget() noexcept { jumpTo(target); }
    void setTarget(double value) noexcept { target = value; }
    void setShape(SmootherShape newShape) noexcept { shape = newShape; }
    double getTarget() const noexcept { return target; }
    // The glide's unflushed, unshaped value.
    double getCurrent() const noexcept { return current; }

    // The stored value keeps gliding; only the value handed out is flushed, so a control that
    // fades to nothing never feeds denormals into the signal. A control at rest skips the step,
    // which would add exactly 0.
    float next() noexcept
    {
        if (current != target)
        {
            current += coefficient * (target - current);
            output = shaped(flushed(current));
        }
        return output;
    }

    // The last value handed out, in its shape.
    float value() const noexcept { return output; }
    bool resting() const noexcept { return current == target; }

private:
    double coefficient = 1.0;
    double current = 0.0;
    double target = 0.0;
    SmootherShape shape = SmootherShape::level;

    static float flushed(double value) { return static_cast<float>(flushBelow(value, 1e-24)); }

    float shaped(float value) const noexcept
    {
        switch (shape)
        {
            case SmootherShape::unit:
                return std::clamp(value, 0.0f, 1.0f);
            case SmootherShape::decibelGain:
                return std::pow(10.0f, value / 20.0f);
            case SmootherShape::level:
                break;
        }
        return value;
    }

    float output = 0.0f; // the last value handed out, kept while the control rests
};

} // namespace skyfold::dsp
