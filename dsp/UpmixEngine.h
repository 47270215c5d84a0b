#pragma once

#include "BinauralGuard.h"
#include "BinauralMonitor.h"
#include "BlockAnalysis.h"
#include "Butterworth.h"
#include "DecibelGain.h"
#include "Decorrelators.h"
#include "EngineSettings.h"
#include "EngineSignals.h"
#include "EngineSmoothers.h"
#include "FieldFrame.h"
#include "Lr4Crossover.h"
#include "MicroPunch.h"
#include "PeakingSection.h"
#include "PhaseRotator.h"
#include "StemFrame.h"
#include "TransientDetector.h"

#include <array>

namespace qmsk
{

// The per-sample signal graph from the stereo source to the 12-channel bed, stems and monitors.
// Each sample passes, in order: source and Low Anchor/LFE, extraction, ambience feeds, bed
// assembly with stems, and the output stage; the block ends with the analysis frame.
class UpmixEngine
{
public:
    double sampleRate = 48000.0;
    bool prepared = false;
    EngineSettings settings;
    FieldFrame frame;
    StemFrame stems;

    std::array<Butterworth, 2> lfeLowpass;
    std::array<Butterworth, 2> bassSplitHighpass;
    // [0, 1] height ambience, [2, 3] on-phase front feed, [4, 5] on-phase rear feed.
    std::array<Butterworth, 6> verticalHighpass;
    std::array<Butterworth, 2> rearHighCut;
    std::array<Butterworth, 4> heightHighCut;
    PhaseRotator lfePhase;
    TransientDetector transient;
    DecorrelatorBank decorrelators;
    BinauralMonitor bedMonitor;
    BinauralMonitor sourceMonitor;
    MicroPunch frontPunch;
    // [0 ... 3] wet low-pass of Lss, Rss, Lrs, Rrs; [4, 5] dry low-pass of the ambience pair.
    std::array<Butterworth, 6> hfCoherentLowpass;
    std::array<PeakingSection, 4> binauralCompEq;
    Lr4Crossover anchorCrossover;
    // Low-pass L, low-pass R, high-pass L, high-pass R at 80 Hz.
    std::array<Butterworth, 4> anchorMonoFilters;
    std::array<Butterworth, 2> anchorLfeLowpass;
    // 250 Hz high-pass of the ambience mid and of the height mid, then their 2500 Hz low-passes.
    std::array<Butterworth, 4> midCoreFilters;
    // Its two sections are two separate 4 kHz high-passes: A for the source render, B the bed's.
    Butterworth guardHighpass;
    std::array<Butterworth, 2> heightAirHighpass;
    std::array<Butterworth, kFeeds> bandDepthHighpass;
    std::array<Butterworth, kFeeds> bandDepthLowpass;
    TransientDetector punchTransient;
    // Bed L, bed R, bed LFE, source L, source R.
    std::array<Butterworth, 5> bassMeterLowpass;
    EngineSmoothers smoothers;
    BinauralGuard guard;
    float widthAverage = 0.0f;
    AnalysisState analysis;

    void prepare(double newSampleRate);
    void updateBlockParameters();
    void reset();
    void process(const float* const* in, int numIn, float* const* bed, int numBed,
                 float* const* direct, int numDirect, float* const* ambience, int numAmbience,
                 float* const* lfe, int numLfe, int numSamples);

private:
    // Power-of-ten caches of the smoothed decibel controls.
    struct DecibelGains
    {
        DecibelGain anchorTrim, lfe, auxDirect, auxAmbience, auxLfe, output, punchDuck;
    } gains;

    template <typename Fn> void forEachButterworth(Fn&& fn);
    void resetFrame();
    BlockContext beginBlock(int numBed);

    SourceSignals renderSource(float srcL, float srcR);
    ExtractionSignals extract(const SourceSignals& source);
    AmbienceFeeds renderFeeds(const ExtractionSignals& extraction, float punchPercent,
                              float guardGain);
    BedSignals assembleBed(const BlockContext& block, const SourceSignals& source,
                           const ExtractionSignals& extraction, const AmbienceFeeds& feeds,
                           BlockMeters& meters);
    void renderOutput(const BlockContext& block, const SourceSignals& source, BedSignals& bed,
                      float punchPercent, const EngineOutputs& outputs, int n, BlockMeters& meters);
    void runGuard(const BlockContext& block, const SourceSignals& source, float binL, float binR);
    void closeGuardWindow(const BlockContext& block);
};

} // namespace qmsk
