#pragma once

#include "qc/KWeighting.h"
#include "qc/VectorPair.h"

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
class BedLoudness
{
public:
    BedLoudness(std::vector<double> channelWeights, int sampleRate);

    // `channels` holds one pointer per weight.
    void add(const float* const* channels, int numSamples);

    struct Reading
    {
        double integratedLufs, rangeLu, maxMomentaryLufs, maxShortTermLufs;
    };
    // Loudness of silence is minus infinity, its range 0.
    Reading reading() const;

private:
    static constexpr int momentaryHops = 4, shortTermHops = 30, rangeEveryHops = 10;

    void endHop();
    double energyOfLast(int hops) const;

    // Four channels filtered side by side, as two vector pairs. (As one 32-byte vector, a build
    // without AVX keeps it in memory between operations and the meter costs three times as much.)
    struct Quad
    {
        Pair low{}, high{};

        double lane(int k) const { return k < 2 ? low[k] : high[k - 2]; }
        void setLane(int k, double value)
        {
            if (k < 2)
                low[k] = value;
            else
                high[k - 2] = value;
        }
        friend Quad operator+(Quad x, Quad y) { return {x.low + y.low, x.high + y.high}; }
        friend Quad operator-(Quad x, Quad y) { return {x.low - y.low, x.high - y.high}; }
        friend Quad operator*(Quad x, Quad y) { return {x.low * y.low, x.high * y.high}; }
        friend Quad operator*(double c, Quad x) { return {c * x.low, c * x.high}; }
    };

    const std::vector<double> weights;
    KWeighting weighting;
    int hopFrames = 1;
    std::vector<float> silence;             // a hop of it, for lanes without a channel
    std::vector<std::array<int, 4>> groups; // the channels in each group's lanes; -1: none
    std::vector<std::array<Quad, 4>> state; // per group: the last four intermediate values
    std::vector<Quad> sums;                 // per group: this hop's sums of squares so far
    int framesInHop = 0;
    std::array<double, shortTermHops> recent{}; // the weighted energy sums of the last hops
    std::int64_t hops = 0;
    std::vector<double> blocks, shortTermBlocks; // energies above the absolute gate
    double maxMomentary = 0.0, maxShortTerm = 0.0;
};

} // namespace skyfold::render
