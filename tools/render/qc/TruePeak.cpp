#include "qc/TruePeak.h"

#include "qc/VectorPair.h"

#include <algorithm>
#include <cmath>

namespace skyfold::render
{
namespace
{

constexpr double pi = 3.141592653589793;
constexpr int filterTaps = 49;
constexpr double negligible = 0.000001; // a coefficient this small is left out
// Above the rounding of any output's sum and of its float, so a bound with it is never beaten.
constexpr double boundMargin = 1.000001;

// A NaN is passed over, as the meter this reading comes from does.
void keepLarger(double& peak, double magnitude)
{
    peak = magnitude > peak ? magnitude : peak;
}

// keepLarger in each lane: a NaN magnitude leaves the peak as it was.
Pair larger(Pair peak, Pair magnitude)
{
    return magnitude > peak ? magnitude : peak;
}

Pair absolute(Pair x)
{
    using Bits = long long __attribute__((vector_size(16)));
    return (Pair)((Bits)x & Bits{0x7fffffffffffffff, 0x7fffffffffffffff});
}

// The largest magnitude of `count` samples, in lanes side by side so the loop vectorises.
double widestOf(const double* samples, int count)
{
    std::array<double, 4> lanes{};
    int k = 0;
    for (; k + (int)lanes.size() <= count; k += (int)lanes.size())
        for (size_t j = 0; j < lanes.size(); ++j)
            keepLarger(lanes[j], std::fabs(samples[k + (int)j]));
    for (; k < count; ++k)
        keepLarger(lanes[0], std::fabs(samples[k]));
    return std::max({lanes[0], lanes[1], lanes[2], lanes[3]});
}

// From 192 kHz the samples alone are the reading.
int oversamplingFor(int sampleRate)
{
    return sampleRate < 96000 ? 4 : sampleRate < 192000 ? 2 : 1;
}

} // namespace

TruePeakMeter::TruePeakMeter(int channels, int sampleRate) : numChannels(channels)
{
    const int factor = oversamplingFor(sampleRate);
    phases.resize(factor > 1 ? (size_t)factor : 0);
    for (int j = 0; factor > 1 && j < filterTaps; ++j)
    {
        const double m = (double)j - (double)(filterTaps - 1) / 2.0;
        const double x = m * pi / factor;
        const double sinc = std::fabs(m) > negligible ? std::sin(x) / x : 1.0;
        const double c = sinc * (0.5 * (1.0 - std::cos(2.0 * pi * j / (filterTaps - 1))));
        if (std::fabs(c) > negligible)
            phases[(size_t)(j % factor)].push_back({j / factor, c});
    }
    for (const auto& phase : phases)
    {
        double gain = 0.0;
        for (const auto& tap : phase)
        {
            historyFrames = std::max(historyFrames, tap.delay);
            gain += std::fabs(tap.coefficient);
        }
        widestGain = std::max(widestGain, gain * boundMargin);
    }

    lines.assign((size_t)channels, std::vector<double>((size_t)(historyFrames + chunkFrames)));
}

void TruePeakMeter::add(const float* interleaved, int frames)
{
    for (int done = 0; done < frames; done += chunkFrames)
        addChunk(interleaved + (size_t)done * (size_t)numChannels,
                 std::min(chunkFrames, frames - done));
}

void TruePeakMeter::addChunk(const float* interleaved, int frames)
{
    auto found = peaks; // kept in registers, not written back each time
    for (int ch = 0; ch < numChannels; ++ch)
    {
        // In double once, as every tap reads it so.
        double* const line = lines[(size_t)ch].data();
        double* const input = line + historyFrames;
        for (int i = 0; i < frames; ++i)
            input[i] = interleaved[(size_t)i * (size_t)numChannels + (size_t)ch];
        // The samples count too: the interpolation's last outputs lag the last samples. The
        // largest sample of each run is kept for the bound below.
        std::array<double, chunkFrames / runFrames> runWidest;
        {
            std::array<Pair, runFrames / 2> lanes;
            for (size_t k = 0; k < lanes.size(); ++k)
                lanes[k] = Pair{found[2 * k], found[2 * k + 1]};
            int i = 0;
            for (size_t run = 0; i + runFrames <= frames; i += runFrames, ++run)
            {
                Pair widest{};
                for (size_t k = 0; k < lanes.size(); ++k)
                {
                    const Pair magnitude = absolute(loadPair(input + i + 2 * (int)k));
                    lanes[k] = larger(lanes[k], magnitude);
                    widest = larger(widest, magnitude);
                }
                runWidest[run] = std::max(widest[0], widest[1]);
            }
            for (size_t k = 0; k < lanes.size(); ++k)
            {
                found[2 * k] = lanes[k][0];
                found[2 * k + 1] = lanes[k][1];
            }
            for (; i < frames; ++i)
                keepLarger(found[(size_t)(i % runFrames)], std::fabs(input[i]));
        }

        // Whole runs of outputs at a time, each sum adding its taps in filter order. No output
        // can exceed the largest sample it reads times the taps' summed magnitudes, so a run
        // whose bound stays below the reading so far cannot change it and is passed over. The
        // bound takes the largest sample of the run and of the runs its history reaches into
        // (of the history before the chunk, before the first), which hold every sample it reads.
        const double historyWidest = widestOf(line, historyFrames);
        const int runsBack = (historyFrames + runFrames - 1) / runFrames;
        double reading = *std::max_element(found.begin(), found.end());
        int i = 0;
        for (int run = 0; i + runFrames <= frames; i += runFrames, ++run)
        {
            double widest = runWidest[(size_t)run];
            for (int back = run - runsBack; back < run; ++back)
                keepLarger(widest, back < 0 ? historyWidest : runWidest[(size_t)back]);
            if (widest * widestGain < reading)
                continue;
            for (const auto& phase : phases)
            {
                std::array<Pair, runFrames / 2> sums{};
                for (const auto& tap : phase)
                {
                    const double* delayed = input + i - tap.delay;
                    for (auto& sum : sums)
                    {
                        sum += loadPair(delayed) * tap.coefficient;
                        delayed += 2;
                    }
                }
                for (size_t k = 0; k < found.size(); ++k)
                {
                    keepLarger(found[k], std::fabs((double)static_cast<float>(sums[k / 2][k % 2])));
                    keepLarger(reading, found[k]);
                }
            }
        }
        for (; i < frames; ++i)
            for (const auto& phase : phases)
            {
                double sum = 0.0;
                for (const auto& tap : phase)
                    sum += input[i - tap.delay] * tap.coefficient;
                keepLarger(found[0], std::fabs((double)static_cast<float>(sum)));
            }
        std::copy(input + frames - historyFrames, input + frames, line);
    }
    peaks = found;
}

} // namespace skyfold::render
