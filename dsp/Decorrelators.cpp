#include "Decorrelators.h"

#include <algorithm>
#include <cmath>

namespace skyfold::dsp
{

void AllpassDecorrelator::prepare(double newSampleRate, const double* delaysMs, int stages)
{
    sampleRate = validSampleRate(newSampleRate);
    stageCount = stages;
    gain = 0.6f;
    for (std::size_t j = 0; j < buffers.size(); ++j)
    {
        std::vector<float>& line = buffers[j];
        if (j < static_cast<std::size_t>(stages))
        {
            const long length = std::lround(delaysMs[j] * 0.001 * sampleRate);
            line.assign(static_cast<std::size_t>(length < 9 ? 8 : length), 0.0f);
        }
        else
        {
            line.clear();
        }
        writeIndex[j] = 0;
    }
}

void AllpassDecorrelator::reset() noexcept
{
    for (std::vector<float>& line : buffers)
        std::fill(line.begin(), line.end(), 0.0f);
    writeIndex.fill(0);
}

void DecorrelatorBank::prepare(double newSampleRate, double /*unused*/)
{
    const double fs = validSampleRate(newSampleRate);
    for (std::size_t i = 0; i < main.size(); ++i)
    {
        main[i].prepare(fs, delays[i], kMainStages);
        micro[i].prepare(fs, microDelays[i], kMicroStages);
    }
}

template <typename Fn> static void forEachChain(DecorrelatorBank& bank, Fn&& fn)
{
    for (auto* set : {&bank.main, &bank.micro})
        for (AllpassDecorrelator& chain : *set)
            fn(chain);
}

void DecorrelatorBank::reset() noexcept
{
    forEachChain(*this, [](AllpassDecorrelator& chain) { chain.reset(); });
}

void DecorrelatorBank::setGain(float newGain) noexcept
{
    forEachChain(*this, [newGain](AllpassDecorrelator& chain) { chain.gain = newGain; });
}

} // namespace skyfold::dsp
