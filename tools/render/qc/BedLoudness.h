#pragma once

#include "qc/KWeighting.h"
#include "system/VectorUnit.h"

#include <array>
#include <cstdint>
#include <vector>

namespace skyfold::render
{

// Loudness of a signal of any width as BS.1770-4 weighs its channels (a weight per channel: 1,
// 1.41 for the surrounds beside the listener, 0 for the LFE): K-weighted energies summed over
// the channels every 100 ms, from which come the integrated loudness (400 ms blocks gated at
// -70 LUFS and 10 LU below their mean), the loudness range of EBU Tech 3342 (3 s blocks every
// second, gated at -70 LUFS and 20 LU below their mean, from the 10th to the 95th percentile) and
// the largest momentary (400 ms) and short-term (3 s) loudness at any 100 ms. These are the
// readings of libebur128 with the same channel weights, read every 100 ms.
//
// One meter can read several signals fed together (the source and its fold): their channels
// share the vector lanes, and each keeps readings of its own.
class BedLoudness
{
public:
    // A weight per channel of each signal. `unit` is for the tests, which hold the two units to
    // the same readings.
    BedLoudness(const std::vector<std::vector<double>>& signalWeights, int sampleRate,
                VectorUnit unit = widestVectorUnit());

    // `channels` holds one pointer per weight: the first signal's channels, then the next's.
    void add(const float* const* channels, int numSamples);

    struct Reading
    {
        double integratedLufs, rangeLu, maxMomentaryLufs, maxShortTermLufs;
    };
    // Loudness of silence is minus infinity, its range 0.
    Reading reading(std::size_t signal = 0) const;

private:
    static constexpr int momentaryHops = 4, shortTermHops = 30, rangeEveryHops = 10;

    // The readings of one signal, hop by hop.
    struct Gating
    {
        std::array<double, shortTermHops> recent{}; // the weighted energy sums of the last hops
        std::int64_t hops = 0;
        std::vector<double> blocks, shortTermBlocks; // energies above the absolute gate
        double maxMomentary = 0.0, maxShortTerm = 0.0;

        // `frames`: the frames of a hop.
        void endHop(double energy, int frames);
        double energyOfLast(int count, int frames) const;
    };

    void endHop();

    KWeighting weighting;
    const VectorUnit unit;
    int hopFrames = 1;
    std::vector<float> silence; // a hop of it, for lanes without a channel
    // The channels that count, in order, each in a lane of a vector (pairs, or four lanes on
    // AVX2); up to three vectors are filtered side by side. -1: a lane without a channel.
    static constexpr int maxBatchVectors = 3;
    struct Lane
    {
        int channel = -1; // in the order of add()'s pointers
        int signal = 0;
        double weight = 0.0;
    };
    std::vector<Lane> lanes;
    int width = 2;
    std::vector<double> state; // per lane: the filter's last four intermediate values, newest first
    std::vector<double> sums;  // per lane: this hop's sum of squares so far
    int framesInHop = 0;
    std::vector<Gating> signals;
};

} // namespace skyfold::render
