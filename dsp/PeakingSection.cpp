#include "PeakingSection.h"

#include "BlockMath.h"

#include <algorithm>

namespace skyfold::dsp
{

template <typename T> void PeakingSectionOf<T>::prepare(double newSampleRate)
{
    sampleRate = validSampleRate(newSampleRate);
    b0 = T(1.0);
    b1 = b2 = a1 = a2 = T{};
    designed.forget(); // the identity is no peak
    reset();
}

template <typename T>
void PeakingSectionOf<T>::setPeak(double frequency, double q, double gainDb) noexcept
{
    if (designed.repeats({frequency, q, gainDb, sampleRate}))
        return;
    const double amplitude = std::pow(10.0, gainDb / 40.0);
    const double centre = std::min(0.45 * sampleRate, frequency);
    const double w = 2.0 * kPi * centre / sampleRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha / amplitude;
    const double b1Value = -2.0 * std::cos(w) / a0;
    b0 = T((1.0 + alpha * amplitude) / a0);
    b1 = T(b1Value);
    b2 = T((1.0 - alpha * amplitude) / a0);
    a1 = T(b1Value);
    a2 = T((1.0 - alpha / amplitude) / a0);
}

template struct PeakingSectionOf<double>;
template struct PeakingSectionOf<DoublePair>;

} // namespace skyfold::dsp
