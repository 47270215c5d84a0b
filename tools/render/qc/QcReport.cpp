#include "qc/QcReport.h"

#include "qc/Loudness.h"
#include "qc/MagnitudeBits.h"
#include "qc/StreamLoops.h"
#include "qc/TruePeak.h"
#include "system/ToolVersion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace skyfold::render
{
namespace
{

constexpr double minus3dB = 0.7071067811865476;
constexpr double minus6dB = 0.5;

double toDb(double gain)
{
    return gain > 0.0 ? 20.0 * std::log10(gain) : -std::numeric_limits<double>::infinity();
}

juce::String formatLevel(double db)
{
    return std::isfinite(db) ? juce::String(db, 1) : juce::String("-inf");
}

juce::String formatDb(double db, const char* unit)
{
    return formatLevel(db) + " " + unit;
}

juce::var jsonNumber(double value)
{
    return std::isfinite(value) ? juce::var(value) : juce::var();
}

std::array<double, 2> foldGain(FoldRole role, FoldSettings settings)
{
    const double rearHeight = settings.exactRearHeights ? minus6dB : minus3dB;
    const double lfe = settings.includeLfe ? minus6dB : 0.0;
    switch (role)
    {
        case FoldRole::left:
        case FoldRole::mono:
            return {1.0, 0.0};
        case FoldRole::right:
            return {0.0, 1.0};
        case FoldRole::centre:
            return {minus3dB, minus3dB};
        case FoldRole::leftMinus3:
            return {minus3dB, 0.0};
        case FoldRole::rightMinus3:
            return {0.0, minus3dB};
        case FoldRole::leftRearHeight:
            return {rearHeight, 0.0};
        case FoldRole::rightRearHeight:
            return {0.0, rearHeight};
        case FoldRole::lfe:
            return {lfe, lfe};
        case FoldRole::none:
            break;
    }
    return {0.0, 0.0};
}

void trackPeaks(const float* const* channels, int numChannels, int numSamples,
                std::int32_t fullScaleBits, std::vector<float>& peaks, juce::int64& clipped)
{
    peaks.resize((size_t)numChannels, 0.0f);
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto scan =
            scanPeaks(channels[ch], numSamples, magnitudeBits(peaks[(size_t)ch]), fullScaleBits);
        peaks[(size_t)ch] = fromMagnitudeBits(scan.widest);
        clipped += scan.atFullScale;
    }
}

} // namespace

// Integrated loudness and the true peak beside it.
struct QcMeter::Loudness
{
    Loudness(int channels, double rate)
        : loudness(channels, juce::roundToInt(rate)), truePeak(channels, juce::roundToInt(rate)),
          numChannels(channels)
    {
    }

    void add(const std::vector<float>& interleaved, int frames)
    {
        loudness.add(interleaved.data(), frames);
        truePeak.add(interleaved.data(), frames);
    }
    double integrated() const { return loudness.integrated(); }
    double truePeakDb() const { return toDb(truePeak.peak()); }

    LoudnessMeter loudness;
    TruePeakMeter truePeak;
    const int numChannels;
};

QcMeter::QcMeter(const BedFormat& format, double rate, FoldSettings settings, int sourceChannels,
                 float fullScale)
    : bed(format), sampleRate(rate), truePeaks{OutputTruePeaks(rate)}
{
    peaks.fullScaleBits = magnitudeBits(fullScale);
    const int rateHz = juce::roundToInt(rate);
    const int sourceSides = sourceChannels == 1 ? 1 : 2;
    source.loudness = std::make_unique<Loudness>(sourceSides, rate);
    const int foldSides = format.channels.front().fold == FoldRole::mono ? 1 : 2;
    fold.loudness = std::make_unique<Loudness>(foldSides, rate);
    fold.spreads = std::make_unique<BedLoudness>(
        std::vector<std::vector<double>>{std::vector<double>((size_t)sourceSides, 1.0),
                                         std::vector<double>((size_t)foldSides, 1.0)},
        rateHz);
    std::vector<double> weights;
    for (const auto& channel : format.channels)
        weights.push_back(channel.loudnessWeight);
    bedLoudness.meter =
        std::make_unique<BedLoudness>(std::vector<std::vector<double>>{weights}, rateHz);
    for (const auto& channel : bed.channels)
        fold.gains.push_back(foldGain(channel.fold, settings));
}

QcMeter::~QcMeter() = default;

