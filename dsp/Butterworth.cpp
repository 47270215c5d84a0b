#include "Butterworth.h"

#include <algorithm>
#include <cmath>

namespace qmsk
{

void SvfStage::design(double frequency, double damping)
{
    const double fEff = frequency < 5.0 ? 5.0 : std::min(frequency, 0.5 * 0.95 * sampleRate);
    const double g = std::tan(kPi * fEff / sampleRate);
    k = damping;
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

void Butterworth::setSampleRate(double newSampleRate)
{
    sampleRate = validSampleRate(newSampleRate);
    stageA.sampleRate = sampleRate;
    stageB.sampleRate = sampleRate;
    reset();
}

void Butterworth::prepare(double newSampleRate)
{
    setSampleRate(newSampleRate);
    // Stage B carries a harmless design even while a 12 dB filter leaves it unused.
    stageB.design(std::min(1000.0, 0.475 * sampleRate), kLinkwitzRileyDamping);
    active = cutoff < 0.45 * sampleRate;
    if (order < 24)
        stageA.design(cutoff, kSecondOrderDamping);
    else
        designStages(kFourthOrderDampingA, kFourthOrderDampingB);
}

void Butterworth::setLinkwitzRiley(double newCutoff, int newOrder)
{
    order = newOrder;
    storeCutoff(newCutoff);
    designStages(kLinkwitzRileyDamping, kLinkwitzRileyDamping);
}

void Butterworth::setSecondOrder(double newCutoff)
{
    order = 12;
    storeCutoff(newCutoff);
    stageA.design(cutoff, kSecondOrderDamping);
}

void Butterworth::reset()
{
    stageA.reset();
    stageB.reset();
}

void Butterworth::storeCutoff(double newCutoff)
{
    cutoff = newCutoff;
    active = cutoff < 0.45 * sampleRate;
}

void Butterworth::designStages(double dampingA, double dampingB)
{
    stageA.design(cutoff, dampingA);
    stageB.design(cutoff, dampingB);
}

} // namespace qmsk
