// One full repaint of the status page per iteration, in each view, into a software image the
// size of the page: the work the editor's 24 Hz refresh asks for.
#include "Colours.h"
#include "StatusPage.h"
#include "StatusState.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
// A busy programme: every meter moving, a warning tile and the status line showing.
qmui::StatusState busyStatus()
{
    qmui::StatusState s;
    s.signalPresent = true;
    s.foldInRange = true;
    s.foldLevelDb = -0.03f;
    s.foldCorrelation = 0.78f;
    s.unitySumErrorDb = -132.0f;
    s.foldMatchPercent = 99.6f;
    s.foldShapePercent = 99.9f;
    s.bassSumDb = 1.7f;
    s.inputPeakDb = {-4.0f, -5.5f};
    for (std::size_t i = 0; i < s.outputPeakDb.size(); ++i)
        s.outputPeakDb[i] = -8.0f - 2.5f * static_cast<float>(i);
    s.directAuxPeakDb = {-11.0f, -13.0f};
    s.ambienceAuxPeakDb = -17.0f;
    s.lfeAuxPeakDb = -21.0f;
    s.directBusActive = s.ambienceBusActive = s.lfeBusActive = true;
    s.guardPulling = true;
    s.guardGain = 0.82f;
    s.inputClipped = true;
    return s;
}

void paintStatusPage(benchmark::State& state, bool expanded)
{
    const qmui::PageView view{expanded, expanded ? 1200 : 980, expanded ? 1160 : 782,
                              qmui::Colours::upmix};
    const auto status = busyStatus();
    juce::Image image(juce::Image::ARGB, view.pageWidth, view.pageHeight, true,
                      juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g(image);
        g.fillAll(qmui::Colours::cream);
        qmui::paintPage(g, status, view);
        benchmark::ClobberMemory();
    }
}

void BM_StatusPageCompact(benchmark::State& state)
{
    paintStatusPage(state, false);
}
void BM_StatusPageDetail(benchmark::State& state)
{
    paintStatusPage(state, true);
}
BENCHMARK(BM_StatusPageCompact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatusPageDetail)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