void QcMeter::addSource(const RenderedBlock& block)
{
    const int n = block.numSamples;
    const auto channels = (size_t)source.loudness->numChannels;
    source.frames.resize((size_t)n * channels);
    for (int i = 0; i < n; ++i)
        for (size_t ch = 0; ch < channels; ++ch)
            source.frames[(size_t)i * channels + ch] = block.source[ch][i];
    source.loudness->add(source.frames, n);
}

void QcMeter::addBedLoudness(const RenderedBlock& block)
{
    truePeaks.part.addStems(block);
    bedLoudness.meter->add(block.bed, block.numSamples);
}

void QcMeter::addFold(const RenderedBlock& block)
{
    // The fold is summed a tile of samples at a time, channel after channel, so the sums
    // vectorise over samples while each sample adds its channels in their order. A channel
    // folded into a side at no gain is left out: adding its zeros would change no finite sum.
    constexpr int tile = 256;
    const int n = block.numSamples;
    const bool mono = fold.loudness->numChannels == 1;
    const int sides = mono ? 1 : 2;
    fold.frames.resize((size_t)n * (size_t)sides);
    for (auto& side : fold.sides)
        side.resize((size_t)n);
    std::array<std::array<double, tile>, 2> sum;

    for (int start = 0; start < n; start += tile)
    {
        const int length = std::min(tile, n - start);
        for (int side = 0; side < sides; ++side)
        {
            auto& total = sum[(size_t)side];
            std::fill_n(total.begin(), length, 0.0);
            for (int ch = 0; ch < block.bedChannels; ++ch)
            {
                const double gain = fold.gains[(size_t)ch][(size_t)side];
                if (gain == 0.0)
                    continue;
                addScaled(total.data(), block.bed[ch] + start, gain, length);
            }
        }

        const float* sourceL = block.source[0] + start;
        const float* sourceR = block.source[1] + start;
        float* frames = fold.frames.data() + (size_t)start * (size_t)sides;
        const auto& foldL = sum[0];
        const auto& foldR = sum[1];
        if (mono)
        {
            // A mono bed is the two sides' sum at -3 dB.
            for (int i = 0; i < length; ++i)
            {
                const double heard = minus3dB * (double(sourceL[i]) + double(sourceR[i]));
                fold.maxDifference =
                    std::max(fold.maxDifference, std::abs(foldL[(size_t)i] - heard));
                frames[i] = static_cast<float>(foldL[(size_t)i]);
                fold.sides[0][(size_t)(start + i)] = frames[i];
            }
            continue;
        }
        for (int i = 0; i < length; ++i)
        {
            const double left = foldL[(size_t)i], right = foldR[(size_t)i];
            fold.maxDifference = std::max(
                {fold.maxDifference, std::abs(left - sourceL[i]), std::abs(right - sourceR[i])});
            fold.sumLL += left * left;
            fold.sumRR += right * right;
            fold.sumLR += left * right;
            frames[2 * i] = static_cast<float>(left);
            frames[2 * i + 1] = static_cast<float>(right);
            fold.sides[0][(size_t)(start + i)] = frames[2 * i];
            fold.sides[1][(size_t)(start + i)] = frames[2 * i + 1];
        }
    }
    fold.loudness->add(fold.frames, n);
    // The source's and the fold's spreads are read together, their channels side by side.
    std::array<const float*, 4> channels{};
    const int sourceSides = source.loudness->numChannels;
    std::copy_n(block.source.begin(), sourceSides, channels.begin());
    channels[(size_t)sourceSides] = fold.sides[0].data();
    channels[(size_t)sourceSides + 1] = fold.sides[1].data();
    fold.spreads->add(channels.data(), n);
    fold.samples += n;
}

void QcMeter::addPeaks(const RenderedBlock& block)
{
    const int n = block.numSamples;
    trackPeaks(block.bed, block.bedChannels, n, peaks.fullScaleBits, peaks.bed, peaks.bedClipped);
    for (size_t s = 0; s < numStems; ++s)
        if (block.stems[s] != nullptr)
            trackPeaks(block.stems[s], block.stemChannels[s], n, peaks.fullScaleBits,
                       peaks.stems[s], peaks.stemClipped[s]);
}

juce::String QcMeter::nonFiniteOutput() const
{
    for (size_t ch = 0; ch < peaks.bed.size(); ++ch)
        if (!std::isfinite(peaks.bed[ch]))
            return "bed channel " + (ch < (size_t)bed.numChannels()
                                         ? juce::String(bed.channels[ch].label)
                                         : juce::String(ch + 1));
    for (size_t s = 0; s < numStems; ++s)
        for (size_t ch = 0; ch < peaks.stems[s].size(); ++ch)
            if (!std::isfinite(peaks.stems[s][ch]))
                return juce::String(stemFormat(static_cast<Stem>(s)).name) + " stem channel " +
                       juce::String(ch + 1);
    return {};
}

