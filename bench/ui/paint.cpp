// One full repaint per iteration, in each view, into a software image the size of the page: the
// work the editor's 24 Hz refresh asks for. The page painter alone (cream, the kept backdrop and
// the status), then the whole page with every control on it, after a refresh tick of a
// processor that has played some programme, at the page's own size and at a 150 % zoom.
#include "Colours.h"
#include "InkStrips.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "StatusPage.h"
#include "StatusState.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
// A busy programme: every meter moving, a warning tile and the status line showing.
skyfold::ui::StatusState busyStatus()
{
    skyfold::ui::StatusState s;
    s.frame.signalPresent = true;
    s.frame.foldInRange = true;
    s.frame.foldLevelDb = -0.03f;
    s.frame.foldCorrelation = 0.78f;
    s.frame.unitySumErrorDb = -132.0f;
    s.frame.foldMatchPercent = 99.6f;
    s.frame.foldShapePercent = 99.9f;
    s.frame.bassSumDb = 1.7f;
    s.frame.inputPeakDb = {-4.0f, -5.5f};
    for (std::size_t i = 0; i < s.frame.outputPeakDb.size(); ++i)
        s.frame.outputPeakDb[i] = -8.0f - 2.5f * static_cast<float>(i);
    s.frame.directAuxPeakDb = {-11.0f, -13.0f};
    s.frame.ambienceAuxPeakDb = -17.0f;
    s.frame.lfeAuxPeakDb = -21.0f;
    s.directBusActive = s.ambienceBusActive = s.lfeBusActive = true;
    s.frame.guardPulling = true;
    s.frame.guardGain = 0.82f;
    s.frame.inputClipped = true;
    return s;
}

void paintStatusPage(benchmark::State& state, bool expanded)
{
    const skyfold::ui::PageView view{expanded, expanded ? 1200 : 980, expanded ? 1160 : 782,
                                     skyfold::ui::Colours::upmix};
    const auto status = busyStatus();
    skyfold::ui::InkStrips backdrop;
    juce::Image image(juce::Image::ARGB, view.pageWidth, view.pageHeight, true,
                      juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g(image);
        g.fillAll(skyfold::ui::Colours::cream);
        backdrop.paint(g, {view.pageWidth, view.pageHeight}, skyfold::ui::Colours::cream,
                       [&view](juce::Graphics& b) { skyfold::ui::paintPageBackdrop(b, view); });
        skyfold::ui::paintPageStatus(g, status, view);
        benchmark::ClobberMemory();
    }
}

void paintWholePage(benchmark::State& state, bool expanded, float zoom = 1.0f)
{
    skyfold::plugin::QuillmoorSkyfoldProcessor processor;
    processor.prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> buffer(processor.getTotalNumOutputChannels(), 512);
    juce::Random random(7);
    juce::MidiBuffer midi;
    for (int block = 0; block < 100; ++block)
    {
        buffer.clear();
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample(ch, i, 0.5f * random.nextFloat() - 0.25f);
        processor.processBlock(buffer, midi);
    }

    skyfold::plugin::QuillmoorSkyfoldEditor editor(processor);
    editor.setExpanded(expanded);
    editor.refresh();
    auto& page = editor.getScrollHost().page;
    juce::Image image(juce::Image::ARGB,
                      juce::roundToInt(static_cast<float>(page.getWidth()) * zoom),
                      juce::roundToInt(static_cast<float>(page.getHeight()) * zoom), true,
                      juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(zoom));
        page.paintEntireComponent(g, true);
        benchmark::ClobberMemory();
    }
}

void BM_StatusPainterCompact(benchmark::State& state)
{
    paintStatusPage(state, false);
}
void BM_StatusPainterDetail(benchmark::State& state)
{
    paintStatusPage(state, true);
}
void BM_WholePageCompact(benchmark::State& state)
{
    paintWholePage(state, false);
}
void BM_WholePageDetail(benchmark::State& state)
{
    paintWholePage(state, true);
}
void BM_WholePageDetailAt150(benchmark::State& state)
{
    paintWholePage(state, true, 1.5f);
}
BENCHMARK(BM_StatusPainterCompact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatusPainterDetail)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholePageCompact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholePageDetail)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholePageDetailAt150)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
