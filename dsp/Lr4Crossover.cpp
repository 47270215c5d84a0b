#include "Lr4Crossover.h"

#include <algorithm>

namespace skyfold::dsp
{

void Lr4Crossover::prepare(double newSampleRate)
{
    sampleRate = validSampleRate(newSampleRate);
    forEachStage([this](SvfStageOf<DoublePair>& stage) { stage.setSampleRate(sampleRate); });
    reset();
    design();
}

void Lr4Crossover::setCutoff(double frequency)
{
    cutoff = std::clamp(frequency, 20.0, 0.45 * sampleRate);
    design();
}

void Lr4Crossover::reset() noexcept
{
    forEachStage([](SvfStageOf<DoublePair>& stage) { stage.reset(); });
}

void Lr4Crossover::design()
{
    active = cutoff < 0.45 * sampleRate;
    forEachStage([this](SvfStageOf<DoublePair>& stage)
                 { stage.design(cutoff, Butterworth::kLinkwitzRileyDamping); });
}

} // namespace skyfold::dsp