QcReport QcMeter::finish(const juce::String& sourceName, double renderSeconds, ChannelOrder order)
{
    QcReport report;
    report.sourceName = sourceName;
    report.bedName = bed.name;
    report.lfeDropped = !bed.hasLfe;
    report.seconds = static_cast<double>(fold.samples) / sampleRate;
    report.renderSeconds = renderSeconds;
    report.sourceLufs = source.loudness->integrated();
    report.sourceTruePeakDb = source.loudness->truePeakDb();
    report.foldLufs = fold.loudness->integrated();
    report.foldTruePeakDb = fold.loudness->truePeakDb();
    report.foldMaxDifferenceDb = toDb(fold.maxDifference);
    auto spreadOf = [](const BedLoudness& meter, std::size_t signal)
    {
        const auto reading = meter.reading(signal);
        return LoudnessSpread{reading.rangeLu, reading.maxMomentaryLufs, reading.maxShortTermLufs};
    };
    report.sourceSpread = spreadOf(*fold.spreads, 0);
    report.foldSpread = spreadOf(*fold.spreads, 1);
    report.bedSpread = spreadOf(*bedLoudness.meter, 0);
    report.bedLufs = bedLoudness.meter->reading().integratedLufs;
    double bedTruePeak = 0.0;
    for (const double peak : truePeaks.part.bed())
        bedTruePeak = std::max(bedTruePeak, peak);
    report.bedTruePeakDb = toDb(bedTruePeak);
    if (fold.loudness->numChannels == 2)
        report.foldCorrelation = fold.sumLL > 0.0 && fold.sumRR > 0.0
                                     ? fold.sumLR / std::sqrt(fold.sumLL * fold.sumRR)
                                     : 1.0;

    // In the order of the files' channels: the WAV order is not the one the processor renders.
    const auto bedTruePeaks = truePeaks.part.bed();
    auto fileOrder = bed.fileOrder();
    if (order == ChannelOrder::film)
        std::iota(fileOrder.begin(), fileOrder.end(), 0);
    for (size_t index = 0; index < fileOrder.size() && (size_t)fileOrder[index] < peaks.bed.size();
         ++index)
    {
        const auto& channel = bed.channels[(size_t)fileOrder[index]];
        report.peaks.push_back({"bed", (int)index, channel.label, waveSpeakerName(channel.waveBit),
                                toDb(peaks.bed[(size_t)fileOrder[index]]),
                                toDb(bedTruePeaks[(size_t)fileOrder[index]])});
    }
    report.clippedSamples.emplace_back("bed", peaks.bedClipped);
    for (size_t s = 0; s < numStems; ++s)
    {
        const auto& stemPeaks = peaks.stems[s];
        if (stemPeaks.empty())
            continue;
        const auto& format = stemFormat(static_cast<Stem>(s));
        const bool stereo = stemPeaks.size() > 1;
        const auto stemTruePeaks = truePeaks.part.stem(static_cast<Stem>(s));
        auto mask = format.channelMask;
        for (size_t ch = 0; ch < stemPeaks.size(); ++ch, mask &= mask - 1)
            report.peaks.push_back({format.name, (int)ch, stereo ? (ch == 0 ? "L" : "R") : "M",
                                    waveSpeakerName(mask & (~mask + 1)), toDb(stemPeaks[ch]),
                                    toDb(stemTruePeaks[ch])});
        report.clippedSamples.emplace_back(format.name, peaks.stemClipped[s]);
    }
    return report;
}

bool QcReport::clipFree() const
{
    return clamped.empty() && std::all_of(clippedSamples.begin(), clippedSamples.end(),
                                          [](const auto& output) { return output.second == 0; });
}

