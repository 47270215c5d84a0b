#include "Butterworth.h"

#include <algorithm>
#include <cmath>

namespace skyfold::dsp
{

template <typename T> void SvfStageOf<T>::design(double frequency, double damping) noexcept
{
    if (designed.repeats({frequency, damping, sampleRate}))
        return;
    const double fEff = frequency < 5.0 ? 5.0 : std::min(frequency, 0.5 * 0.95 * sampleRate);
    const double g = std::tan(kPi * fEff / sampleRate);
    const double a1Value = 1.0 / (1.0 + g * (g + damping));
    const double a2Value = g * a1Value;
    k = T(damping);
    a1 = T(a1Value);
    a2 = T(a2Value);
    a3 = T(g * a2Value);
}

template <typename T> void ButterworthOf<T>::setSampleRate(double newSampleRate)
{
    sampleRate = validSampleRate(newSampleRate);
    stageA.sampleRate = sampleRate;
    stageB.sampleRate = sampleRate;
    reset();
}

template <typename T> void ButterworthOf<T>::prepare(double newSampleRate)
{
    setSampleRate(newSampleRate);
    // Stage B carries a harmless design even while a 12 dB filter leaves it unused.
    stageB.design(std::min(1000.0, 0.475 * sampleRate), kLinkwitzRileyDamping);
    retune(cutoff);
}

template <typename T> void ButterworthOf<T>::retune(double newCutoff) noexcept
{
    storeCutoff(newCutoff);
    if (order < 24)
        stageA.design(cutoff, kSecondOrderDamping);
    else
        designStages(kFourthOrderDampingA, kFourthOrderDampingB);
}

template <typename T>
void ButterworthOf<T>::setLinkwitzRiley(double newCutoff, int newOrder) noexcept
{
    order = newOrder;
    storeCutoff(newCutoff);
    designStages(kLinkwitzRileyDamping, kLinkwitzRileyDamping);
}

template <typename T> void ButterworthOf<T>::setSecondOrder(double newCutoff) noexcept
{
    order = 12;
    storeCutoff(newCutoff);
    stageA.design(cutoff, kSecondOrderDamping);
}

template <typename T> void ButterworthOf<T>::reset() noexcept
{
    stageA.reset();
    stageB.reset();
}

template <typename T> void ButterworthOf<T>::storeCutoff(double newCutoff) noexcept
{
    cutoff = newCutoff;
    active = cutoff < 0.45 * sampleRate;
}

template <typename T> void ButterworthOf<T>::designStages(double dampingA, double dampingB) noexcept
{
    stageA.design(cutoff, dampingA);
    stageB.design(cutoff, dampingB);
}

template struct SvfStageOf<double>;
template struct SvfStageOf<DoublePair>;
template struct ButterworthOf<double>;
template struct ButterworthOf<DoublePair>;

} // namespace skyfold::dsp
