// What the QC's measures of a delivery's levels cost a render: the wall time of rendering the
// built-in demo into a 7.1.4 bed (in memory) with the stages a render had before them (the
// source's and fold's meters; the peaks and the write) against the full set (each bed
// channel's true peak on a thread, the stems' true peaks and the bed's loudness on another),
// the median of several rounds, and the same for 16-bit PCM with TPDF dither against float.
//
// Usage: skyfold-bench-levels [ROUNDS]

#include "input/DemoProgramme.h"
#include "output/WavWriter.h"
#include "pipeline/RenderLoop.h"
#include "qc/QcReport.h"

#include "PluginProcessor.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

using namespace skyfold::render;

enum class Measures
{
    before,
    all
};

// One render's wall time in milliseconds.
double renderMs(Measures measures, int bits)
{
    skyfold::plugin::QuillmoorSkyfoldProcessor processor;
    processor.setEditorMeasures(false);
    const auto programme = createDemoProgramme();
    const auto& bed = *findBedFormat("7.1.4");
    RenderJob job{bed};
    job.bits = bits;
    QcMeter meter(bed, programme->sampleRate, {});
    juce::MemoryOutputStream stream;
    WavWriter writer(stream, programme->sampleRate, bed.numChannels(), bed.channelMask(), bits);
    std::vector<BlockStage> stages{[&](const RenderedBlock& block)
                                   {
                                       meter.addSource(block);
                                       meter.addFold(block);
                                   },
                                   [&](const RenderedBlock& block)
                                   {
                                       meter.addPeaks(block);
                                       writer.write(block.bed, block.numSamples);
                                   }};
    if (measures == Measures::all)
    {
        stages.push_back([&](const RenderedBlock& block) { meter.addBedTruePeaks(block); });
        stages.push_back([&](const RenderedBlock& block) { meter.addBedLoudness(block); });
    }
    const double start = juce::Time::getMillisecondCounterHiRes();
    renderProgramme(
        processor, *programme, job, std::move(stages), [](int) {}, [] { return false; });
    writer.finish();
    return juce::Time::getMillisecondCounterHiRes() - start;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

} // namespace

int main(int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    struct Case
    {
        const char* what;
        Measures measures;
        int bits;
    };
    const Case cases[] = {{"float, the measures before", Measures::before, 32},
                          {"float, every measure", Measures::all, 32},
                          {"16-bit TPDF, every measure", Measures::all, 16}};
    std::vector<std::vector<double>> times(std::size(cases));
    renderMs(Measures::all, 32); // warm up
    // Rounds alternate the cases, so a change in the machine's load falls on all of them.
    for (int round = 0; round < rounds; ++round)
        for (size_t c = 0; c < std::size(cases); ++c)
            times[c].push_back(renderMs(cases[c].measures, cases[c].bits));
    std::printf("20 s demo into a 7.1.4 bed, median of %d rounds:\n", rounds);
    std::vector<double> medians;
    for (size_t c = 0; c < std::size(cases); ++c)
    {
        medians.push_back(median(times[c]));
        std::printf("  %-28s %7.1f ms\n", cases[c].what, medians.back());
    }
    std::printf("the added measures cost %.1f %% of the render's wall time (limit 10 %%); "
                "16-bit TPDF storing adds %.1f %% more\n",
                100.0 * (medians[1] / medians[0] - 1.0), 100.0 * (medians[2] / medians[1] - 1.0));
    return 0;
}
