#include "qc/BedLoudness.h"

#include "qc/VectorPair.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

// The K-weighting of one batch: up to three vectors of `Lanes` lanes, each lane's arithmetic that
// of one channel alone, the vectors' recursions in flight together. `input` holds a pointer per
// lane; `state` four values per lane (four blocks of the batch's lanes, newest first).
template <typename Lanes, std::size_t vectors>
[[gnu::always_inline]] inline void weightVectors(const KWeighting& weighting,
                                                 const float* const* input, int length,
                                                 double* state, double* sums)
{
    constexpr std::size_t width = sizeof(Lanes) / sizeof(double), batch = width * vectors;
    const auto& b = weighting.b;
    const auto& a = weighting.a;
    Lanes v1[vectors], v2[vectors], v3[vectors], v4[vectors], sum[vectors];
    for (std::size_t n = 0; n < vectors; ++n)
    {
        std::memcpy(&v1[n], state + 0 * batch + n * width, sizeof(Lanes));
        std::memcpy(&v2[n], state + 1 * batch + n * width, sizeof(Lanes));
        std::memcpy(&v3[n], state + 2 * batch + n * width, sizeof(Lanes));
        std::memcpy(&v4[n], state + 3 * batch + n * width, sizeof(Lanes));
        std::memcpy(&sum[n], sums + n * width, sizeof(Lanes));
    }
    for (int i = 0; i < length; ++i)
        for (std::size_t n = 0; n < vectors; ++n)
        {
            Lanes in;
            for (std::size_t k = 0; k < width; ++k)
                in[k] = double(input[n * width + k][i]);
            const Lanes v0 = in - a[1] * v1[n] - a[2] * v2[n] - a[3] * v3[n] - a[4] * v4[n];
            const Lanes y = b[0] * v0 + b[1] * v1[n] + b[2] * v2[n] + b[3] * v3[n] + b[4] * v4[n];
            sum[n] = sum[n] + y * y;
            v4[n] = v3[n];
            v3[n] = v2[n];
            v2[n] = v1[n];
            v1[n] = v0;
        }
    for (std::size_t n = 0; n < vectors; ++n)
    {
        std::memcpy(state + 0 * batch + n * width, &v1[n], sizeof(Lanes));
        std::memcpy(state + 1 * batch + n * width, &v2[n], sizeof(Lanes));
        std::memcpy(state + 2 * batch + n * width, &v3[n], sizeof(Lanes));
        std::memcpy(state + 3 * batch + n * width, &v4[n], sizeof(Lanes));
        std::memcpy(sums + n * width, &sum[n], sizeof(Lanes));
    }
}

template <typename Lanes>
[[gnu::always_inline]] inline void weightBatch(int vectors, const KWeighting& weighting,
                                               const float* const* input, int length, double* state,
                                               double* sums)
{
    if (vectors == 3)
        weightVectors<Lanes, 3>(weighting, input, length, state, sums);
    else if (vectors == 2)
        weightVectors<Lanes, 2>(weighting, input, length, state, sums);
    else
        weightVectors<Lanes, 1>(weighting, input, length, state, sums);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] void weightBatchAvx2(int vectors, const KWeighting& weighting,
                                             const float* const* input, int length, double* state,
                                             double* sums)
{
    weightBatch<Quad>(vectors, weighting, input, length, state, sums);
}
#endif

} // namespace

BedLoudness::BedLoudness(const std::vector<std::vector<double>>& signalWeights, int sampleRate,
                         VectorUnit vectorUnit)
    : weighting(kWeightingFor((unsigned long)std::max(sampleRate, 1))), unit(vectorUnit),
      hopFrames(std::max(1, (sampleRate + 5) / 10)), silence((std::size_t)hopFrames, 0.0f),
      signals(signalWeights.size())
{
    width = unit == VectorUnit::avx2 ? 4 : 2;
    // The channels that count, in order; a channel of weight 0 is left out.
    int channel = 0;
    for (std::size_t s = 0; s < signalWeights.size(); ++s)
        for (const double weight : signalWeights[s])
        {
            if (weight != 0.0)
                lanes.push_back({channel, (int)s, weight});
            ++channel;
        }
    while (lanes.size() % (std::size_t)width != 0)
        lanes.push_back({});
    state.assign(lanes.size() * 4, 0.0);
    sums.assign(lanes.size(), 0.0);
}

