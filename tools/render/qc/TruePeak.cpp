#include "qc/TruePeak.h"

#include "qc/VectorPair.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// keepLarger in each lane for the outputs `sums`, each rounded to float and widened back, as the
// reading takes an output. (Rounding to nearest is symmetric, so the magnitude can be taken after
// it.) By reference: the 256-bit lanes exist only inside the functions built for them.
void keepLargerOutputs(Pair& peak, const Pair& sums)
{
#if defined(__SSE2__)
    const Pair rounded = (Pair)_mm_cvtps_pd(_mm_cvtpd_ps((__m128d)sums));
#else
    const Pair rounded{(double)static_cast<float>(sums[0]), (double)static_cast<float>(sums[1])};
#endif
    peak = larger(peak, absolute(rounded));
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] inline void keepLargerOutputs(Quad& peak, const Quad& sums)
{
    const __m256d rounded = _mm256_cvtps_pd(_mm256_cvtpd_ps((__m256d)sums));
    const Quad magnitude = (Quad)_mm256_andnot_pd(_mm256_set1_pd(-0.0), rounded);
    peak = magnitude > peak ? magnitude : peak;
}
#endif

using Phases = std::vector<std::vector<TruePeakMeter::Tap>>;
constexpr auto runFrames = (std::size_t)TruePeakMeter::runFrames;
using Found = std::array<double, runFrames>;

// What bounds a run's outputs: the largest sample of each run of the chunk and of the history
// before it, how many runs back the taps reach, and each phase's summed tap magnitudes.
struct RunBounds
{
    const double* runWidest;
    double historyWidest;
    int runsBack;
    const std::vector<double>& phaseGains;
    double widestGain; // the largest of them
};

// Whole spans of outputs at a time, each sum adding its taps in filter order: four vectors of
// `Lanes` outputs each (8 outputs in pairs, 16 in 256-bit lanes), enough sums in flight to keep
// the adder busy. No output can exceed the largest sample it reads times its phase's summed tap
// magnitudes, so a phase, or a whole span, whose bound stays at or below the reading so far
// cannot raise it and is passed over (a silent channel is never worked out). The bound takes the
// largest sample of the span's runs and of the runs its history reaches into (of the history
// before the chunk, before the first), which hold every sample it reads. Returns the first frame
// left for the outputs one at a time.
template <typename Lanes>
[[gnu::always_inline]] inline int interpolateRuns(const Phases& phases, const RunBounds& bounds,
                                                  const double* input, int frames, Found& found)
{
    constexpr std::size_t width = sizeof(Lanes) / sizeof(double), vectors = 4;
    constexpr std::size_t places = runFrames / width; // vectors of the peaks per place in a run
    constexpr int span = (int)(vectors * width), runsPerSpan = span / (int)runFrames;
    std::array<Lanes, places> peaks;
    std::memcpy(peaks.data(), found.data(), sizeof peaks);
    double reading = *std::max_element(found.begin(), found.end());
    int i = 0;
    for (int run = 0; i + span <= frames; i += span, run += runsPerSpan)
    {
        double widest = 0.0;
        for (int r = run - bounds.runsBack; r < run + runsPerSpan; ++r)
            keepLarger(widest, r < 0 ? bounds.historyWidest : bounds.runWidest[r]);
        if (widest * bounds.widestGain <= reading)
            continue;
        for (std::size_t p = 0; p < phases.size(); ++p)
        {
            if (widest * bounds.phaseGains[p] <= reading)
                continue;
            const auto& phase = phases[p];
            std::array<Lanes, vectors> sums{};
            for (const auto& tap : phase)
            {
                const double* delayed = input + i - tap.delay;
                for (auto& sum : sums)
                {
                    Lanes samples;
                    std::memcpy(&samples, delayed, sizeof samples);
                    sum += samples * tap.coefficient;
                    delayed += width;
                }
            }
            for (std::size_t v = 0; v < vectors; ++v)
                keepLargerOutputs(peaks[v % places], sums[v]);
        }
        for (const Lanes& lanes : peaks)
            for (std::size_t k = 0; k < width; ++k)
                keepLarger(reading, lanes[k]);
    }
    std::memcpy(found.data(), peaks.data(), sizeof peaks);
    return i;
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] int interpolateRunsAvx2(const Phases& phases, const RunBounds& bounds,
                                                const double* input, int frames, Found& found)
{
    return interpolateRuns<Quad>(phases, bounds, input, frames, found);
}
#endif

} // namespace

TruePeakMeter::TruePeakMeter(int channels, int sampleRate, VectorUnit vectorUnit)
    : numChannels(channels), unit(vectorUnit)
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
        phaseGains.push_back(gain * boundMargin);
        widestGain = std::max(widestGain, phaseGains.back());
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
        if (numChannels == 1) // every output's meter: a loop the compiler vectorises
            std::copy(interleaved, interleaved + frames, input);
        else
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

        // Whole spans of outputs on the vector unit, then the last few one at a time.
        const double historyWidest = widestOf(line, historyFrames);
        const RunBounds bounds{runWidest.data(), historyWidest,
                               (historyFrames + runFrames - 1) / runFrames, phaseGains, widestGain};
#if defined(__x86_64__)
        int i = unit == VectorUnit::avx2
                    ? interpolateRunsAvx2(phases, bounds, input, frames, found)
                    : interpolateRuns<Pair>(phases, bounds, input, frames, found);
#else
        int i = interpolateRuns<Pair>(phases, bounds, input, frames, found);
#endif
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
