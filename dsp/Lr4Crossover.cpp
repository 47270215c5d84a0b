#include "Lr4Crossover.h"

#include <algorithm>

namespace qmsk
{

void Lr4Crossover::prepare(double newSampleRate)
{
    sampleRate = validSampleRate(newSampleRate);
    forEachFilter(
        [this](Butterworth& filter)
        {
            filter.setSampleRate(sampleRate);
            filter.setLinkwitzRiley(filter.cutoff, filter.order);
        });
}

void Lr4Crossover::setCutoff(double frequency)
{
    cutoff = std::clamp(frequency, 20.0, 0.45 * sampleRate);
    forEachFilter([this](Butterworth& filter) { filter.setLinkwitzRiley(cutoff, 24); });
}

void Lr4Crossover::reset()
{
    forEachFilter([](Butterworth& filter) { filter.reset(); });
}

} // namespace qmsk
