#include "qc/Loudness.h"

#include "qc/KWeighting.h"
#include "qc/VectorPair.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#if defined(__SSE2_MATH__)
#include <xmmintrin.h>
#endif

namespace skyfold::render
{
namespace
{

constexpr int lowestRate = 16, highestRate = 2822400; // what the library agrees to measure
const double absoluteGate = std::pow(10.0, (-70.0 + 0.691) / 10.0);
const double relativeGate = std::pow(10.0, -10.0 / 10.0);

#if defined(__SSE2_MATH__)
// The library filters with the processor flushing denormal results to zero, and only there.
class DenormalResultsFlushed
{
public:
    DenormalResultsFlushed() : saved(_mm_getcsr()) { _mm_setcsr(saved | _MM_FLUSH_ZERO_ON); }
    ~DenormalResultsFlushed() { _mm_setcsr(saved); }
    DenormalResultsFlushed(const DenormalResultsFlushed&) = delete;
    DenormalResultsFlushed& operator=(const DenormalResultsFlushed&) = delete;

private:
    const unsigned saved;
};
#else
// Without SSE arithmetic the library clears denormal filter state after each run instead.
void flushDenormals(std::array<double, 8>& state)
{
    for (double& value : state)
        value = std::fabs(value) < DBL_MIN ? 0.0 : value;
}
#endif

// The K-weighting: a high shelf and a high pass, as one fourth-order section per channel.
// The state holds the last four intermediate values, oldest last, two lanes each.
template <int channels>
void kWeight(const float* interleaved, int frames, double* out, const std::array<double, 5>& b,
             const std::array<double, 5>& a, std::array<double, 8>& state)
{
    Pair v1 = loadPair(&state[0]), v2 = loadPair(&state[2]), v3 = loadPair(&state[4]),
         v4 = loadPair(&state[6]);
    for (int i = 0; i < frames; ++i)
    {
        const float* frame = interleaved + (size_t)i * channels;
        const Pair x = {(double)frame[0], channels == 2 ? (double)frame[channels - 1] : 0.0};
        const Pair v0 = x - a[1] * v1 - a[2] * v2 - a[3] * v3 - a[4] * v4;
        storePair(b[0] * v0 + b[1] * v1 + b[2] * v2 + b[3] * v3 + b[4] * v4, out + (size_t)i * 2);
        v4 = v3;
        v3 = v2;
        v2 = v1;
        v1 = v0;
    }
    storePair(v1, &state[0]);
    storePair(v2, &state[2]);
    storePair(v3, &state[4]);
    storePair(v4, &state[6]);
}

} // namespace

LoudnessMeter::LoudnessMeter(int channels, int sampleRate) : numChannels(channels)
{
    measurable =
        (channels == 1 || channels == 2) && sampleRate >= lowestRate && sampleRate <= highestRate;
    if (!measurable)
        return;
    const auto rate = (unsigned long)sampleRate;
    hopFrames = (int)((rate + 5) / 10);
    // The library keeps 400 ms of filtered audio, rounded up to whole hops.
    auto ringFrames = rate * 400 / 1000;
    if (ringFrames % (unsigned long)hopFrames != 0)
        ringFrames += (unsigned long)hopFrames - ringFrames % (unsigned long)hopFrames;
    ringHops = (int)(ringFrames / (unsigned long)hopFrames);

    const auto weighting = kWeightingFor(rate);
    b = weighting.b;
    a = weighting.a;

    store.assign((size_t)storeHops * (size_t)hopFrames * lanes, 0.0);
}

void LoudnessMeter::filter(const float* interleaved, int frames, double* out)
{
#if defined(__SSE2_MATH__)
    const DenormalResultsFlushed flushed;
#endif
    if (numChannels == 2)
        kWeight<2>(interleaved, frames, out, b, a, state);
    else
        kWeight<1>(interleaved, frames, out, b, a, state);
#if !defined(__SSE2_MATH__)
    flushDenormals(state);
#endif
}

void LoudnessMeter::add(const float* interleaved, int frames)
{
    if (!measurable)
        return;
    while (frames > 0)
    {
        const int run = std::min(frames, hopFrames - framesInHop);
        const auto slot = (size_t)(hopsDone % storeHops);
        filter(interleaved, run,
               store.data() + (slot * (size_t)hopFrames + (size_t)framesInHop) * lanes);
        interleaved += (size_t)run * (size_t)numChannels;
        frames -= run;
        framesInHop += run;
        if (framesInHop < hopFrames)
            break;
        framesInHop = 0;
        ++hopsDone;
        if (hopsDone - (blockHops - 1) - blocksSummed == batchBlocks)
        {
            for (const double energy : batchEnergies(blocksSummed))
                keepIfAudible(energy);
            blocksSummed += batchBlocks;
        }
    }
}

std::array<double, LoudnessMeter::batchBlocks>
LoudnessMeter::batchEnergies(std::int64_t first) const
{
    // Block k covers hops k to k + 3. The library sums the squares of a block over its ring in
    // storage order, a hop's place in the ring being its number modulo the ring's length: after
    // a wrap that is not the order in time, and the sums' last bits depend on it.
    // The start of each block's hops in the order they are added, hop by hop.
    std::array<std::array<const double*, batchBlocks>, blockHops> hops{};
    for (size_t j = 0; j < batchBlocks; ++j)
    {
        std::array<std::int64_t, blockHops> numbers{};
        for (size_t q = 0; q < numbers.size(); ++q)
            numbers[q] = first + (std::int64_t)(j + q);
        std::sort(numbers.begin(), numbers.end(),
                  [this](std::int64_t x, std::int64_t y) { return x % ringHops < y % ringHops; });
        for (size_t q = 0; q < numbers.size(); ++q)
            hops[q][j] =
                store.data() + (size_t)(numbers[q] % storeHops) * (size_t)hopFrames * lanes;
    }

    // One chain of additions per block, the blocks' chains side by side.
    std::array<Pair, batchBlocks> sums{};
    for (const auto& from : hops)
        for (size_t t = 0; t < (size_t)hopFrames * lanes; t += lanes)
#pragma GCC unroll 8
            for (size_t j = 0; j < sums.size(); ++j)
            {
                const Pair y = loadPair(from[j] + t);
                sums[j] += y * y;
            }

    std::array<double, batchBlocks> result{};
    for (size_t j = 0; j < result.size(); ++j)
        result[j] = (0.0 + sums[j][0] + sums[j][1]) / (double)(blockHops * hopFrames);
    return result;
}

void LoudnessMeter::keepIfAudible(double energy)
{
    if (energy >= absoluteGate)
        energies.push_back(energy);
}

double LoudnessMeter::integrated() const
{
    if (!measurable)
        return -HUGE_VAL;
    // The blocks complete since the last whole batch.
    const std::int64_t pending =
        std::max<std::int64_t>(0, hopsDone - (blockHops - 1)) - blocksSummed;
    const auto last = pending > 0 ? batchEnergies(blocksSummed) : std::array<double, batchBlocks>{};
    const auto forEachAudible = [&](auto&& use)
    {
        for (const double energy : energies)
            use(energy);
        for (std::int64_t j = 0; j < pending; ++j)
            if (last[(size_t)j] >= absoluteGate)
                use(last[(size_t)j]);
    };

    double mean = 0.0;
    size_t count = 0;
    forEachAudible([&](double energy) { mean += energy, ++count; });
    if (count == 0)
        return -HUGE_VAL;
    const double threshold = mean / (double)count * relativeGate;

    double gated = 0.0;
    count = 0;
    forEachAudible(
        [&](double energy)
        {
            if (energy >= threshold)
                gated += energy, ++count;
        });
    if (count == 0)
        return -HUGE_VAL;
    return 10.0 * (std::log(gated / (double)count) / std::log(10.0)) - 0.691;
}

} // namespace skyfold::render