juce::String QcReport::text() const
{
    juce::String out;
    auto row = [&out](const char* title, const juce::String& value)
    { out << "  " << juce::String(title).paddedRight(' ', 18) << value << "\n"; };

    out << "QC: " << sourceName << " -> " << bedName << " bed\n";
    const bool trimmed = trimDb != 0.0 || headroomCeilingDb;
    if (trimmed)
        row("trim",
            juce::String(trimDb, 2) + " dB ahead of the processor" +
                (headroomCeilingDb
                     ? " (" +
                           (loudnessTargetLufs ? "the " + loudnessOf + " to " +
                                                     formatDb(*loudnessTargetLufs, "LUFS") + " "
                                               : juce::String("headroom: ")) +
                           "under " + formatDb(*headroomCeilingDb, "dBTP") + ", " +
                           juce::String(levelPasses) + " renders)"
                     : juce::String()));
    row("source", formatDb(sourceLufs, "LUFS") + ", " + formatDb(sourceTruePeakDb, "dBTP") +
                      (sourceFormat.channels == 1 ? " (mono, measured as one channel)" : "") +
                      (trimmed ? " (trimmed)" : ""));
    if (sourceFormat.channels == 1)
        row("", "(the fold is compared with what the plug-in hears: the mono on both sides)");
    row("bed fold", formatDb(foldLufs, "LUFS") + ", " + formatDb(foldTruePeakDb, "dBTP"));
    row("bed", formatDb(bedLufs, "LUFS") + ", " + formatDb(bedTruePeakDb, "dBTP"));
    for (const auto& [title, spread] :
         {std::pair{"source spread", &sourceSpread}, std::pair{"bed fold spread", &foldSpread},
          std::pair{"bed spread", &bedSpread}})
        row(title, "LRA " + juce::String(spread->rangeLu, 1) + " LU, max momentary " +
                       formatLevel(spread->maxMomentaryLufs) + ", max short-term " +
                       formatDb(spread->maxShortTermLufs, "LUFS"));
    row("fold - source", "max " + formatDb(foldMaxDifferenceDb, "dB"));
    if (stemsRoutedOut)
        row("",
            "(the stems are routed out of the bed: the bed alone folds to less than the source)");
    if (lfeDropped)
        row("LFE", "dropped: a " + bedName + " bed has no LFE channel");
    row("unity sum error", "max " + formatDb(unitySumErrorDb, "dB"));
    row("fold correlation",
        foldCorrelation ? juce::String(*foldCorrelation, 3) : juce::String("n/a (mono bed)"));

    // Each output's sample peaks on one row, its true peaks on the next.
    for (size_t first = 0; first < peaks.size();)
    {
        size_t end = first;
        juce::String samplePeaks, truePeaks;
        for (; end < peaks.size() && peaks[end].output == peaks[first].output; ++end)
        {
            const juce::String name = peaks[end].label + "(" + peaks[end].wavLabel + ") ";
            samplePeaks << name << formatLevel(peaks[end].peakDb) << "  ";
            truePeaks << name << formatLevel(peaks[end].truePeakDb) << "  ";
        }
        row((peaks[first].output + " peaks").toRawUTF8(), samplePeaks.trimEnd());
        row((peaks[first].output + " true peaks").toRawUTF8(), truePeaks.trimEnd());
        first = end;
    }

    juce::StringArray atFullScale, clampedText;
    for (const auto& [output, count] : clippedSamples)
        if (count > 0)
            atFullScale.add(output + " " + juce::String(count));
    juce::String lastClamped;
    for (const auto& channel : clamped)
    {
        clampedText.add((channel.output != lastClamped ? channel.output + " " : juce::String()) +
                        channel.label + " " + juce::String(channel.count));
        lastClamped = channel.output;
    }
    juce::StringArray clipped;
    if (!atFullScale.isEmpty())
        clipped.add("at full scale " + atFullScale.joinIntoString(", "));
    if (!clampedText.isEmpty())
        clipped.add("clamped " + clampedText.joinIntoString(", "));
    row("clipped samples", clipFree() ? juce::String("none") : clipped.joinIntoString("; "));
    row("speed", juce::String(seconds, 1) + " s in " + juce::String(renderSeconds, 2) + " s, " +
                     juce::String(speed(), 1) + "x real time");
    for (const auto& warning : warnings)
        row("warning", warning);
    return out;
}

