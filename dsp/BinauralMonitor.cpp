#include "BinauralMonitor.h"

#include <cmath>

namespace skyfold::dsp
{

void SpeakerLine::prepare(int newLength)
{
    buffer.assign(2 * static_cast<std::size_t>(newLength), 0.0f);
    length = newLength;
    reset();
}

double SpeakerLine::setDelay(std::size_t ear, float delaySamples)
{
    if (buffer.empty())
        return 0.0;
    const double d =
        std::clamp(static_cast<double>(delaySamples), 1.0, static_cast<double>(length) - 3.0);
    delayWhole[ear] = static_cast<int>(d);
    return d - delayWhole[ear];
}

void SpeakerLine::reset() noexcept
{
    std::fill(buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
}

void SpeakerPaths::setShadow(double leftHz, double rightHz, double sampleRate)
{
    auto coefficientFor = [sampleRate](double hz)
    {
        const double cutoff = hz < 200.0 ? 200.0 : std::min(hz, 0.45 * sampleRate);
        const double t = std::tan(kPi * cutoff / sampleRate);
        return t / (1.0 + t);
    };
    coefficient = {coefficientFor(leftHz), coefficientFor(rightHz)};
}

void SpeakerPaths::reset() noexcept
{
    line.reset();
    state = DoublePair{};
}

void BinauralMonitor::prepare(double newSampleRate)
{
    sampleRate = validSampleRate(newSampleRate);
    // Room for the widest interaural delay plus the interpolation's neighbour.
    const int length = static_cast<int>(std::ceil(sampleRate * 0.0009)) + 4;
    constexpr double toRadians = kPi / 180.0;
    for (std::size_t k = 0; k < paths.size(); ++k)
    {
        // Lateral component of the speaker direction, negative to the left.
        const double s = std::clamp(std::sin(kPositions[k].azimuth * toRadians) *
                                        std::cos(kPositions[k].elevation * toRadians),
                                    -0.95, 0.95);
        const double towardsRight = std::max(s, 0.0);
        const double towardsLeft = std::max(-s, 0.0);
        SpeakerPaths& path = paths[k];
        path.gain = DoublePair::fromFloats({static_cast<float>(std::sqrt((1.0 - 0.75 * s) / 2.0)),
                                            static_cast<float>(std::sqrt((1.0 + 0.75 * s) / 2.0))});
        path.line.prepare(length);
        path.delayFraction = {
            path.line.setDelay(0, static_cast<float>((s + 1.0) * 0.000325 * sampleRate)),
            path.line.setDelay(1, static_cast<float>((1.0 - s) * 0.000325 * sampleRate))};
        path.nearerWeight = DoublePair(1.0) - path.delayFraction;
        // The ear away from the speaker hears it darker.
        path.setShadow(9000.0 - 6000.0 * towardsRight, 9000.0 - 6000.0 * towardsLeft, sampleRate);
        path.shadowMix = DoublePair::fromFloats(
            {static_cast<float>(0.75 * towardsRight), static_cast<float>(0.75 * towardsLeft)});
    }
    reset();
}

void BinauralMonitor::reset() noexcept
{
    for (SpeakerPaths& path : paths)
        path.reset();
}

} // namespace skyfold::dsp
