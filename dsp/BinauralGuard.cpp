#include "BinauralGuard.h"

#include <algorithm>
#include <cmath>

namespace skyfold::dsp
{

void BinauralGuard::reset() noexcept
{
    measure = 0.0f;
    displayCorrelation = 1.0f;
    displayComb = 0.0f;
    beginBlock(48000.0);
}

void BinauralGuard::beginBlock(double sampleRate) noexcept
{
    sourceEnergy = bedEnergy = crossEnergy = sourceHighEnergy = bedHighEnergy = 0.0;
    counter = 0;
    windowLength = std::max(16, static_cast<int>(std::lround(0.01 * sampleRate)));
}

bool BinauralGuard::update(double sampleRate) noexcept
{
    const double n = counter;
    bool displayMoved = false;
    if (sourceEnergy > 1e-12 && bedEnergy > 1e-20)
    {
        const double combDb =
            10.0 * std::log10(std::max(bedHighEnergy, 1e-30) / std::max(sourceHighEnergy, 1e-30));
        const double corr =
            std::clamp(crossEnergy / std::sqrt(sourceEnergy * bedEnergy), -1.0, 1.0);
        // Correlation 0.9 and 1 dB of band difference are fine; 0.7 or 3 dB are fully off.
        const double t = std::max(std::clamp((std::abs(combDb) - 1.0) * 0.5, 0.0, 1.0),
                                  std::clamp((0.9 - corr) / 0.2, 0.0, 1.0));
        const double tau = t > measure ? 0.15 : 0.6;
        measure = static_cast<float>(std::clamp(
            measure + (t - measure) * (1.0 - std::exp(-n / (tau * sampleRate))), 0.0, 1.0));
        const double a = 1.0 - std::exp(-n / (0.1 * sampleRate));
        displayCorrelation =
            static_cast<float>(displayCorrelation + a * (corr - displayCorrelation));
        displayComb = static_cast<float>(displayComb + a * (std::abs(combDb) - displayComb));
        displayMoved = true;
    }
    else
    {
        // One render is silent: nothing to compare, let the measure relax.
        measure =
            static_cast<float>(std::clamp(measure * std::exp(-n / (0.6 * sampleRate)), 0.0, 1.0));
    }
    sourceEnergy = bedEnergy = crossEnergy = sourceHighEnergy = bedHighEnergy = 0.0;
    counter = 0;
    return displayMoved;
}

} // namespace skyfold::dsp
