#pragma once

#include "FieldFrame.h"

#include <array>
#include <atomic>

// The engine's analysis as the editor sees it: one atomic per field, written by the audio thread
// after every block and read on the editor's timer. There is no sequence counter, so a reader may
// see fields of two consecutive blocks side by side; each field is its own latest value.
struct PublishedFrame
{
    std::array<std::atomic<float>, 2> inputPeakDb;
    std::array<std::atomic<float>, 12> outputPeakDb;
    std::array<std::atomic<float>, 2> directAuxPeakDb;
    std::atomic<float> ambienceAuxPeakDb{-200.0f};
    std::atomic<float> lfeAuxPeakDb{-200.0f};
    std::atomic<float> foldMatchPercent{100.0f};
    std::atomic<float> foldShapePercent{100.0f};
    std::atomic<float> unitySumErrorDb{-240.0f};
    std::atomic<float> foldLevelDb{0.0f};
    std::atomic<float> foldCorrelation{1.0f};
    std::atomic<bool> foldInRange{true};
    std::atomic<bool> signalPresent{false};
    std::atomic<float> mainOnlyFoldDb{0.0f};
    std::atomic<float> bassSumDb{0.0f};
    std::atomic<bool> phaseLockEngaged{false};
    std::atomic<float> phaseLockReductionDb{0.0f};
    std::atomic<bool> guardPulling{false};
    std::atomic<float> guardGain{1.0f};
    std::atomic<float> guardCorrelation{1.0f};
    std::atomic<float> guardCombDb{0.0f};
    std::atomic<bool> inputClipped{false};
    std::atomic<bool> outputClipped{false};

    // Filled by the processor itself, not from the engine.
    std::atomic<bool> directBusActive{false};
    std::atomic<bool> ambienceBusActive{false};
    std::atomic<bool> lfeBusActive{false};
    std::atomic<double> hostSampleRate{48000.0};
    std::atomic<int> bedChannelCount{0};

    PublishedFrame()
    {
        // The meters start empty.
        fill(inputPeakDb, -200.0f);
        fill(outputPeakDb, -200.0f);
        fill(directAuxPeakDb, -200.0f);
    }

    // Copies every field of the engine's frame, each as its own store.
    void storeFrame(const qmsk::FieldFrame& frame)
    {
        storeAll(inputPeakDb, frame.inputPeakDb);
        storeAll(outputPeakDb, frame.outputPeakDb);
        storeAll(directAuxPeakDb, frame.directAuxPeakDb);
        store(ambienceAuxPeakDb, frame.ambienceAuxPeakDb);
        store(lfeAuxPeakDb, frame.lfeAuxPeakDb);
        store(foldMatchPercent, frame.foldMatchPercent);
        store(foldShapePercent, frame.foldShapePercent);
        store(unitySumErrorDb, frame.unitySumErrorDb);
        store(foldLevelDb, frame.foldLevelDb);
        store(foldCorrelation, frame.foldCorrelation);
        store(foldInRange, frame.foldInRange);
        store(signalPresent, frame.signalPresent);
        store(mainOnlyFoldDb, frame.mainOnlyFoldDb);
        store(bassSumDb, frame.bassSumDb);
        store(phaseLockEngaged, frame.phaseLockEngaged);
        store(phaseLockReductionDb, frame.phaseLockReductionDb);
        store(guardPulling, frame.guardPulling);
        store(guardGain, frame.guardGain);
        store(guardCorrelation, frame.guardCorrelation);
        store(guardCombDb, frame.guardCombDb);
        store(inputClipped, frame.inputClipped);
        store(outputClipped, frame.outputClipped);
    }

private:
    template <std::size_t N> static void fill(std::array<std::atomic<float>, N>& to, float value)
    {
        for (auto& field : to)
            field.store(value, std::memory_order_relaxed);
    }
    template <typename T> static void store(std::atomic<T>& to, T value)
    {
        to.store(value, std::memory_order_relaxed);
    }
    template <std::size_t N>
    static void storeAll(std::array<std::atomic<float>, N>& to, const std::array<float, N>& from)
    {
        for (std::size_t i = 0; i < N; ++i)
            store(to[i], from[i]);
    }
};
