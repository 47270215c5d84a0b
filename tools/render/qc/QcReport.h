#pragma once

#include "output/BedFormats.h"
#include "output/Delivery.h"
#include "pipeline/RenderLoop.h"
#include "qc/BedLoudness.h"
#include "qc/OutputTruePeaks.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <vector>

namespace skyfold::render
{

// What the fold needs to know of the plug-in's settings.
struct FoldSettings
{
    bool exactRearHeights = false; // "Downmix Compatibility" is "Exact"
    bool includeLfe = false;       // "Downmix Include LFE" is on
};

struct ChannelPeak
{
    juce::String output;   // "bed", "direct", "ambience", "lfe"
    int index;             // the channel's position in its file, from 0
    juce::String label;    // as the plug-in names it: "Lss"
    juce::String wavLabel; // the file's speaker: "SL"
    double peakDb;
    double truePeakDb = 0.0;
};

// What was read: the input file's own format.
struct SourceFormat
{
    juce::String format = "demo"; // "WAV", "FLAC", ... or "demo" for the built-in programme
    double sampleRate = 0.0;
    int bits = 0; // significant bits of a sample
    int channels = 2;
};

// What was written: the bed's file format, channel order and channel mask, and the word length
// of every audio file.
struct WrittenFormat
{
    juce::String format = "wav"; // "wav", "adm", "flac"
    ChannelOrder order = ChannelOrder::wav;
    bool split = false; // one mono file per speaker
    int bits = 32;      // 16 or 24: PCM; 32: float
    std::uint32_t channelMask = 0;
    int channels = 0;
};

// Samples the engine's output clamp changed in one output channel, before the output gain.
struct ClampedChannel
{
    juce::String output; // "bed", "direct", "ambience", "lfe"
    juce::String label;  // the bed's channels by their 7.1.4 frame names, a stem's as L, R or M
    juce::int64 count;
};

// How loud a signal is over time, beside its integrated loudness.
struct LoudnessSpread
{
    double rangeLu = 0.0;
    double maxMomentaryLufs = 0.0, maxShortTermLufs = 0.0;
};

// Quality figures of one render. Levels of digital silence are minus infinity.
struct QcReport
{
    juce::String sourceName, bedName;
    SourceFormat sourceFormat;
    WrittenFormat outputFormat;
    // The parameters the render ran with that differ from their defaults: id and text.
    std::vector<std::pair<juce::String, juce::String>> changedSettings;
    double seconds = 0.0, renderSeconds = 0.0;
    double trimDb = 0.0; // the gain ahead of the processor: the source figures are after it
    std::optional<double> headroomCeilingDb;  // when the trim was searched for
    std::optional<double> loudnessTargetLufs; // what it was searched for, beside the ceiling
    juce::String loudnessOf = "bed";          // what the target is set on: "bed" or "fold"
    int levelPasses = 1;                      // renders the search took
    double sourceLufs = 0.0, sourceTruePeakDb = 0.0;
    double foldLufs = 0.0, foldTruePeakDb = 0.0;
    // The bed itself, every channel weighed by its speaker's place, the LFE left out; its true
    // peak is that of its loudest channel.
    double bedLufs = 0.0, bedTruePeakDb = 0.0;
    LoudnessSpread sourceSpread, foldSpread, bedSpread;
    double foldMaxDifferenceDb = 0.0;      // largest |fold - source|
    std::optional<double> foldCorrelation; // of the fold's two sides; none for a mono bed
    bool stemsRoutedOut = false;           // the bed gave up the stems written beside it
    bool lfeDropped = false;               // the bed has no LFE channel to carry it
    // Largest error of bed plus trimmed stems against the full bed, as the plug-in measures it.
    double unitySumErrorDb = -240.0;
    std::vector<ChannelPeak> peaks;
    std::vector<std::pair<juce::String, juce::int64>> clippedSamples; // at full scale, per output
    std::vector<ClampedChannel> clamped; // the channels the engine's clamp changed
    juce::StringArray warnings;          // what the figures cannot show, such as a truncated source

