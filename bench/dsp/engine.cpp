// Real-time factor and memory of the upmix engine: 48 kHz stereo to a 12-channel bed in blocks
// of 512 samples, at the default settings and with every feature on.
//
// Instructions per sample, which are repeatable where wall time is not:
//   valgrind --tool=callgrind --toggle-collect='*renderOneSecond*' skyfold-bench-engine
//       --benchmark_filter=Defaults --benchmark_min_time=0 (one command)
// then divide the collected instruction count (callgrind_annotate's total) by 48000.
#include "../../tests/dsp/EngineRig.h"
#include "UpmixEngine.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace
{
std::atomic<bool> countingHeap{false};
std::atomic<std::size_t> heapBytes{0};
} // namespace

// Counts the bytes the engine's preparation asks for; armed only around prepare().
void* operator new(std::size_t size)
{
    if (countingHeap.load(std::memory_order_relaxed))
        heapBytes.fetch_add(size, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kSecond = 48000;
constexpr int kBed = 12;

// One second of the tests' music-like programme: a panned chord, bass, kicks and hats.
struct Programme
{
    skyfold::test::StereoSignal signal = skyfold::test::musicLike(kSecond, kRate);
};

struct Outputs
{
    std::vector<std::vector<float>> channels =
        std::vector<std::vector<float>>(kBed + 5, std::vector<float>(kBlock));
    std::vector<float*> pointers;

    Outputs()
    {
        for (auto& c : channels)
            pointers.push_back(c.data());
    }
};

// One second of audio in host-sized blocks, as the processor drives the engine.
__attribute__((noinline)) void renderOneSecond(skyfold::dsp::UpmixEngine& engine,
                                               const skyfold::dsp::EngineSettings& settings,
                                               const Programme& in, Outputs& out, bool stems)
{
    float* const* bed = out.pointers.data();
    float* const* aux = out.pointers.data() + kBed;
    for (int start = 0; start < kSecond; start += kBlock)
    {
        const int length = std::min(kBlock, kSecond - start);
        const float* input[] = {in.signal.left.data() + start, in.signal.right.data() + start};
        engine.setSettings(settings);
        engine.process(input, 2, bed, kBed, stems ? aux : nullptr, stems ? 2 : 0,
                       stems ? aux + 2 : nullptr, stems ? 2 : 0, stems ? aux + 4 : nullptr,
                       stems ? 1 : 0, length);
    }
}

void runEngine(benchmark::State& state, const skyfold::dsp::EngineSettings& settings,
               bool editorMeasures = true)
{
    static const Programme programme;
    auto engine = std::make_unique<skyfold::dsp::UpmixEngine>();
    engine->prepare(kRate, settings);
    engine->setEditorMeasures(editorMeasures);
    Outputs outputs;
    const bool stems = settings.stemMode == skyfold::dsp::StemMode::complementaryObject;
    for (auto _ : state)
    {
        renderOneSecond(*engine, settings, programme, outputs, stems);
        benchmark::DoNotOptimize(outputs.channels[0][0]);
    }
    // Seconds of audio per second of one core.
    state.counters["xRealtime"] =
        benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["ns/sample"] = benchmark::Counter(
        kSecond, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Defaults(benchmark::State& state)
{
    runEngine(state, skyfold::dsp::EngineSettings{});
}
void EveryFeature(benchmark::State& state)
{
    runEngine(state, skyfold::test::everyFeature());
}
// The offline renderer's case: the defaults without the measures only the editor shows.
void RenderDefaults(benchmark::State& state)
{
    runEngine(state, skyfold::dsp::EngineSettings{}, false);
}

// Memory of one engine at 48 kHz: the object itself plus what preparation allocates.
void Memory(benchmark::State& state)
{
    std::size_t prepared = 0;
    for (auto _ : state)
    {
        auto engine = std::make_unique<skyfold::dsp::UpmixEngine>();
        heapBytes = 0;
        countingHeap = true;
        engine->prepare(kRate, skyfold::dsp::EngineSettings{});
        countingHeap = false;
        prepared = heapBytes;
        benchmark::DoNotOptimize(engine.get());
    }
    state.counters["sizeof_bytes"] = double(sizeof(skyfold::dsp::UpmixEngine));
    state.counters["prepare_heap_bytes"] = double(prepared);
    state.counters["total_bytes"] = double(sizeof(skyfold::dsp::UpmixEngine) + prepared);
}

BENCHMARK(Defaults)->Unit(benchmark::kMillisecond);
BENCHMARK(EveryFeature)->Unit(benchmark::kMillisecond);
BENCHMARK(RenderDefaults)->Unit(benchmark::kMillisecond);
BENCHMARK(Memory)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
