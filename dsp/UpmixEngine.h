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
#include <cstdint>

namespace skyfold::dsp
{

// The per-sample signal graph from the stereo source to the 12-channel bed, stems and monitors.
// Each sample passes, in order: source and Low Anchor/LFE, extraction, ambience feeds, bed
// assembly with stems, and the output stage; the block ends with the analysis frame.
class UpmixEngine
{
public:
    // Readies the engine in one call: takes the settings, designs every filter for the rate (a
    // non-positive one reads as 48 kHz) and resets, so the first block starts at rest on them.
    void prepare(double newSampleRate, const EngineSettings& newSettings);
    // Takes the settings of the coming blocks and applies them at once (filter corners,
    // smoother targets, phase lock). process() repeats that update at the start of every block,
    // where phase lock follows the fold's correlation.
    void setSettings(const EngineSettings& newSettings) noexcept;
    void reset() noexcept;
    // How the frame is fitted to a bed of numBed channels with the speakers in the settings' bed.
    const BedRouting& routeTo(int numBed) noexcept;
    void process(const float* const* in, int numIn, float* const* bed, int numBed,
                 float* const* direct, int numDirect, float* const* ambience, int numAmbience,
                 float* const* lfe, int numLfe, int numSamples) noexcept;

    // The editor's fold and bass measures (foldMatchPercent, foldShapePercent, mainOnlyFoldDb,
    // bassSumDb) cost about a tenth of the engine; a render that nobody watches leaves them out,
    // and they stay as they were reset. No output and no other field depends on them. Set it
    // before processing.
    void setEditorMeasures(bool on) noexcept;

    bool isPrepared() const noexcept { return prepared; }
    double getSampleRate() const noexcept { return sampleRate; }
    const EngineSettings& getSettings() const noexcept { return settings; }
    // The analysis of the latest block.
    const FieldFrame& getFrame() const noexcept { return frame; }
    // The latest sample's full upmix and, while one leaves the bed, its stems.
    const StemFrame& getStems() const noexcept { return stems; }
    // The glides of the controls, the binaural guard and its two headphone renders, for
    // inspection only.
    const EngineSmoothers& getSmoothers() const noexcept { return smoothers; }
    const BinauralGuard& getGuard() const noexcept { return guard; }
    const BinauralMonitor& getBedMonitor() const noexcept { return bedMonitor; }
    const BinauralMonitor& getSourceMonitor() const noexcept { return sourceMonitor; }

    // Samples the output clamp changed since the last reset, counted before the output gain:
    // the twelve frame channels in bed order, then the direct, ambience (left, right) and LFE
    // sends.
    static constexpr std::size_t kClampedOutputs = bed::kChannels + 5;
    using ClampCounts = std::array<std::uint64_t, kClampedOutputs>;
    const ClampCounts& clampedSamples() const noexcept { return clampCounts; }

private:
    double sampleRate = 48000.0;
    bool prepared = false;
    EngineSettings settings;
    FieldFrame frame;
    StemFrame stems;

    // Stereo filters run as left/right pairs of one design; see DoublePair.
    ButterworthPair lfeLowpass;
    ButterworthPair bassSplitHighpass;
    // [0] height ambience, [1] on-phase front feed, [2] on-phase rear feed.
    std::array<ButterworthPair, 3> verticalHighpass;
    ButterworthPair rearHighCut;
    // Front heights, rear heights.
    std::array<ButterworthPair, 2> heightHighCut;
    PhaseRotator lfePhase;
    TransientDetector transient;
    DecorrelatorBank decorrelators;
    BinauralMonitor bedMonitor;
    BinauralMonitor sourceMonitor;
    MicroPunch frontPunch;
    // [0, 1] wet low-pass of the side and of the rear feeds; [2] dry low-pass of the ambience.
    std::array<ButterworthPair, 3> hfCoherentLowpass;
    // The side and the rear feeds.
    std::array<PeakingPair, 2> binauralCompEq;
    Lr4Crossover anchorCrossover;
    // Low-pass and high-pass of both sides at 80 Hz.
    std::array<ButterworthPair, 2> anchorMonoFilters;
    ButterworthPair anchorLfeLowpass;
    // Lanes: the ambience mid and the height mid. Their 250 Hz high-pass, then 2500 Hz low-pass.
    std::array<ButterworthPair, 2> midCoreFilters;
    // Two separate 4 kHz high-passes: the source render's and the bed's.
    SvfStageOf<DoublePair> guardHighpass;
    ButterworthPair heightAirHighpass;
    // One pair per two feeds, in feed order.
    std::array<ButterworthPair, kFeeds / 2> bandDepthHighpass;
    std::array<ButterworthPair, kFeeds / 2> bandDepthLowpass;
    TransientDetector punchTransient;
    // Bass meters of the bed's front pair, of the source, and of the bed's LFE.
    ButterworthPair bassMeterFront;
    ButterworthPair bassMeterSource;
    Butterworth bassMeterLfe;
    EngineSmoothers smoothers;
    BinauralGuard guard;
    float widthAverage = 0.0f;
    AnalysisState analysis;
    // The fit of the frame to the host's bed, derived again only when the bed changes.
    BedRouting bedRouting = routeBed({}, 0);
    BedSpeakers routedBed;
    int routedWidth = 0;