    // Nothing was clamped and no sample of any file is at full scale.
    bool clipFree() const;
    double speed() const { return renderSeconds > 0.0 ? seconds / renderSeconds : 0.0; }
    juce::String text() const;
    juce::String json(bool oneLine = false) const;
};

// The version of the QC report's JSON layout: raised whenever a field changes its meaning or
// goes away (new fields do not raise it). tools/render/qc/qc-report.schema.json describes it.
constexpr int qcSchemaVersion = 1;

// Measures a render block by block: loudness (EBU R128) and true peak of the source
// and of the bed's ITU stereo fold, how far the fold is from the source, the fold's
// correlation, the channel peaks and the clipped samples. The three parts keep state of their
// own, so each may run on a thread of its own, as long as each sees every block in order.
class QcMeter
{
public:
    // A mono source (`sourceChannels` 1) is measured as the one channel it is; the fold is
    // still compared with the stereo the processor hears, the mono on both sides.
    // `fullScale`: the largest positive value the files store (below 1 at a PCM word length);
    // samples at or beyond it in magnitude count as at full scale.
    QcMeter(const BedFormat& bed, double sampleRate, FoldSettings settings, int sourceChannels = 2,
            float fullScale = 1.0f);
    ~QcMeter();

    void add(const RenderedBlock& block)
    {
        addSource(block);
        addFold(block);
        addPeaks(block);
        addBedTruePeaks(block);
        addBedLoudness(block);
    }
    void addSource(const RenderedBlock& block); // the source's loudness and true peak
    void addFold(const RenderedBlock& block);   // the fold: loudness, difference, correlation
    void addPeaks(const RenderedBlock& block);  // channel peaks and clipping of every output
    void addBedTruePeaks(const RenderedBlock& block) { truePeaks.part.addBed(block); }
    // The stems' true peaks and the bed's loudness.
    void addBedLoudness(const RenderedBlock& block);
    // The first output channel, bed then stems, that has held a sample that is not finite (as
    // "bed channel Ltf" or "lfe stem channel 1"); empty while every sample was finite. Its
    // peak is then not finite either, since NaN and the infinities have the widest magnitudes.
    juce::String nonFiniteOutput() const;
    // The peaks are listed in the order of the files' channels, which `order` gives.
    QcReport finish(const juce::String& sourceName, double renderSeconds,
                    ChannelOrder order = ChannelOrder::wav);

private:
    struct Loudness;

    const BedFormat& bed;
    const double sampleRate;
    // Aligned apart, so the parts' threads do not share cache lines.
    struct alignas(64) SourcePart
    {
        std::unique_ptr<Loudness> loudness;
        std::vector<float> frames; // interleaved scratch for the meters
    } source;
    struct alignas(64) FoldPart
    {
        // Fold gains of each bed channel into the left and right side.
        std::vector<std::array<double, 2>> gains;
        std::unique_ptr<Loudness> loudness;
        // The source's spread (signal 0) and the fold's (1), fed together after the fold.
        std::unique_ptr<BedLoudness> spreads;
        std::vector<float> frames;
        std::array<std::vector<float>, 2> sides; // the fold channel by channel
        double maxDifference = 0.0, sumLL = 0.0, sumRR = 0.0, sumLR = 0.0;
        juce::int64 samples = 0;
    } fold;
    struct alignas(64) PeakPart
    {
        std::int32_t fullScaleBits = 0;
        std::vector<float> bed;
        juce::int64 bedClipped = 0;
        std::array<std::vector<float>, numStems> stems;
        std::array<juce::int64, numStems> stemClipped{};
    } peaks;
    // The output true peaks, the bed's taken by one thread and the stems' by another.
    struct alignas(64) TruePeakPart
    {
        OutputTruePeaks part;
    } truePeaks;
    struct alignas(64) BedLoudnessPart
    {
        std::unique_ptr<BedLoudness> meter;
    } bedLoudness;
};

} // namespace skyfold::render
