// What the per-block settings snapshot costs next to the block it configures: one snapshot
// (every parameter read, checked for a finite value and held to its range), and one 512-sample
// block of the whole processor at the defaults, snapshot included.
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cmath>

namespace
{

void BM_SettingsSnapshot(benchmark::State& state)
{
    skyfold::plugin::QuillmoorSkyfoldProcessor processor;
    for (auto _ : state)
        benchmark::DoNotOptimize(processor.readParameters());
}

void BM_ProcessBlock512(benchmark::State& state)
{
    skyfold::plugin::QuillmoorSkyfoldProcessor processor;
    processor.prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> buffer(processor.getTotalNumOutputChannels(), 512);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        state.PauseTiming();
        buffer.clear();
        for (int i = 0; i < 512; ++i)
        {
            buffer.setSample(0, i, 0.5f * std::sin(0.05f * static_cast<float>(i)));
            buffer.setSample(1, i, 0.4f * std::sin(0.07f * static_cast<float>(i)));
        }
        state.ResumeTiming();
        processor.processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
}

} // namespace

BENCHMARK(BM_SettingsSnapshot);
BENCHMARK(BM_ProcessBlock512)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
