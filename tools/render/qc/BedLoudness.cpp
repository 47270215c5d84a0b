#include "qc/BedLoudness.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace skyfold::render
{
namespace
{

const double absoluteGate = std::pow(10.0, (-70.0 + 0.691) / 10.0);

double toLufs(double energy)
{
    return energy > 0.0 ? 10.0 * (std::log(energy) / std::log(10.0)) - 0.691
                        : -std::numeric_limits<double>::infinity();
}

// The mean of the energies at or above `fraction` of their mean, or 0 when there are none.
double gatedMean(const std::vector<double>& energies, double fraction)
{
    if (energies.empty())
        return 0.0;
    const double gate =
        fraction * std::accumulate(energies.begin(), energies.end(), 0.0) / (double)energies.size();
    double sum = 0.0;
    std::size_t count = 0;
    for (const double e : energies)
        if (e >= gate)
        {
            sum += e;
            ++count;
        }
    return count > 0 ? sum / (double)count : 0.0;
}

} // namespace

BedLoudness::BedLoudness(std::vector<double> channelWeights, int sampleRate)
    : weights(std::move(channelWeights)),
      weighting(kWeightingFor((unsigned long)std::max(sampleRate, 1))),
      hopFrames(std::max(1, (sampleRate + 5) / 10)), silence((std::size_t)hopFrames, 0.0f)
{
    // The channels that count, four to a group; a channel of weight 0 is left out.
    for (std::size_t c = 0; c < weights.size(); ++c)
    {
        if (weights[c] == 0.0)
            continue;
        if (groups.empty() || groups.back()[3] >= 0)
            groups.push_back({-1, -1, -1, -1});
        auto& group = groups.back();
        *std::find(group.begin(), group.end(), -1) = (int)c;
    }
    state.assign(groups.size(), {});
    sums.assign(groups.size(), Quad{});
}

void BedLoudness::add(const float* const* channels, int numSamples)
{
    const auto& b = weighting.b;
    const auto& a = weighting.a;
    for (int start = 0; start < numSamples;)
    {
        const int length = std::min(numSamples - start, hopFrames - framesInHop);
        // Four channels side by side, each lane's arithmetic that of one channel alone; a lane
        // past the last measured channel filters silence.
        for (std::size_t group = 0; group < groups.size(); ++group)
        {
            const auto& lanes = groups[group];
            const float* x[4];
            for (int k = 0; k < 4; ++k)
                x[k] = lanes[(std::size_t)k] >= 0 ? channels[lanes[(std::size_t)k]] + start
                                                  : silence.data();
            auto& v = state[group];
            Quad v1 = v[0], v2 = v[1], v3 = v[2], v4 = v[3], sum = sums[group];
            for (int i = 0; i < length; ++i)
            {
                const Quad in = {{double(x[0][i]), double(x[1][i])},
                                 {double(x[2][i]), double(x[3][i])}};
                const Quad v0 = in - a[1] * v1 - a[2] * v2 - a[3] * v3 - a[4] * v4;
                const Quad y = b[0] * v0 + b[1] * v1 + b[2] * v2 + b[3] * v3 + b[4] * v4;
                sum = sum + y * y;
                v4 = v3;
                v3 = v2;
                v2 = v1;
                v1 = v0;
            }
            v = {v1, v2, v3, v4};
            // Denormal states are cleared, as the library's are.
            for (auto& quad : v)
                for (int k = 0; k < 4; ++k)
                    if (std::fabs(quad.lane(k)) < std::numeric_limits<double>::min())
                        quad.setLane(k, 0.0);
            sums[group] = sum;
        }
        framesInHop += length;
        start += length;
        if (framesInHop == hopFrames)
            endHop();
    }
}

double BedLoudness::energyOfLast(int count) const
{
    double sum = 0.0;
    for (int k = 0; k < count && k < hops; ++k)
        sum += recent[(std::size_t)((hops - 1 - k) % shortTermHops)];
    return sum / ((double)count * (double)hopFrames);
}

void BedLoudness::endHop()
{
    double energy = 0.0;
    for (std::size_t group = 0; group < groups.size(); ++group)
    {
        for (int k = 0; k < 4; ++k)
            if (const int c = groups[group][(std::size_t)k]; c >= 0)
                energy += weights[(std::size_t)c] * sums[group].lane(k);
        sums[group] = Quad{};
    }
    framesInHop = 0;
    recent[(std::size_t)(hops % shortTermHops)] = energy;
    ++hops;

    const double momentary = energyOfLast(momentaryHops);
    const double shortTerm = energyOfLast(shortTermHops);
    maxMomentary = std::max(maxMomentary, momentary);
    maxShortTerm = std::max(maxShortTerm, shortTerm);
    if (hops >= momentaryHops && momentary >= absoluteGate)
        blocks.push_back(momentary);
    if (hops >= shortTermHops && (hops - shortTermHops) % rangeEveryHops == 0 &&
        shortTerm >= absoluteGate)
        shortTermBlocks.push_back(shortTerm);
}

BedLoudness::Reading BedLoudness::reading() const
{
    Reading reading{toLufs(gatedMean(blocks, std::pow(10.0, -10.0 / 10.0))), 0.0,
                    toLufs(maxMomentary), toLufs(maxShortTerm)};
    if (!shortTermBlocks.empty())
    {
        auto sorted = shortTermBlocks;
        std::sort(sorted.begin(), sorted.end());
        const double gate = std::pow(10.0, -20.0 / 10.0) *
                            std::accumulate(sorted.begin(), sorted.end(), 0.0) /
                            (double)sorted.size();
        const auto first =
            (std::size_t)(std::lower_bound(sorted.begin(), sorted.end(), gate) - sorted.begin());
        const std::size_t count = sorted.size() - first;
        auto percentile = [&](double p)
        { return sorted[first + (std::size_t)((double)(count - 1) * p + 0.5)]; };
        if (count > 0)
            reading.rangeLu = toLufs(percentile(0.95)) - toLufs(percentile(0.1));
    }
    return reading;
}

} // namespace skyfold::render
