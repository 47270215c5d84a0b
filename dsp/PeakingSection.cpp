#include "PeakingSection.h"

#include <algorithm>

namespace qmsk
{

void PeakingSection::prepare(double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    b0 = 1.0;
    b1 = b2 = a1 = a2 = 0.0;
    reset();
}

void PeakingSection::setPeak(double frequency, double q, double gainDb)
{
    constexpr double pi = 3.14159265358979323846;
    const double amplitude = std::pow(10.0, gainDb / 40.0);
    const double centre = std::min(0.45 * sampleRate, frequency);
    const double w = 2.0 * pi * centre / sampleRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha / amplitude;
    b0 = (1.0 + alpha * amplitude) / a0;
    b1 = -2.0 * std::cos(w) / a0;
    b2 = (1.0 - alpha * amplitude) / a0;
    a1 = b1;
    a2 = (1.0 - alpha / amplitude) / a0;
}

} // namespace qmsk
