#pragma once

#include "BedFormats.h"
#include "RenderLoop.h"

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
    juce::String output; // "bed", "direct", "ambience", "lfe"
    juce::String label;
    double peakDb;
};

// Quality figures of one render. Levels of digital silence are minus infinity.
struct QcReport
{
    juce::String sourceName, bedName;
    double seconds = 0.0, renderSeconds = 0.0;
    double sourceLufs = 0.0, sourceTruePeakDb = 0.0;
    double foldLufs = 0.0, foldTruePeakDb = 0.0;
    double foldMaxDifferenceDb = 0.0;      // largest |fold - source|
    std::optional<double> foldCorrelation; // of the fold's two sides; none for a mono bed
    bool stemsRoutedOut = false;           // the bed gave up the stems written beside it
    bool lfeDropped = false;               // the bed has no LFE channel to carry it
    // Largest error of bed plus trimmed stems against the full bed, as the plug-in measures it.
    double unitySumErrorDb = -240.0;
    std::vector<ChannelPeak> peaks;
    std::vector<std::pair<juce::String, juce::int64>> clippedSamples; // per output
    juce::StringArray warnings; // what the figures cannot show, such as a truncated source

    double speed() const { return renderSeconds > 0.0 ? seconds / renderSeconds : 0.0; }
    juce::String text() const;
    juce::String json() const;
};

// Measures a render block by block: loudness and true peak (EBU R128, libebur128) of the source
// and of the bed's ITU stereo fold, how far the fold is from the source, the fold's
// correlation, the channel peaks and the clipped samples.
class QcMeter
{
public:
    QcMeter(const BedFormat& bed, double sampleRate, FoldSettings settings);
    ~QcMeter();

    void add(const RenderedBlock& block);
    QcReport finish(const juce::String& sourceName, double renderSeconds);

private:
    struct Loudness;

    const BedFormat& bed;
    const double sampleRate;
    // Fold gains of each bed channel into the left and right side.
    std::vector<std::array<double, 2>> foldGains;
    std::unique_ptr<Loudness> sourceLoudness, foldLoudness;
    std::vector<float> sourceFrames, foldFrames; // interleaved scratch for libebur128
    double maxDifference = 0.0, sumLL = 0.0, sumRR = 0.0, sumLR = 0.0;
    juce::int64 samples = 0;
    std::vector<float> bedPeaks;
    juce::int64 bedClipped = 0;
    std::array<std::vector<float>, numStems> stemPeaks;
    std::array<juce::int64, numStems> stemClipped{};
};

} // namespace skyfold::render
