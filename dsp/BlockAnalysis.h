#pragma once

#include "BedLayout.h"
#include "FieldFrame.h"

#include <array>

namespace skyfold::dsp
{

// Peaks and sums gathered over one block; cleared at the start of every block. The peaks are of
// float samples and kept as float: widening is exact and keeps the order, so their dB is as if
// they had been gathered in double. The sums are in double.
struct BlockMeters
{
    std::array<float, 2> inputPeak{};
    std::array<float, bed::kChannels> outputPeak{};
    std::array<float, 2> directPeak{};
    float ambiencePeak = 0.0f;
    float lfePeak = 0.0f;
    double unitySumError = 0.0;

    double sourceEnergy = 0.0;    // sum of srcL^2 + srcR^2
    double foldErrorEnergy = 0.0; // downmix minus source
    double shareEnergy = 0.0;     // fold share of the non-front channels
    double shareDotResidual = 0.0;
    double residualEnergy = 0.0; // source minus front pair
    double downmixLeftEnergy = 0.0;
    double downmixRightEnergy = 0.0;
    double downmixCross = 0.0;
    double mainOnlyFoldEnergy = 0.0;
    double sourceBassEnergy = 0.0;
    double bedBassEnergy = 0.0;
};

// What the frame keeps between blocks besides its own smoothed fields.
struct AnalysisState
{
    double silenceSeconds = 0.0;
    bool hadSignal = false;
};

// Level in dB, -240 for anything at or below 1e-12.
float levelDb(double magnitude);

// Turns a block's meters into the frame's peaks, flags and smoothed fold measures. The guard
// fields are the engine's; bedWidth is the number of main channels written.
void analyseBlock(const BlockMeters& meters, int numSamples, int bedWidth, double sampleRate,
                  AnalysisState& state, FieldFrame& frame);

} // namespace skyfold::dsp
