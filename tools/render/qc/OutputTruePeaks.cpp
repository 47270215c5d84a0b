#include "qc/OutputTruePeaks.h"

#include <algorithm>

namespace skyfold::render
{

OutputTruePeaks::OutputTruePeaks(double sampleRate) : rate(juce::roundToInt(sampleRate)) {}

void OutputTruePeaks::addChannels(std::vector<TruePeakMeter>& meters, const float* const* channels,
                                  int numChannels, int numSamples)
{
    while ((int)meters.size() < numChannels)
        meters.emplace_back(1, rate);
    // One channel is its own interleaving.
    for (int ch = 0; ch < numChannels; ++ch)
        meters[(size_t)ch].add(channels[ch], numSamples);
}

void OutputTruePeaks::addBed(const RenderedBlock& block)
{
    addChannels(bedMeters, block.bed, block.bedChannels, block.numSamples);
}

void OutputTruePeaks::addStems(const RenderedBlock& block)
{
    for (size_t s = 0; s < numStems; ++s)
        if (block.stems[s] != nullptr)
            addChannels(stemMeters[s], block.stems[s], block.stemChannels[s], block.numSamples);
}

std::vector<double> OutputTruePeaks::peaksOf(const std::vector<TruePeakMeter>& meters)
{
    std::vector<double> peaks;
    for (const auto& meter : meters)
        peaks.push_back(meter.peak());
    return peaks;
}

double OutputTruePeaks::widest() const
{
    double widest = 0.0;
    auto widen = [&widest](const std::vector<TruePeakMeter>& meters)
    {
        for (const auto& meter : meters)
            widest = std::max(widest, meter.peak());
    };
    widen(bedMeters);
    for (const auto& meters : stemMeters)
        widen(meters);
    return widest;
}

} // namespace skyfold::render