void BedLoudness::add(const float* const* channels, int numSamples)
{
    for (int start = 0; start < numSamples;)
    {
        const int length = std::min(numSamples - start, hopFrames - framesInHop);
        for (std::size_t first = 0; first < lanes.size();)
        {
            const int vectors = std::min(maxBatchVectors, (int)(lanes.size() - first) / width);
            const auto batch = (std::size_t)(vectors * width);
            // A lane past the last measured channel filters silence.
            std::array<const float*, maxBatchVectors * 4> input{};
            for (std::size_t k = 0; k < batch; ++k)
            {
                const int c = lanes[first + k].channel;
                input[k] = c >= 0 ? channels[c] + start : silence.data();
            }
            double* const batchState = state.data() + 4 * first;
            double* const batchSums = sums.data() + first;
#if defined(__x86_64__)
            if (unit == VectorUnit::avx2)
                weightBatchAvx2(vectors, weighting, input.data(), length, batchState, batchSums);
            else
#endif
                weightBatch<Pair>(vectors, weighting, input.data(), length, batchState, batchSums);
            // Denormal states are cleared, as the library's are.
            for (std::size_t k = 0; k < 4 * batch; ++k)
                if (std::fabs(batchState[k]) < std::numeric_limits<double>::min())
                    batchState[k] = 0.0;
            first += batch;
        }
        framesInHop += length;
        start += length;
        if (framesInHop == hopFrames)
            endHop();
    }
}

void BedLoudness::endHop()
{
    // Each signal's energy adds its channels in their order.
    std::vector<double> energies(signals.size(), 0.0);
    for (std::size_t k = 0; k < lanes.size(); ++k)
    {
        if (lanes[k].channel >= 0)
            energies[(std::size_t)lanes[k].signal] += lanes[k].weight * sums[k];
        sums[k] = 0.0;
    }
    framesInHop = 0;
    for (std::size_t s = 0; s < signals.size(); ++s)
        signals[s].endHop(energies[s], hopFrames);
}

double BedLoudness::Gating::energyOfLast(int count, int frames) const
{
    double sum = 0.0;
    for (int k = 0; k < count && k < hops; ++k)
        sum += recent[(std::size_t)((hops - 1 - k) % shortTermHops)];
    return sum / ((double)count * (double)frames);
}

void BedLoudness::Gating::endHop(double energy, int frames)
{
    recent[(std::size_t)(hops % shortTermHops)] = energy;
    ++hops;

    const double momentary = energyOfLast(momentaryHops, frames);
    const double shortTerm = energyOfLast(shortTermHops, frames);
    maxMomentary = std::max(maxMomentary, momentary);
    maxShortTerm = std::max(maxShortTerm, shortTerm);
    if (hops >= momentaryHops && momentary >= absoluteGate)
        blocks.push_back(momentary);
    if (hops >= shortTermHops && (hops - shortTermHops) % rangeEveryHops == 0 &&
        shortTerm >= absoluteGate)
        shortTermBlocks.push_back(shortTerm);
}

BedLoudness::Reading BedLoudness::reading(std::size_t signal) const
{
    const Gating& gating = signals[signal];
    Reading reading{toLufs(gatedMean(gating.blocks, std::pow(10.0, -10.0 / 10.0))), 0.0,
                    toLufs(gating.maxMomentary), toLufs(gating.maxShortTerm)};
    if (!gating.shortTermBlocks.empty())
    {
        auto sorted = gating.shortTermBlocks;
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
