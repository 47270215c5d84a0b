// Cost of each building block per sample, the baseline for the engine's performance work.
#include "BinauralMonitor.h"
#include "Butterworth.h"
#include "Decorrelators.h"
#include "Lr4Crossover.h"
#include "MicroPunch.h"
#include "PhaseRotator.h"

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 4096;

const std::vector<float>& noise()
{
    static const std::vector<float> samples = []
    {
        std::mt19937 generator(11);
        std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
        std::vector<float> s(kBlock * 12);
        for (float& x : s)
            x = uniform(generator);
        return s;
    }();
    return samples;
}

// Runs perSample over one block per iteration and reports nanoseconds per sample.
template <typename PerSample> void runPerSample(benchmark::State& state, PerSample&& perSample)
{
    const float* input = noise().data();
    for (auto _ : state)
        for (int n = 0; n < kBlock; ++n)
            perSample(input, n);
    state.SetItemsProcessed(state.iterations() * kBlock);
    state.counters["ns/sample"] = benchmark::Counter(
        kBlock, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void butterworthOrder24(benchmark::State& state)
{
    skyfold::dsp::Butterworth filter;
    filter.cutoff = 110.0;
    filter.order = 24;
    filter.prepare(kRate);
    runPerSample(state,
                 [&](const float* in, int n) { benchmark::DoNotOptimize(filter.lowpass(in[n])); });
}

void crossoverStereo(benchmark::State& state)
{
    skyfold::dsp::Lr4Crossover crossover;
    crossover.prepare(kRate);
    crossover.setCutoff(200.0);
    runPerSample(state, [&](const float* in, int n)
                 { benchmark::DoNotOptimize(crossover.split(in[n], in[n + kBlock])); });
}

void phaseRotator(benchmark::State& state)
{
    skyfold::dsp::PhaseRotator rotator;
    rotator.prepare(kRate);
    rotator.setTarget(80.0, -90.0);
    runPerSample(state,
                 [&](const float* in, int n) { benchmark::DoNotOptimize(rotator.process(in[n])); });
}

void decorrelator(benchmark::State& state, bool micro)
{
    skyfold::dsp::DecorrelatorBank bank;
    bank.prepare(kRate, 0.0);
    skyfold::dsp::AllpassDecorrelator& chain = micro ? bank.micro[0] : bank.main[0];
    runPerSample(state,
                 [&](const float* in, int n) { benchmark::DoNotOptimize(chain.process(in[n])); });
}

void microPunch(benchmark::State& state)
{
    skyfold::dsp::MicroPunch punch;
    punch.prepare(kRate);
    punch.setAmountDb(2.0);
    punch.setEnabled(true);
    runPerSample(state,
                 [&](const float* in, int n)
                 {
                     float left = in[n], right = in[n + kBlock], centre = in[n + 2 * kBlock];
                     benchmark::DoNotOptimize(punch.process(left, right, centre));
                     benchmark::DoNotOptimize(left);
                 });
}

void binauralTwelveSpeakers(benchmark::State& state)
{
    skyfold::dsp::BinauralMonitor monitor;
    monitor.prepare(kRate);
    float left = 0.0f;
    float right = 0.0f;
    runPerSample(state,
                 [&](const float* in, int n)
                 {
                     // Twelve distinct busy feeds, read as one frame per sample.
                     monitor.process(in + n * 12 % (kBlock * 11), left, right);
                     benchmark::DoNotOptimize(left);
                     benchmark::DoNotOptimize(right);
                 });
}
} // namespace

BENCHMARK(butterworthOrder24)->Name("Butterworth/order24");
BENCHMARK(crossoverStereo)->Name("Lr4Crossover/stereo");
BENCHMARK(phaseRotator)->Name("PhaseRotator/allpass");
BENCHMARK_CAPTURE(decorrelator, main, false)->Name("AllpassDecorrelator/main");
BENCHMARK_CAPTURE(decorrelator, micro, true)->Name("AllpassDecorrelator/micro");
BENCHMARK(microPunch)->Name("MicroPunch/enabled");
BENCHMARK(binauralTwelveSpeakers)->Name("BinauralMonitor/12speakers");
