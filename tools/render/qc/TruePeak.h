#pragma once

#include "system/VectorUnit.h"

#include <algorithm>
#include <array>
#include <vector>

namespace skyfold::render
{

// The peak of a signal between its samples: the largest magnitude of its 4x interpolation
// (2x from 96 kHz, none from 192 kHz) through a 49-tap Hann-windowed sinc, in double, each
// interpolated value rounded to float. This is the true-peak reading of libebur128, which the QC
// has always reported, to the last bit, worked out over runs of outputs side by side.
class TruePeakMeter
{
public:
    // `unit` is for the tests, which hold the two units to the same readings.
    TruePeakMeter(int channels, int sampleRate, VectorUnit unit = widestVectorUnit());

    void add(const float* interleaved, int frames);
    // Linear, the largest of every channel.
    double peak() const { return *std::max_element(peaks.begin(), peaks.end()); }

    // One tap of an output phase's filter.
    struct Tap
    {
        int delay; // in input samples
        double coefficient;
    };
    static constexpr int runFrames = 8; // outputs worked out side by side

private:
    static constexpr int chunkFrames = 1024;

    void addChunk(const float* interleaved, int frames);

    const int numChannels;
    const VectorUnit unit;
    std::vector<std::vector<Tap>> phases;   // the taps of each output phase, in filter order
    int historyFrames = 0;                  // the longest delay
    std::vector<double> phaseGains;         // each phase's summed tap magnitudes, with a margin
    double widestGain = 0.0;                // the largest of them
    std::vector<std::vector<double>> lines; // per channel: history, then the chunk
    std::array<double, runFrames> peaks{};  // the largest so far, per place in a run
};

} // namespace skyfold::render
