#pragma once

#include "pipeline/RenderLoop.h"
#include "qc/TruePeak.h"

#include <array>
#include <vector>

namespace skyfold::render
{

// The true peak of every channel of the bed and of each stem that was rendered, each channel on
// a meter of its own, read from the samples as stored.
class OutputTruePeaks
{
public:
    explicit OutputTruePeaks(double sampleRate);

    void add(const RenderedBlock& block)
    {
        addBed(block);
        addStems(block);
    }
    // The two halves keep state of their own: each may run on a thread of its own.
    void addBed(const RenderedBlock& block);
    void addStems(const RenderedBlock& block);

    // Linear, per channel: the bed's in its order, and each stem's (empty when not rendered).
    std::vector<double> bed() const { return peaksOf(bedMeters); }
    std::vector<double> stem(Stem s) const { return peaksOf(stemMeters[(size_t)s]); }
    // The largest of every channel; 0 before any block.
    double widest() const;

private:
    static std::vector<double> peaksOf(const std::vector<TruePeakMeter>& meters);
    void addChannels(std::vector<TruePeakMeter>& meters, const float* const* channels,
                     int numChannels, int numSamples);

    const int rate;
    std::vector<TruePeakMeter> bedMeters;
    std::array<std::vector<TruePeakMeter>, numStems> stemMeters;
};

} // namespace skyfold::render
