#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace qmui
{
// The editor's own copy of what the processor publishes after each block, plus the few values
// derived from parameters and buses. Written once per timer tick, read by the page painters, all
// on the message thread. The initial values match the processor's before its first block.
struct StatusState
{
    std::array<float, 2> inputPeakDb{-200.0f, -200.0f};
    std::array<float, 12> outputPeakDb{-200.0f, -200.0f, -200.0f, -200.0f, -200.0f, -200.0f,
                                       -200.0f, -200.0f, -200.0f, -200.0f, -200.0f, -200.0f};
    std::array<float, 2> directAuxPeakDb{-200.0f, -200.0f};
    float ambienceAuxPeakDb = -200.0f;
    float lfeAuxPeakDb = -200.0f;
    float foldMatchPercent = 100.0f;
    float foldShapePercent = 100.0f;
    float unitySumErrorDb = -240.0f;
    float foldLevelDb = 0.0f;
    float foldCorrelation = 1.0f;
    bool foldInRange = true;
    bool signalPresent = false;
    float mainOnlyFoldDb = 0.0f;
    float bassSumDb = 0.0f;
    bool stemsToAux = false;
    juce::String stemList;
    bool phaseLockEngaged = false;
    float phaseLockReductionDb = 0.0f;
    bool guardPulling = false;
    float guardGain = 1.0f;
    float guardCorrelation = 1.0f;
    float guardCombDb = 0.0f;
    bool inputClipped = false;
    bool outputClipped = false;
    int bedChannels = 12;
    double hostSampleRate = 48000.0;
    bool directBusActive = false;
    bool ambienceBusActive = false;
    bool lfeBusActive = false;
    juce::String monitorBedLabel; // the layout name last applied to the "monitor" segment
};
} // namespace qmui