    bool editorMeasures = true;
    ClampCounts clampCounts{};

    void updateBlockParameters() noexcept;

    // Power-of-ten cache of the ambience duck, which follows the attacks rather than a control.
    DecibelGain punchDuck;

    template <typename Fn> void forEachFilter(Fn&& fn);
    void resetFrame();
    BlockContext beginBlock(int numBed);

    // Samples go through in chunks: the stages before the decorrelators run sample by sample
    // into `pending`, the decorrelators then run over the whole chunk, and the stages after
    // them finish each sample. Every stage still sees its samples in order.
    static constexpr int kChunk = 128;
    struct Chunk
    {
        // Per sample, the source as read and the anchor crossover's bands of it.
        std::array<FloatPair, kChunk> source;
        std::array<Lr4Crossover::Bands, kChunk> anchorBands;
        std::array<PendingSample, kChunk> pending;
        // Per feed, the main and the micro chain's output of each sample.
        std::array<std::array<float, kChunk>, kFeeds> main;
        std::array<std::array<float, kChunk>, kFeeds> micro;
        std::size_t microCount = 0; // samples queued for the micro chains
        // Per sample, the output of each bed channel, written to the host's buffers at the end.
        std::array<std::array<float, bed::kChannels>, kChunk> bed;
        // Per sample, the bed's front pair and LFE as the bass meters take them.
        std::array<FloatPair, kChunk> bassFront;
        std::array<float, kChunk> bassLfe;
    } chunk;

    // The chunk's samples start ... start + length - 1 of the input (none: silence) into
    // chunk.source.
    void readSource(const float* const* in, int numIn, int start, int length);
    // The chunk's source through the anchor crossover, which hears nothing else.
    void splitAnchorBands(int length);
    SourceSignals renderSource(FloatPair src, const Lr4Crossover::Bands& bands);
    ExtractionSignals extract(const SourceSignals& source);
    DiffusionInputs prepareDiffusion(const ExtractionSignals& extraction, float punchPercent);
    // Hands one sample's inputs to the decorrelators' chunk buffers.
    void queueDiffusion(const DiffusionInputs& diffusion, int index);
    // The decorrelators over the chunk's queued samples.
    void diffuseChunk(int length);
    // From the smoothed levels; they move only while a smoother after the diffusion does.
    FeedLevels feedLevels() const;
    // Kept out of the per-sample loop's body: inlined there, GCC spills more of the loop's
    // other values than the call costs (about 2 % of the engine's instructions).
    [[gnu::noinline]] AmbienceFeeds renderFeeds(const PendingSample& pending, int index,
                                                float guardGain, const FeedLevels& levels);
    BedSignals assembleBed(const BlockContext& block, const SourceSignals& source,
                           const ExtractionSignals& extraction, const AmbienceFeeds& feeds,
                           int index, BlockMeters& meters);
    // The bass meters of the bed and of the source over the chunk's samples.
    void meterBass(int length, BlockMeters& meters);
    void renderOutput(const BlockContext& block, const SourceSignals& source, BedSignals& bed,
                      float punchPercent, const EngineOutputs& outputs, int n, int index,
                      BlockMeters& meters);
    void runGuard(const BlockContext& block, const SourceSignals& source, float binL, float binR);
    void closeGuardWindow(const BlockContext& block);
};

} // namespace skyfold::dsp
