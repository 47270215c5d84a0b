#include "PhaseRotator.h"

#include <algorithm>

namespace skyfold::dsp
{

void PhaseRotator::prepare(double newSampleRate)
{
    sampleRate = validSampleRate(newSampleRate);
    reset();
    solveCoefficient();
}

void PhaseRotator::setTarget(double newFrequency, double angleDegrees) noexcept
{
    frequency = newFrequency < 10.0 ? 10.0 : std::min(newFrequency, 0.45 * sampleRate);
    invert = std::abs(angleDegrees) >= 179.5;
    degrees = invert ? 0.0 : std::clamp(angleDegrees, -179.0, 179.0);
    solveCoefficient();
}

// The allpass phase at the target frequency rises with c on (-1, 1): bisect for the angle.
// Targets outside the reachable range settle at the nearer bound.
void PhaseRotator::solveCoefficient() noexcept
{
    if (std::abs(degrees) < 0.01)
    {
        coefficient = 0.0;
        return;
    }
    const double omega = 2.0 * kPi * frequency / sampleRate;
    const double sinW = std::sin(omega);
    const double cosW = std::cos(omega);
    const auto phaseDegrees = [sinW, cosW](double c)
    {
        const double phase = std::atan2(-sinW, cosW + c) - std::atan2(-c * sinW, 1.0 + c * cosW);
        return phase * 180.0 / kPi;
    };
    double lo = -0.999;
    double hi = 0.999;
    for (int step = 0; step < 64; ++step)
    {
        const double mid = (lo + hi) / 2.0;
        if (degrees < phaseDegrees(mid))
            hi = mid;
        else
            lo = mid;
    }
    coefficient = (lo + hi) / 2.0;
}

} // namespace skyfold::dsp