juce::String QcReport::json(bool oneLine) const
{
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty("schemaVersion", qcSchemaVersion);
    object->setProperty("tool", toolVersion());
    object->setProperty("source", sourceName);
    auto input = std::make_unique<juce::DynamicObject>();
    input->setProperty("format", sourceFormat.format);
    input->setProperty("sampleRate", sourceFormat.sampleRate);
    input->setProperty("bits", sourceFormat.bits);
    input->setProperty("channels", sourceFormat.channels);
    input->setProperty("measuredAs", sourceFormat.channels == 1 ? "mono" : "stereo");
    object->setProperty("input", input.release());
    object->setProperty("bed", bedName);
    auto outputObject = std::make_unique<juce::DynamicObject>();
    outputObject->setProperty("layout", bedName);
    outputObject->setProperty("format", outputFormat.format);
    outputObject->setProperty("order", outputFormat.order == ChannelOrder::film ? "film" : "wav");
    outputObject->setProperty("split", outputFormat.split);
    outputObject->setProperty("channels", outputFormat.channels);
    outputObject->setProperty("wordLength", outputFormat.bits);
    outputObject->setProperty("sampleFormat", outputFormat.bits == 32 ? "float" : "pcm");
    outputObject->setProperty("channelMask", (juce::int64)outputFormat.channelMask);
    outputObject->setProperty(
        "channelMaskHex", "0x" + juce::String::toHexString((juce::int64)outputFormat.channelMask));
    object->setProperty("output", outputObject.release());
    auto settings = std::make_unique<juce::DynamicObject>();
    for (const auto& [id, text] : changedSettings)
        settings->setProperty(id, text);
    object->setProperty("settings", settings.release());
    object->setProperty("lfeDropped", lfeDropped);
    object->setProperty("seconds", seconds);
    object->setProperty("trimDb", trimDb);
    object->setProperty("headroomCeilingDbtp",
                        headroomCeilingDb ? juce::var(*headroomCeilingDb) : juce::var());
    object->setProperty("levelPasses", levelPasses);
    object->setProperty("loudnessTargetLufs",
                        loudnessTargetLufs ? juce::var(*loudnessTargetLufs) : juce::var());
    object->setProperty("loudnessOf", loudnessOf);
    object->setProperty("sourceLoudnessLufs", jsonNumber(sourceLufs));
    object->setProperty("sourceTruePeakDbtp", jsonNumber(sourceTruePeakDb));
    object->setProperty("foldLoudnessLufs", jsonNumber(foldLufs));
    object->setProperty("foldTruePeakDbtp", jsonNumber(foldTruePeakDb));
    object->setProperty("foldMaxDifferenceDb", jsonNumber(foldMaxDifferenceDb));
    object->setProperty("bedLoudnessLufs", jsonNumber(bedLufs));
    object->setProperty("bedTruePeakDbtp", jsonNumber(bedTruePeakDb));
    for (const auto& [name, spread] :
         {std::pair{"source", &sourceSpread}, std::pair{"fold", &foldSpread},
          std::pair{"bed", &bedSpread}})
    {
        const juce::String prefix(name);
        object->setProperty(prefix + "LoudnessRangeLu", spread->rangeLu);
        object->setProperty(prefix + "MaxMomentaryLufs", jsonNumber(spread->maxMomentaryLufs));
        object->setProperty(prefix + "MaxShortTermLufs", jsonNumber(spread->maxShortTermLufs));
    }
    object->setProperty("stemsRoutedOut", stemsRoutedOut);
    object->setProperty("unitySumErrorDb", jsonNumber(unitySumErrorDb));
    object->setProperty("foldCorrelation",
                        foldCorrelation ? juce::var(*foldCorrelation) : juce::var());

    juce::Array<juce::var> peakList;
    for (const auto& peak : peaks)
    {
        auto entry = std::make_unique<juce::DynamicObject>();
        entry->setProperty("output", peak.output);
        entry->setProperty("index", peak.index);
        entry->setProperty("channel", peak.label);
        entry->setProperty("wavLabel", peak.wavLabel);
        entry->setProperty("peakDbfs", jsonNumber(peak.peakDb));
        entry->setProperty("silent", peak.peakDb == -std::numeric_limits<double>::infinity());
        entry->setProperty("truePeakDbtp", jsonNumber(peak.truePeakDb));
        peakList.add(entry.release());
    }
    object->setProperty("peaks", peakList);

    auto clipped = std::make_unique<juce::DynamicObject>();
    for (const auto& [output, count] : clippedSamples)
        clipped->setProperty(output, count);
    object->setProperty("clippedSamples", clipped.release());
    juce::Array<juce::var> clampList;
    for (const auto& channel : clamped)
    {
        auto entry = std::make_unique<juce::DynamicObject>();
        entry->setProperty("output", channel.output);
        entry->setProperty("channel", channel.label);
        entry->setProperty("samples", channel.count);
        clampList.add(entry.release());
    }
    object->setProperty("clampedSamples", clampList);
    object->setProperty("warnings", juce::Array<juce::var>(warnings.begin(), warnings.size()));
    object->setProperty("renderSeconds", renderSeconds);
    object->setProperty("speed", speed());
    return juce::JSON::toString(juce::var(object.release()), oneLine) + "\n";
}

} // namespace skyfold::render
