#include "BinauralMonitor.h"

#include <cmath>

namespace qmsk
{

void EarLine::prepare(double newSampleRate, int length)
{
    sampleRate = newSampleRate;
    buffer.assign(static_cast<std::size_t>(length), 0.0f);
    setCutoff(std::min(0.45 * sampleRate, 20000.0));
    reset();
}

void EarLine::setCutoff(double hz)
{
    cutoff = hz < 200.0 ? 200.0 : std::min(hz, 0.45 * sampleRate);
    const double t = std::tan(kPi * cutoff / sampleRate);
    coefficient = t / (1.0 + t);
}

void EarLine::setDelay(float delaySamples)
{
    if (buffer.empty())
        return;
    const double d = std::clamp(static_cast<double>(delaySamples), 1.0, buffer.size() - 3.0);
    delayWhole = static_cast<int>(d);
    delayFraction = d - delayWhole;
}

void EarLine::reset()
{
    std::fill(buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
    state = 0.0;
}

void BinauralMonitor::prepare(double newSampleRate)
{
    sampleRate = validSampleRate(newSampleRate);
    // Room for the widest interaural delay plus the interpolation's neighbour.
    const int length = static_cast<int>(std::ceil(sampleRate * 0.0009)) + 4;
    constexpr double toRadians = kPi / 180.0;
    for (int k = 0; k < kSpeakers; ++k)
    {
        // Lateral component of the speaker direction, negative to the left.
        const double s = std::clamp(std::sin(kPositions[k].azimuth * toRadians) *
                                        std::cos(kPositions[k].elevation * toRadians),
                                    -0.95, 0.95);
        const double towardsRight = std::max(s, 0.0);
        const double towardsLeft = std::max(-s, 0.0);
        gainLeft[k] = static_cast<float>(std::sqrt((1.0 - 0.75 * s) / 2.0));
        gainRight[k] = static_cast<float>(std::sqrt((1.0 + 0.75 * s) / 2.0));
        leftLines[k].prepare(sampleRate, length);
        rightLines[k].prepare(sampleRate, length);
        leftLines[k].setDelay(static_cast<float>((s + 1.0) * 0.000325 * sampleRate));
        rightLines[k].setDelay(static_cast<float>((1.0 - s) * 0.000325 * sampleRate));
        // The ear away from the speaker hears it darker.
        leftLines[k].setCutoff(9000.0 - 6000.0 * towardsRight);
        rightLines[k].setCutoff(9000.0 - 6000.0 * towardsLeft);
        leftLines[k].shadowMix = static_cast<float>(0.75 * towardsRight);
        rightLines[k].shadowMix = static_cast<float>(0.75 * towardsLeft);
    }
    reset();
}

void BinauralMonitor::reset()
{
    for (auto* lines : {&leftLines, &rightLines})
        for (EarLine& line : *lines)
            line.reset();
}

} // namespace qmsk
