#include "PublishedStatus.h"

namespace
{
template <typename T> T load(const std::atomic<T>& field)
{
    return field.load(std::memory_order_relaxed);
}

template <std::size_t N>
void loadAll(const std::array<std::atomic<float>, N>& from, std::array<float, N>& to)
{
    for (std::size_t i = 0; i < N; ++i)
        to[i] = load(from[i]);
}
} // namespace

void copyPublished(const PublishedFrame& p, qmui::StatusState& s)
{
    loadAll(p.inputPeakDb, s.inputPeakDb);
    loadAll(p.outputPeakDb, s.outputPeakDb);
    loadAll(p.directAuxPeakDb, s.directAuxPeakDb);
    s.ambienceAuxPeakDb = load(p.ambienceAuxPeakDb);
    s.lfeAuxPeakDb = load(p.lfeAuxPeakDb);
    s.directBusActive = load(p.directBusActive);
    s.ambienceBusActive = load(p.ambienceBusActive);
    s.lfeBusActive = load(p.lfeBusActive);
    s.foldMatchPercent = load(p.foldMatchPercent);
    s.foldShapePercent = load(p.foldShapePercent);
    s.unitySumErrorDb = load(p.unitySumErrorDb);
    s.foldLevelDb = load(p.foldLevelDb);
    s.foldCorrelation = load(p.foldCorrelation);
    s.foldInRange = load(p.foldInRange);
    s.signalPresent = load(p.signalPresent);
    s.mainOnlyFoldDb = load(p.mainOnlyFoldDb);
    s.bassSumDb = load(p.bassSumDb);
    s.phaseLockEngaged = load(p.phaseLockEngaged);
    s.phaseLockReductionDb = load(p.phaseLockReductionDb);
    s.guardPulling = load(p.guardPulling);
    s.guardGain = load(p.guardGain);
    s.guardCorrelation = load(p.guardCorrelation);
    s.guardCombDb = load(p.guardCombDb);
    s.inputClipped = load(p.inputClipped);
    s.outputClipped = load(p.outputClipped);
    s.hostSampleRate = load(p.hostSampleRate);
}
